// The texts of numbers, bools, whole points and lists that the String conversions write.
#pragma once

#include "option_items.h"
#include "typed_values.h"
#include "variantdata/kwo_char.h"
#include "variantdata/kwo_string.h"
#include "variantdata/variant.h"

#include <span>

namespace visionbase {

struct NumberStyle {
    int width = 0;
    int precision = 0;
    KwoChar fill;
    bool sign = false;
};

// fieldWidth, precision, filledChar and sign of a layout already read. Stored texts can hold any
// integer: a width or precision past what a number can use fails instead of building a huge text.
bool numberStyle(const LayoutValues& values, NumberStyle& style);
// Fixed-point, C conventions whatever the locale, filled to the width; "+" before the fill for a
// value of 0.0 or more when sign is set.
KwoString numberText(double v, const NumberStyle& style);
// The word of a bool for boolString 0, 1 or 2; false for any other.
bool boolText(bool b, int boolString, KwoString& out);
// head, the values with split between them, tail; null characters add nothing.
KwoString elementText(const KwoChar& head, std::span<const double> values, const KwoChar& split, const KwoChar& tail,
    const NumberStyle& style);
// The texts joined with split, then head in front and tail behind, each only when not null.
KwoString joinList(const KwoStringArray& texts, const KwoChar& head, const KwoChar& split, const KwoChar& tail);

} // namespace visionbase

namespace visionbase {

// The number text of v in the layout's style; false when the style is out of bounds.
inline bool styledNumber(const LayoutValues& lv, double v, KwoString& out)
{
    NumberStyle style;
    if (!numberStyle(lv, style))
        return false;
    out = numberText(v, style);
    return true;
}

// The composed text of a whole point, 3D point or plane with the layout's head, split, tail and style.
template <class T> bool styledElement(const LayoutValues& lv, const T& e, KwoString& out)
{
    NumberStyle style;
    if (!numberStyle(lv, style))
        return false;
    const auto c = coords(e);
    out = elementText(lv.character("head"), c, lv.character("split"), lv.character("tail"), style);
    return true;
}

// The texts of the elements [start, end) made by text(i, out), appended in index order; false at the
// first that fails.
template <class F> bool rangeTexts(int start, int end, F text, KwoStringArray& out)
{
    for (int i = start; i < end; ++i) {
        KwoString t;
        if (!text(i, t))
            return false;
        out.push_back(t);
    }
    return true;
}

// One value of a source as text (the String conversion), and the texts of a source array's range
// element by element (the StringArray conversion); both false with out untouched on any failure.
bool sourceText(int type, KwoVariant& value, const KwoString& options, KwoString& out);
bool sourceElementTexts(int type, KwoVariant& value, const KwoString& options, KwoStringArray& out);

} // namespace visionbase
