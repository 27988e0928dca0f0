// The log page's words in the viewer's language: record levels and the fixed parts of the logic's messages.
#pragma once

#include "logdialog_export.h"

#include <QString>
#include <string>

namespace panels {

// A record keeps at most this many characters of each field; a cell shows at most kMaxShownChars of it.
// Laying out a cell costs time in proportion to its text, at every repaint.
constexpr int kMaxRecordChars = 4096;
constexpr int kMaxShownChars = 1024;

// The logic's bytes as text: UTF-8 as it stands, each byte that is no UTF-8 as "\xNN", so that a device's
// text in another encoding is kept, not replaced.
LOGDIALOG_EXPORT QString textOfBytes(const std::string& bytes);
// `text` whole up to `most` characters; beyond that cut, saying how many characters were left out.
LOGDIALOG_EXPORT QString cutText(const QString& text, int most);

// "Info", "Warning", "Error", "Deadly" as the page shows them; other words as they stand.
LOGDIALOG_EXPORT QString shownLevel(const QString& level);
// A record's message with its fixed words translated and its figures, names and device texts kept.
LOGDIALOG_EXPORT QString shownMessage(const QString& message);

} // namespace panels
