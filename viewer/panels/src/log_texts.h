// The log page's words in the viewer's language: record levels and the fixed parts of the logic's messages.
#pragma once

#include "logdialog_export.h"

#include <QString>

namespace panels {

// "Info", "Warning", "Error", "Deadly" as the page shows them; other words as they stand.
LOGDIALOG_EXPORT QString shownLevel(const QString& level);
// A record's message with its fixed words translated and its figures, names and device texts kept.
LOGDIALOG_EXPORT QString shownMessage(const QString& message);

} // namespace panels
