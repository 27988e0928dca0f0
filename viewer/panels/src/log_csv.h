// CSV export of the log records.
#pragma once

#include "logdialog_export.h"

#include <QString>

class QAbstractItemModel;
class QIODevice;

namespace logcsv {

// One quoted field: quotes doubled, and a leading = + - @ defused with an apostrophe so that a
// spreadsheet never runs device text as a formula.
LOGDIALOG_EXPORT QString field(const QString& text);
// Writes the header and every row of `model` as UTF-8, one record a line, fields verbatim otherwise.
LOGDIALOG_EXPORT bool write(const QAbstractItemModel& model, QIODevice& out);

} // namespace logcsv
