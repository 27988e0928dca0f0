// CSV export of the log records.
#include "log_csv.h"

#include <QAbstractItemModel>
#include <QIODevice>
#include <QStringList>

namespace logcsv {

QString field(const QString& text)
{
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        value.prepend('\'');
    value.replace('"', QStringLiteral("\"\""));
    return '"' + value + '"';
}

bool write(const QAbstractItemModel& model, QIODevice& out)
{
    const auto line = [&](auto cell) {
        QStringList fields;
        for (int c = 0; c < model.columnCount(); ++c)
            fields << field(cell(c));
        return (fields.join(',') + "\r\n").toUtf8();
    };
    bool ok = out.write(line([&](int c) { return model.headerData(c, Qt::Horizontal).toString(); })) >= 0;
    for (int r = 0; r < model.rowCount() && ok; ++r)
        ok = out.write(line([&](int c) { return model.index(r, c).data().toString(); })) >= 0;
    return ok;
}

} // namespace logcsv
