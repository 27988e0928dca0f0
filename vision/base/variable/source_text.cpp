// The String conversion of one source value: its layouts by type and the text each writes.
#include "text_formatting.h"
#include "typed_values.h"
#include "visionbasics/kwo_variable.h"

namespace visionbase {

namespace {

using Keys = std::initializer_list<const char*>;

// A point, 3D point or plane: one coordinate chosen by dim, or the whole element.
template <class T> bool singleText(KwoVariant& v, const OptionItems& items, KwoString& out)
{
    // T selects both the value type taken from the variant and the component and styledElement
    // overloads used on it.
    T value;
    if (!take(v, &value))
        return false;
    LayoutValues lv;
    // One coordinate is a plain number, so this layout has no "head", "tail" or "split"; those
    // belong to the whole element below.
    if (items.keyIs(0, "dim"))
        return lv.read(items, { "dim", "fieldWidth", "precision", "filledChar", "sign" })
            && styledNumber(lv, component(value, lv.integer("dim")), out);
    // Every option string whose first key is not "dim" is read with this layout, and a mismatch
    // fails in the read itself.
    return lv.read(items, { "fieldWidth", "precision", "filledChar", "head", "tail", "split", "sign" })
        && styledElement(lv, value, out);
}

// Reads the layout, checks the range and makes the list's texts; the list characters come from
// listKeys (head, tail, split in the layout's order of its names).
template <class A, class F>
bool listText(const A& a, const OptionItems& items, Keys keys, const char* const (&listKeys)[3], F text, KwoString& out)
{
    // lv is filled once and then shared by the text of each element, which receives it as its
    // first argument, and by the joining at the end.
    LayoutValues lv;
    int end = 0;
    // The read has to succeed before the range values are looked up, and end is valid only after
    // the range check has passed.
    if (!lv.read(items, keys) || !elementRange(lv.integer("indexStart"), lv.integer("num"), a.length(), end))
        return false;
    KwoStringArray texts;
    if (!rangeTexts(
            lv.integer("indexStart"), end, [&](int i, KwoString& t) { return text(lv, i, t); }, texts))
        return false;
    // The join takes its characters as head, split, tail, while listKeys holds head, tail, split,
    // hence the indexes 0, 2, 1. With kArrayList that passes "arrayHead", "arraySplit",
    // "arrayTail". This is also the first write to out, so an earlier failure leaves it untouched.
    out = joinList(texts, lv.character(listKeys[0]), lv.character(listKeys[2]), lv.character(listKeys[1]));
    return true;
}

// Used where an element is a single number, flag or string and has no brackets of its own, so the
// plain names are free for the list.
constexpr const char* kList[3] = { "head", "tail", "split" };
// Used where whole points or planes are listed: "head", "tail" and "split" then style each
// element, and these three enclose and separate the elements. Both tables must keep the order
// head, tail, split that listText indexes.
constexpr const char* kArrayList[3] = { "arrayHead", "arrayTail", "arraySplit" };

// Arrays of points, 3D points or planes: one coordinate of each element, or whole elements.
template <class A> bool pointsText(KwoVariant& v, const OptionItems& items, KwoString& out)
{
    A a;
    if (!take(v, &a))
        return false;
    // Picking a coordinate turns the array into a list of numbers, which is why this branch joins
    // with kList and the one below with kArrayList.
    if (items.keyIs(0, "dim"))
        return listText(
            a, items,
            { "dim", "indexStart", "num", "fieldWidth", "precision", "filledChar", "head", "tail", "split", "sign" },
            kList,
            [&](const LayoutValues& lv, int i, KwoString& t) {
                return styledNumber(lv, component(a[i], lv.integer("dim")), t);
            },
            out);
    // Two levels are written here: styledElement builds each element's text from "head", "tail"
    // and "split", then listText joins those texts with the array characters.
    return listText(
        a, items,
        { "indexStart", "num", "fieldWidth", "precision", "filledChar", "head", "tail", "split", "arrayHead",
            "arrayTail", "arraySplit", "sign" },
        kArrayList, [&](const LayoutValues& lv, int i, KwoString& t) { return styledElement(lv, a[i], t); }, out);
}

} // namespace

// Each case first takes the value as the type the source reports, then reads the layout for that
// type. Types without a case, such as images, contours and shapes, fail.
bool sourceText(int type, KwoVariant& v, const KwoString& options, KwoString& out)
{
    if (type == KwoVariable::String)
        return v.toString(&out); // the option string is not read
    const OptionItems items(options);
    // Used by the two single-value cases, Bool and Number; the other cases have their layout
    // values filled inside the helpers.
    LayoutValues lv;
    switch (type) {
    case KwoVariable::Bool: {
        bool b = false;
        return v.toBool(&b) && lv.read(items, { "boolString" }) && boolText(b, lv.integer("boolString"), out);
    }
    case KwoVariable::Number: {
        KwoNumber n;
        return v.toNumber(&n) && lv.read(items, { "fieldWidth", "precision", "filledChar", "sign" })
            && styledNumber(lv, n.toDouble(), out);
    }
    case KwoVariable::Point:
        return singleText<KwoPoint>(v, items, out);
    case KwoVariable::Point3D:
        return singleText<KwoPoint3D>(v, items, out);
    case KwoVariable::Plane3D:
        return singleText<KwoPlane3D>(v, items, out);
    // The array cases check the range before formatting, and one element without a text fails the
    // whole list rather than leaving a gap.
    case KwoVariable::BoolArray: {
        KwoBoolArray a;
        return take(v, &a)
            && listText(
                a, items, { "indexStart", "num", "head", "tail", "split", "boolString" }, kList,
                [&](const LayoutValues& l, int i, KwoString& t) {
                    bool b = false;
                    return a.select(i, &b) && boolText(b, l.integer("boolString"), t);
                },
                out);
    }
    case KwoVariable::NumberArray: {
        KwoNumberArray a;
        return take(v, &a)
            && listText(
                a, items,
                { "indexStart", "num", "fieldWidth", "precision", "filledChar", "head", "tail", "split", "sign" },
                kList,
                [&](const LayoutValues& l, int i, KwoString& t) { return styledNumber(l, a.at(i).toDouble(), t); },
                out);
    }
    // Strings are copied as they are, so the layout has the range and the list characters but no
    // width, precision or sign.
    case KwoVariable::StringArray: {
        KwoStringArray a;
        return take(v, &a)
            && listText(
                a, items, { "indexStart", "num", "head", "tail", "split" }, kList,
                [&](const LayoutValues&, int i, KwoString& t) { return a.select(i, &t); }, out);
    }
    case KwoVariable::PointArray:
        return pointsText<KwoPointArray>(v, items, out);
    case KwoVariable::Point3DArray:
        return pointsText<KwoPoint3DArray>(v, items, out);
    case KwoVariable::Plane3DArray:
        return pointsText<KwoPlane3DArray>(v, items, out);
    default:
        return false;
    }
}

} // namespace visionbase
