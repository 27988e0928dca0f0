// Number, bool, element and list texts of the String conversions.
#include "text_formatting.h"

#include <cstdlib>

namespace visionbase {

namespace {

// Wider than any number text a double gives; beyond it a stored width only asks for memory.
constexpr int kMaxFieldWidth = 1024;
// Enough digits for the smallest subnormal double written in fixed point.
constexpr int kMaxPrecision = 400;

KwoString charText(const KwoChar& c)
{
    return c.isNull() ? KwoString() : KwoString(c);
}

} // namespace

bool numberStyle(const LayoutValues& values, NumberStyle& style)
{
    style.width = values.integer("fieldWidth");
    style.precision = values.integer("precision");
    style.fill = values.character("filledChar");
    style.sign = values.integer("sign") != 0;
    return std::abs(static_cast<long long>(style.width)) <= kMaxFieldWidth && style.precision <= kMaxPrecision;
}

KwoString numberText(double v, const NumberStyle& style)
{
    KwoString text = KwoString("%1").arg(v, style.width, KwoString::Fixed, style.precision, style.fill);
    if (style.sign && v >= 0.0)
        text.push_front(KwoString("+"));
    return text;
}

bool boolText(bool b, int boolString, KwoString& out)
{
    static const char* const words[3][2] = { { "FALSE", "TRUE" }, { "false", "true" }, { "0", "1" } };
    if (boolString < 0 || boolString > 2)
        return false;
    out = KwoString(words[boolString][b ? 1 : 0]);
    return true;
}

// Built by appending rather than by filling place markers one after another: a "%" as head or split
// would otherwise turn into a marker and take the next value.
KwoString elementText(const KwoChar& head, std::span<const double> values, const KwoChar& split, const KwoChar& tail,
    const NumberStyle& style)
{
    KwoString text = charText(head);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(charText(split));
        text.push_back(numberText(values[i], style));
    }
    text.push_back(charText(tail));
    return text;
}

KwoString joinList(const KwoStringArray& texts, const KwoChar& head, const KwoChar& split, const KwoChar& tail)
{
    KwoString text = split.isNull() ? texts.join(KwoString()) : texts.join(split);
    if (!head.isNull())
        text.push_front(KwoString(head));
    if (!tail.isNull())
        text.push_back(KwoString(tail));
    return text;
}

} // namespace visionbase
