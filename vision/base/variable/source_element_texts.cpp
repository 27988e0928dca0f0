// The StringArray conversion of a source array: one text per element of its range, nothing joined.
#include "text_formatting.h"
#include "typed_values.h"
#include "visionbasics/kwo_variable.h"

namespace visionbase {

namespace {

using Keys = std::initializer_list<const char*>;

// Reads the layout (trimmedKey compared after trimming), checks the range, appends each element's text.
template <class A, class F>
bool rangeOf(
    const A& a, const OptionItems& items, Keys keys, F text, KwoStringArray& out, const char* trimmedKey = nullptr)
{
    LayoutValues lv;
    int end = 0;
    // The order of the tests matters: "indexStart" and "num" can be looked up only once the layout
    // has been read, and the length check fills in end for the loop below. A failure in either
    // ends the call before any text is made.
    if (!lv.read(items, keys, 0, trimmedKey)
        || !elementRange(lv.integer("indexStart"), lv.integer("num"), a.length(), end))
        return false;
    // The texts are gathered in a local array first, so an element that fails halfway leaves the
    // caller's list as it was, without the texts of the elements before it.
    KwoStringArray texts;
    if (!rangeTexts(
            lv.integer("indexStart"), end, [&](int i, KwoString& t) { return text(lv, i, t); }, texts))
        return false;
    out.push_back(texts);
    return true;
}

// The key of the first option item picks the layout: "dim" writes one coordinate per element,
// "indexStart" writes whole elements.
template <class A> bool pointTexts(KwoVariant& v, const OptionItems& items, KwoStringArray& out)
{
    A a;
    if (!take(v, &a))
        return false;
    if (items.keyIs(0, "dim"))
        return rangeOf(
            a, items, { "dim", "indexStart", "num", "fieldWidth", "precision", "filledChar", "sign" },
            [&](const LayoutValues& lv, int i, KwoString& t) {
                return styledNumber(lv, component(a[i], lv.integer("dim")), t);
            },
            out);
    // An option string that starts with neither key is refused here, before a layout is tried.
    if (!items.keyIs(0, "indexStart"))
        return false;
    return rangeOf(
        a, items, { "indexStart", "num", "fieldWidth", "precision", "filledChar", "head", "tail", "split", "sign" },
        [&](const LayoutValues& lv, int i, KwoString& t) { return styledElement(lv, a[i], t); }, out);
}

} // namespace

// Accepts array sources only. Single values and plane arrays end in the default case and fail,
// although sourceText can write them.
bool sourceElementTexts(int type, KwoVariant& v, const KwoString& options, KwoStringArray& out)
{
    const OptionItems items(options);
    switch (type) {
    case KwoVariable::BoolArray: {
        KwoBoolArray a;
        return take(v, &a)
            && rangeOf(
                a, items, { "indexStart", "num", "boolString" },
                [&](const LayoutValues& lv, int i, KwoString& t) {
                    // A failed select or an unusable "boolString" value makes the element's text
                    // fail, and with it the whole range.
                    bool b = false;
                    return a.select(i, &b) && boolText(b, lv.integer("boolString"), t);
                },
                out);
    }
    // This is the one type that passes a trimmed key, so its "num" is compared after trimming
    // while the keys of the other types are not.
    case KwoVariable::NumberArray: {
        KwoNumberArray a;
        return take(v, &a)
            && rangeOf(
                a, items, { "indexStart", "num", "fieldWidth", "precision", "filledChar", "sign" },
                [&](const LayoutValues& lv, int i, KwoString& t) { return styledNumber(lv, a.at(i).toDouble(), t); },
                out, "num");
    }
    case KwoVariable::StringArray: {
        KwoStringArray a;
        return take(v, &a)
            && rangeOf(
                a, items, { "indexStart", "num" },
                [&](const LayoutValues&, int i, KwoString& t) { return a.select(i, &t); }, out);
    }
    case KwoVariable::PointArray:
        return pointTexts<KwoPointArray>(v, items, out);
    case KwoVariable::Point3DArray:
        return pointTexts<KwoPoint3DArray>(v, items, out);
    default:
        return false;
    }
}

} // namespace visionbase
