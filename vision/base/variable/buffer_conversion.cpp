// Reading Buffer and BufferArray variables through their references: bytes of every source joined.
#include "number_packing.h"
#include "option_items.h"
#include "typed_values.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <limits>

namespace {

using visionbase::take;

// Packs elements [start, end), each of perElement values written by put(i, reverse, width, out),
// straight into the buffer, sized once; an unknown data format fails.
template <class Put>
bool packRange(int format, int order, int start, int end, int perElement, Put put, KwoBuffer& buffer)
{
    // Bytes of one whole element: three values of a 4-byte format give w = 12. An unknown format
    // makes w zero.
    const int w = visionbase::packedWidth(format) * perElement;
    const int at = buffer.size();
    // The zero test has to stay in front, as w is the divisor after it. Dividing the remaining
    // room by w, instead of multiplying the count, keeps the size check itself from overflowing an
    // int.
    if (!w || end - start > (std::numeric_limits<int>::max() - at) / w)
        return false;
    // An empty range succeeds and leaves the buffer alone, but only after the format has been
    // checked, so a bad format fails even with nothing to pack.
    if (end <= start)
        return true;
    // The resize must precede data(), since growing may move the storage. With 5 bytes present and
    // three elements of 8 bytes, the size becomes 29 and writing starts at byte 5.
    buffer.resize(at + (end - start) * w);
    char* out = buffer.data() + at;
    const bool reverse = visionbase::reversed(static_cast<KwoBuffer::KwoMemorySequence>(order));
    // The callback receives the width of a single value, so w is divided by perElement again; out
    // itself advances by whole elements.
    for (int i = start; i < end; ++i, out += w)
        put(i, reverse, w / perElement, out);
    return true;
}

template <class Get> bool packNumbers(int format, int order, int start, int end, Get get, KwoBuffer& buffer)
{
    // The width handed to the callback goes unused here, because packNumber looks it up from the
    // format and one element is one value.
    return packRange(
        format, order, start, end, 1,
        [&](int i, bool reverse, int, char* out) { visionbase::packNumber(format, get(i), reverse, out); }, buffer);
}

// Items from first on: indexStart and num, checked against the length, then dataFormat and sequence.
bool rangeLayout(const OptionItems& items, int first, int length, LayoutValues& lv, int& end)
{
    // The range is worked out only once all four keys have been found in this order. A caller
    // whose options begin with another item passes first = 1, and end is meaningful only when the
    // result is true.
    return lv.read(items, { "indexStart", "num", "dataFormat", "sequence" }, first)
        && visionbase::elementRange(lv.integer("indexStart"), lv.integer("num"), length, end);
}

auto dataFormat(const LayoutValues& lv)
{
    // The number from the option text is cast unchecked. One outside the format table is refused
    // later, when packedWidth answers 0 for it.
    return static_cast<KwoRefFormat::DataFormat>(lv.integer("dataFormat"));
}
auto sequence(const LayoutValues& lv)
{
    return static_cast<KwoBuffer::KwoMemorySequence>(lv.integer("sequence"));
}

// These overloads let packSingle name one function and have the type of its value pick the
// matching conversion.
bool packWhole(KwoRefFormat::DataFormat f, KwoPoint& p, KwoBuffer::KwoMemorySequence s, KwoBuffer& b)
{
    return KwoVariablePrivate::transPointToBuffer(f, p, s, b);
}
bool packWhole(KwoRefFormat::DataFormat f, KwoPoint3D& p, KwoBuffer::KwoMemorySequence s, KwoBuffer& b)
{
    return KwoVariablePrivate::transPoint3DToBuffer(f, p, s, b);
}
bool packWhole(KwoRefFormat::DataFormat f, KwoPlane3D& p, KwoBuffer::KwoMemorySequence s, KwoBuffer& b)
{
    return KwoVariablePrivate::transPlane3DToBuffer(f, p, s, b);
}

// A point, 3D point or plane: the coordinate dim selects as a real number, or the whole value.
template <class T> bool packSingle(KwoVariant& v, const OptionItems& items, KwoBuffer& buffer)
{
    T value;
    LayoutValues lv;
    // The type check comes before the options are looked at; on either failure the buffer has not
    // been touched.
    if (!take(v, &value))
        return false;
    // The first key decides the form. Options starting with "dim" must go on with dataFormat and
    // sequence at positions 1 and 2; without it, those two stand at positions 0 and 1.
    if (items.keyIs(0, "dim"))
        return lv.read(items, { "dim", "dataFormat", "sequence" })
            && KwoVariablePrivate::transNumberToBuffer(
                dataFormat(lv), KwoNumber(visionbase::component(value, lv.integer("dim"))), sequence(lv), buffer);
    return lv.read(items, { "dataFormat", "sequence" }) && packWhole(dataFormat(lv), value, sequence(lv), buffer);
}

// Arrays of points, 3D points or planes: the dim-selected coordinate of each element, or whole elements.
template <class A> bool packPoints(KwoVariant& v, const OptionItems& items, KwoBuffer& buffer)
{
    A a;
    LayoutValues lv;
    int end = 0;
    if (!take(v, &a))
        return false;
    // The same choice of form as for a single value, but here a range layout follows the optional
    // dim.
    const bool single = items.keyIs(0, "dim");
    // Both reads add to the same lv, so dim can still be looked up after the range has been read.
    // With dim at item 0, the range keys are expected from item 1 on.
    if ((single && !lv.read(items, { "dim" })) || !rangeLayout(items, single ? 1 : 0, a.length(), lv, end))
        return false;
    // The values are taken out once because integer() searches and parses the stored text on every
    // call, which would otherwise be repeated for each element.
    const int format = lv.integer("dataFormat"), order = lv.integer("sequence"), start = lv.integer("indexStart");
    if (single) {
        const int dim = lv.integer("dim");
        return packNumbers(
            format, order, start, end, [&](int i) { return KwoNumber(visionbase::component(a[i], dim)); }, buffer);
    }
    // The number of coordinates comes from a default-made element, so it is known even when the
    // array is empty.
    const int n = static_cast<int>(visionbase::coords(decltype(a[0]) {}).size());
    return packRange(
        format, order, start, end, n,
        [&](int i, bool reverse, int w, char* out) {
            // Coordinate k lands k * w bytes into its element, w being the width of one
            // coordinate: 4-byte coordinates go to offsets 0, 4 and 8.
            const auto c = visionbase::coords(a[i]);
            for (size_t k = 0; k < c.size(); ++k)
                visionbase::packCoordinate(format, c[k], reverse, out + k * w);
        },
        buffer);
}

// The bytes of the texts of [start, end) one after another; an encoding without a codec fails.
bool encodeRange(const KwoStringArray& a, int start, int end, int encoding, KwoBuffer& buffer)
{
    // The texts are gathered aside and joined to the buffer at the end, so a failing text leaves
    // the caller's bytes as they were. An empty range succeeds without the encoding being tried.
    KwoBuffer bytes;
    for (int i = start; i < end; ++i)
        if (!KwoVariablePrivate::encodeText(a[i], encoding, bytes))
            return false;
    buffer.push_back(bytes);
    return true;
}

// The bytes of one source appended to a buffer, or as one more buffer of a list.
template <class List> bool appendBytes(KwoVariablePrivate* source, KwoString& options, List& all)
{
    // The source is converted into its own buffer first, so a failed one adds nothing to the list.
    // The type of the list decides whether the bytes are joined on or kept as a separate entry.
    KwoBuffer one;
    if (!KwoVariablePrivate::getRefValBuffer(source, options, one))
        return false;
    all.push_back(one);
    return true;
}

} // namespace

bool KwoVariablePrivate::getRefValBuffer(KwoVariant& out)
{
    // The unnamed last argument is the aggregate mark of the reference. It makes no difference
    // here, as the bytes of each source are joined in either case.
    return gather(
        out, &KwoVariant::fromBuffer, [&](KwoBuffer& all, KwoVariablePrivate* source, KwoString& options, bool) {
            return appendBytes(source, options, all);
        });
}

bool KwoVariablePrivate::getRefValBuffer(KwoVariablePrivate* source, KwoString& options, KwoBuffer& buffer)
{
    const int type = source->variableType();
    KwoVariant v;
    // A failed read ends the conversion here, unlike in the Bool and Number readers, which go on
    // with whatever the read left behind.
    if (!fetch(source, v))
        return false;
    const OptionItems items(options);
    LayoutValues lv;
    int end = 0;
    switch (type) {
    case KwoVariable::Bool: {
        bool b = false;
        // The conditions run from left to right, value, then layout, then packing, so bytes are
        // appended only when the first two have succeeded.
        return v.toBool(&b) && lv.read(items, { "dataFormat", "sequence" })
            && transNumberToBuffer(dataFormat(lv), KwoNumber(b ? 1 : 0), sequence(lv), buffer);
    }
    case KwoVariable::Number: {
        KwoNumber n;
        // The number is passed on as it is, not as a double, so packNumber can still tell reals
        // from whole numbers.
        return v.toNumber(&n) && lv.read(items, { "dataFormat", "sequence" })
            && transNumberToBuffer(dataFormat(lv), n, sequence(lv), buffer);
    }
    // One text with an unusable encoding counts as success with no bytes, whereas encodeRange
    // fails for an array of texts.
    case KwoVariable::String: {
        KwoString s;
        if (!v.toString(&s) || !lv.read(items, { "encoding" }))
            return false;
        encodeText(s, lv.integer("encoding"), buffer); // an encoding without a codec writes nothing
        return true;
    }
    case KwoVariable::Point:
        return packSingle<KwoPoint>(v, items, buffer);
    case KwoVariable::Point3D:
        return packSingle<KwoPoint3D>(v, items, buffer);
    case KwoVariable::Plane3D:
        return packSingle<KwoPlane3D>(v, items, buffer);
    case KwoVariable::BoolArray: {
        KwoBoolArray a;
        // The lambda turns each flag into the number 1 or 0, so flags are packed in whatever
        // number format the options ask for.
        return take(v, &a) && rangeLayout(items, 0, a.length(), lv, end)
            && packNumbers(
                lv.integer("dataFormat"), lv.integer("sequence"), lv.integer("indexStart"), end,
                [&](int i) { return KwoNumber(a[i] ? 1 : 0); }, buffer);
    }
    case KwoVariable::NumberArray: {
        KwoNumberArray a;
        return take(v, &a) && rangeLayout(items, 0, a.length(), lv, end)
            && packNumbers(
                lv.integer("dataFormat"), lv.integer("sequence"), lv.integer("indexStart"), end,
                [&](int i) -> const KwoNumber& { return a.at(i); }, buffer);
    }
    case KwoVariable::StringArray: {
        KwoStringArray a;
        // Texts have no number format or byte order; encoding takes the place of both, which is
        // why rangeLayout does not fit here.
        return take(v, &a) && lv.read(items, { "indexStart", "num", "encoding" })
            && visionbase::elementRange(lv.integer("indexStart"), lv.integer("num"), a.length(), end)
            && encodeRange(a, lv.integer("indexStart"), end, lv.integer("encoding"), buffer);
    }
    case KwoVariable::PointArray:
        return packPoints<KwoPointArray>(v, items, buffer);
    case KwoVariable::Point3DArray:
        return packPoints<KwoPoint3DArray>(v, items, buffer);
    case KwoVariable::Plane3DArray:
        return packPoints<KwoPlane3DArray>(v, items, buffer);
    default:
        return false;
    }
}

namespace {

// The buffers of a source array, one per element of its range: a number packed alone or a text.
bool bufferElements(int type, KwoVariant& v, const KwoString& options, KwoBufferArray& out)
{
    const OptionItems items(options);
    // Both lambdas below share lv and end by reference: points first stores dim, then each adds
    // the range values to it.
    LayoutValues lv;
    int end = 0;
    // Buffers are collected here and handed over only after the whole range has worked, so a
    // failure halfway leaves out unchanged.
    KwoBufferArray buffers;
    // One buffer per element, each a number packed alone.
    const auto each = [&](int length, int first, auto number) {
        if (!rangeLayout(items, first, length, lv, end))
            return false;
        for (int i = lv.integer("indexStart"); i < end; ++i) {
            // A fresh buffer for each element is needed because transNumberToBuffer appends to
            // what it is given.
            KwoBuffer one;
            if (!KwoVariablePrivate::transNumberToBuffer(dataFormat(lv), number(i), sequence(lv), one))
                return false;
            buffers.push_back(one);
        }
        return true;
    };
    // The coordinate dim selects of each point, dim standing before the range.
    const auto points = [&](auto a) {
        // The argument serves only to choose the array type. When v holds something else, the
        // array stays empty and the range check decides the outcome.
        take(v, &a);
        return lv.read(items, { "dim" })
            && each(a.length(), 1, [&](int i) { return KwoNumber(visionbase::component(a[i], lv.integer("dim"))); });
    };
    bool ok = false;
    switch (type) {
    case KwoVariable::BoolArray: {
        KwoBoolArray a;
        take(v, &a); // a value of another type stays empty, and its range fails
        ok = each(a.length(), 0, [&](int i) { return KwoNumber(a[i] ? 1 : 0); });
        break;
    }
    case KwoVariable::NumberArray: {
        KwoNumberArray a;
        take(v, &a);
        ok = each(a.length(), 0, [&](int i) -> const KwoNumber& { return a.at(i); });
        break;
    }
    case KwoVariable::PointArray:
        ok = points(KwoPointArray());
        break;
    case KwoVariable::Point3DArray:
        ok = points(KwoPoint3DArray());
        break;
    case KwoVariable::StringArray: {
        KwoStringArray a;
        take(v, &a);
        ok = lv.read(items, { "indexStart", "num", "encoding" })
            && visionbase::elementRange(lv.integer("indexStart"), lv.integer("num"), a.length(), end);
        // ok is tested before the layout is used, so neither the start nor end is relied on after
        // a failed read.
        for (int i = ok ? lv.integer("indexStart") : 0; ok && i < end; ++i) {
            KwoBuffer one;
            KwoVariablePrivate::encodeText(
                a[i], lv.integer("encoding"), one); // no codec: an empty buffer for the element
            buffers.push_back(one);
        }
        break;
    }
    default:
        // Types without a per-element form, planes among them, leave here before anything is
        // handed over.
        return false;
    }
    if (ok)
        out.push_back(buffers);
    return ok;
}

} // namespace

bool KwoVariablePrivate::getRefValBufferArray(KwoVariant& out)
{
    return gather(out, &KwoVariant::fromBufferArray,
        [&](KwoBufferArray& all, KwoVariablePrivate* source, KwoString& options, bool aggregate) {
            const int type = source->variableType();
            // Without the aggregate mark a source array is spread out, with it the source becomes
            // a single entry. A range of three numbers gives three buffers in the first case and
            // one joined buffer in the second.
            if (!aggregate) {
                KwoVariant v;
                return fetch(source, v) && bufferElements(type, v, options, all);
            }
            return appendBytes(source, options, all);
        });
}
