// Text forms of the saving settings: decimal reading, durations and quality presets.
#pragma once

#include "commoncfgdlg_export.h"

#include <QString>

namespace config {

// The leading decimal integer of a text ("1.00" gives 1); `fallback` when there is none or it overflows.
COMMONCFGDLG_EXPORT int leadingInt(const QString& text, int fallback = 0);
// Splits seconds into a count and a unit (0 s, 1 min, 2 h); values outside 1..86400 give 1 second.
COMMONCFGDLG_EXPORT void timeValue(int seconds, int& count, int& unit);
// Seconds of count × unit, written with six decimals.
COMMONCFGDLG_EXPORT QString secondsText(int count, int unit);
// Quality of a preset index (Low 30, Normal 50, High 80, Best 100, else 50).
COMMONCFGDLG_EXPORT int presetQuality(int index);
// Preset index of a quality value, -1 outside 0..100.
COMMONCFGDLG_EXPORT int qualityPreset(int value);

} // namespace config
