// CSV export of the log records.
#include "log_csv.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QIODevice>
#include <QLocale>
#include <lyx/atomic_file.h>

namespace logcsv {
namespace {

QString quoted(QString text)
{
    text.replace('"', QStringLiteral("\"\""));
    return '"' + text + '"';
}

} // namespace

QString field(const QString& text)
{
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        value.prepend('\'');
    value = quoted(value);
    value.replace('.', QLocale().decimalPoint());
    return value;
}

bool write(const QAbstractItemModel& model, QIODevice& out)
{
    const auto put = [&](const QString& line) { return out.write(line.toUtf8()) >= 0; };
    QString header;
    for (int c = 0; c < model.columnCount(); ++c)
        header += quoted(model.headerData(c, Qt::Horizontal).toString()) + ',';
    bool ok = put(header + '\n');
    for (int r = 0; r < model.rowCount() && ok; ++r) {
        QString line;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex cell = model.index(r, c);
            const QVariant record = cell.data(kRecordRole);
            line += (c == 1 ? "=" : "") + field((record.isValid() ? record : cell.data()).toString()) + ',';
        }
        ok = put(line + '\n');
    }
    return ok;
}

bool save(const QAbstractItemModel& model, const QString& path)
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    return write(model, buffer)
        && !lyx::saveFileAtomically(
            std::filesystem::u8path(path.toStdString()), { text.constData(), size_t(text.size()) });
}

} // namespace logcsv
