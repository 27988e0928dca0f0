// CSV export of the log records.
#pragma once

#include "logdialog_export.h"

#include <QString>
#include <qnamespace.h>

class QAbstractItemModel;
class QIODevice;

namespace logcsv {

// A record's own text where a cell shows it translated; the export writes it, so files keep one wording.
constexpr int kRecordRole = Qt::UserRole + 1;

// One quoted record field: quotes doubled, the decimal point of a field that is a number (or a time with
// fractions of a second) as the default locale's separator, other text as it stands, and a leading = + - @
// defused with an apostrophe so that a spreadsheet never runs device text as a formula.
LOGDIALOG_EXPORT QString field(const QString& text);
// Writes the header and every row of `model` as UTF-8: each field quoted and followed by a comma, the time
// column (1) written as ="..." so that spreadsheets keep it as text, one record a line ending in "\n".
LOGDIALOG_EXPORT bool write(const QAbstractItemModel& model, QIODevice& out);
// The same records saved as the file `path`; a file that was there is replaced only by a complete one.
LOGDIALOG_EXPORT bool save(const QAbstractItemModel& model, const QString& path);

} // namespace logcsv
