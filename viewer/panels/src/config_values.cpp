// Text forms of the saving settings.
#include "config_values.h"

#include <QRegularExpression>

namespace config {

// Converts the saving settings between stored numbers and what a form shows: text to integer,
// seconds to count and unit and back, quality to preset and back. The functions keep no state
// besides a compiled pattern.
int leadingInt(const QString& text, int fallback)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return fallback;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? value : fallback;
}

// 7200 gives 2 with unit 2 and 300 gives 5 with unit 1, while 5400 stays 5400 with unit 0, being
// no whole number of hours.
void timeValue(int seconds, int& count, int& unit)
{
    // Only exact multiples change the unit: a stored 100 s stays 100 s rather than coming back as 60 s.
    if (seconds >= 3600 && seconds <= 86400 && seconds % 3600 == 0) {
        count = seconds / 3600;
        unit = 2;
    } else if (seconds >= 60 && seconds < 3600 && seconds % 60 == 0) {
        count = seconds / 60;
        unit = 1;
    } else if (seconds >= 1 && seconds <= 50000) {
        count = seconds;
        unit = 0;
    } else {
        count = 1;
        unit = 0;
    }
}

QString secondsText(int count, int unit)
{
    // Counting in double keeps a large count from overflowing int; 2 with unit 2 is multiplied by
    // 60 twice and gives "7200.000000".
    double seconds = count;
    for (int i = 0; i < unit; ++i)
        seconds *= 60.0;
    return QString::number(seconds, 'f', 6);
}

int presetQuality(int index)
{
    switch (index) {
    case 0:
        return 30;
    case 1:
        return 50;
    case 2:
        return 80;
    case 3:
        return 100;
    default:
        return 50;
    }
}

int qualityPreset(int value)
{
    if (value < 0 || value > 100)
        return -1;
    // Upper bounds are inclusive, so each preset's own quality maps back to its index: 50 gives 1,
    // while 51 already gives 2.
    return value <= 30 ? 0 : value <= 50 ? 1 : value <= 80 ? 2 : 3;
}

} // namespace config
