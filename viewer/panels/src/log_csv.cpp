// CSV export of the log records.
#include "log_csv.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <lyx/atomic_file.h>

namespace logcsv {
namespace {

// Turns a log model into CSV text and saves it. The path runs from save through write, which walks
// the header and the rows, to field, which prepares one value and ends in quoted. The whole text
// is built in memory first, so the target file is not touched until the rows have been written
// out.
QString quoted(QString text)
{
    text.replace('"', QStringLiteral("\"\""));
    return '"' + text + '"';
}

// The one decimal point of a number or of a time's seconds; -1 where the text is neither (an address, a
// version or a sentence keeps its dots).
int decimalPointOf(const QString& text)
{
    // The sole capture group in both patterns is the dot itself, so its start is the position to
    // replace.
    static const QRegularExpression number(R"(^[+-]?[0-9]+(\.)[0-9]+$)");
    static const QRegularExpression time(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\.)[0-9]+$)");
    for (const QRegularExpression* form : { &number, &time })
        if (const QRegularExpressionMatch m = form->match(text); m.hasMatch())
            return m.capturedStart(1);
    return -1;
}

} // namespace

QString field(const QString& text)
{
    QString value = text;
    // The order matters: the number pattern would no longer match behind an apostrophe, and
    // quoting has to come last to enclose everything. With a comma locale, -1.5 becomes -1,5, then
    // '-1,5, and is then put in quotes.
    if (const int point = decimalPointOf(value); point >= 0)
        value.replace(point, 1, QLocale().decimalPoint());
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        value.prepend('\'');
    return quoted(value);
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
            // Cells without a record text fall back to what they display, so a model that never
            // sets this role can still be exported.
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
    // A write error ends here through the short circuit and leaves an existing file alone; the
    // saving call reports success by a result that tests false, hence the negation.
    return write(model, buffer)
        && !lyx::saveFileAtomically(
            std::filesystem::u8path(path.toStdString()), { text.constData(), size_t(text.size()) });
}

} // namespace logcsv
