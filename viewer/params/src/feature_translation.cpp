// Reading the feature translation file.
#include "feature_translation.h"

#include <QFile>
#include <QList>

namespace paramwnd {

QHash<QString, QString> parseFeatureTranslation(const QByteArray& content)
{
    QHash<QString, QString> table;
    for (QByteArray line : content.split('\n')) {
        // Only the line end goes, so a last line without one keeps its last character.
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> parts = line.split('>');
        if (parts.size() == 2)
            table.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    return table;
}

QHash<QString, QString> readFeatureTranslation(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A translation table is small; a huge file is not one.
    if (file.size() > 16 * 1024 * 1024)
        return {};
    return parseFeatureTranslation(file.readAll());
}

} // namespace paramwnd
