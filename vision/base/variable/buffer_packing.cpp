// Packing numbers, points and planes into raw bytes, and encoding texts with a named codec.
#include "number_packing.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <QString>
#include <QTextCodec>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Truncation toward zero with the out-of-range value of the signed intermediate.
int32_t t32(double v)
{
    // Casting a NaN or an out-of-range double to an integer is undefined in C++, so both are
    // caught first. 2147483647.9 still passes and gives 2147483647, while 3000000000.0 gives
    // INT32_MIN.
    return (std::isnan(v) || v < -2147483648.0 || v >= 2147483648.0) ? INT32_MIN : static_cast<int32_t>(v);
}
int64_t t64(double v)
{
    // The upper bound is 2^63 with >=, because the largest int64_t has no exact double; 2^63
    // itself is already too large.
    return (std::isnan(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) ? INT64_MIN
                                                                                       : static_cast<int64_t>(v);
}
uint64_t u64(double v)
{
    // Fractions between -1 and 0 belong to this branch, as they truncate to 0, which an unsigned
    // type can hold.
    if (v > -1.0 && v < 18446744073709551616.0)
        return static_cast<uint64_t>(v);
    // Negative values go through the signed type to keep their two's complement bits: -2.0 becomes
    // 2^64 - 2.
    if (v >= -9223372036854775808.0 && v <= -1.0)
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    // NaN fails both comparisons above and ends up here, together with values beyond either range.
    return uint64_t { 1 } << 63;
}

// One element: its bytes least significant first, reversed within the element for any other order.
template <class T> void put(T value, int width, bool reverse, char* out)
{
    // width may be smaller than the type but must not exceed it. On a little-endian host the low
    // bytes come first, so 300 packed into one byte leaves 44.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // Only the first width bytes are turned round. Reversing the whole type would bring its high
    // bytes to the front and lose the value.
    if (reverse)
        std::reverse(bytes, bytes + width);
    std::memcpy(out, bytes, width);
}

// An encoding number is simply a position in this list, so reordering the entries changes the
// meaning of stored options.
const char* const kCodecNames[] = {
#define KWO_CODEC_NAME(code, name) name,
    KWO_TEXT_CODECS(KWO_CODEC_NAME)
#undef KWO_CODEC_NAME
};

} // namespace

namespace visionbase {

int packedWidth(int format)
{
    static constexpr int widths[] = { 1, 2, 4, 8, 1, 2, 4, 8, 4, 8 };
    // The 0 is the signal that a format is unknown. Callers test it before packing, because the
    // pack functions below do not report failure.
    return format >= 0 && format <= 9 ? widths[format] : 0;
}

bool reversed(KwoBuffer::KwoMemorySequence order)
{
    return order != KwoBuffer::memorySequence();
}

void packNumber(int format, const KwoNumber& n, bool reverse, char* out)
{
    const int w = packedWidth(format);
    // Reals out of range wrap to the lowest value of the intermediate, as coordinates do.
    const bool real = n.numType() == KwoNumber::Real;
    switch (format) {
    case KwoRefFormat::Int8:
    case KwoRefFormat::Int16:
    case KwoRefFormat::Int32:
    case KwoRefFormat::UInt8:
    case KwoRefFormat::UInt16:
        // Whole numbers keep their low 32 bits, so 4294967297 becomes 1, while a real of that size
        // becomes INT32_MIN, whose low bytes are zero.
        put(real ? t32(n.toDouble()) : static_cast<int32_t>(n.toLongLong()), w, reverse, out);
        break;
    case KwoRefFormat::Int64:
    case KwoRefFormat::UInt32:
    case KwoRefFormat::UInt64:
        // The 64-bit step matters for UInt32: the real 3000000000.0 survives in the low four
        // bytes, where t32 would already have replaced it.
        put(real ? t64(n.toDouble()) : static_cast<int64_t>(n.toLongLong()), w, reverse, out);
        break;
    case KwoRefFormat::Float32:
        put(n.toFloat(), w, reverse, out);
        break;
    default:
        put(n.toDouble(), w, reverse, out);
        break;
    }
}

void packCoordinate(int format, double v, bool reverse, char* out)
{
    const int w = packedWidth(format);
    switch (format) {
    case KwoRefFormat::Int8:
    case KwoRefFormat::Int16:
    case KwoRefFormat::Int32:
    case KwoRefFormat::UInt8:
    case KwoRefFormat::UInt16:
        put(t32(v), w, reverse, out);
        break;
    case KwoRefFormat::Int64:
    case KwoRefFormat::UInt32:
        put(t64(v), w, reverse, out);
        break;
    case KwoRefFormat::UInt64:
        // Coordinates have their own unsigned step here, so 1e19 keeps its value. packNumber sends
        // the same real through t64, which turns it into INT64_MIN.
        put(u64(v), w, reverse, out);
        break;
    case KwoRefFormat::Float32:
        put(static_cast<float>(v), w, reverse, out);
        break;
    default:
        put(v, w, reverse, out);
        break;
    }
}

} // namespace visionbase

namespace {

template <size_t N>
bool packCoordinates(int format, const double (&values)[N], KwoBuffer::KwoMemorySequence order, KwoBuffer& out)
{
    const int w = visionbase::packedWidth(format);
    if (!w)
        return false;
    // Eight bytes is the widest entry of the width table, so this holds any format. Values are
    // placed w apart without gaps, and only N * w bytes are appended.
    char bytes[N * 8];
    const bool reverse = visionbase::reversed(order);
    for (size_t i = 0; i < N; ++i)
        visionbase::packCoordinate(format, values[i], reverse, bytes + i * w);
    out.append(bytes, static_cast<int>(N) * w);
    return true;
}

} // namespace

bool KwoVariablePrivate::transNumberToBuffer(
    KwoRefFormat::DataFormat format, const KwoNumber& n, KwoBuffer::KwoMemorySequence order, KwoBuffer& out)
{
    const int w = visionbase::packedWidth(format);
    if (!w)
        return false;
    // Room for the widest format; just the first w bytes are filled and appended.
    char bytes[8];
    visionbase::packNumber(format, n, visionbase::reversed(order), bytes);
    out.append(bytes, w);
    return true;
}

bool KwoVariablePrivate::transPointToBuffer(
    KwoRefFormat::DataFormat format, KwoPoint& p, KwoBuffer::KwoMemorySequence order, KwoBuffer& out)
{
    // The braced list fixes N at compile time, so the number of coordinates written follows from
    // the list itself.
    return packCoordinates(format, { p.x(), p.y() }, order, out);
}

bool KwoVariablePrivate::transPoint3DToBuffer(
    KwoRefFormat::DataFormat format, KwoPoint3D& p, KwoBuffer::KwoMemorySequence order, KwoBuffer& out)
{
    return packCoordinates(format, { p.x(), p.y(), p.z() }, order, out);
}

bool KwoVariablePrivate::transPlane3DToBuffer(
    KwoRefFormat::DataFormat format, KwoPlane3D& p, KwoBuffer::KwoMemorySequence order, KwoBuffer& out)
{
    return packCoordinates(format, { p.a(), p.b(), p.c() }, order, out);
}

bool KwoVariablePrivate::encodeText(const KwoString& text, int encoding, KwoBuffer& out)
{
    // The check protects the table access below, so its upper bound has to follow any change in
    // the length of the codec list.
    if (encoding < 0 || encoding > 26)
        return false;
    // Only a codec the look-up found is used: the family labels find none.
    QTextCodec* codec = QTextCodec::codecForName(kCodecNames[encoding]);
    if (!codec)
        return false;
    // The text passes through UTF-8 once before encoding, so an unpaired surrogate, which UTF-8
    // cannot carry, is replaced before the codec sees it.
    const QString unicode = QString::fromUtf8(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(text.toUtf16()), text.size()).toUtf8());
    const QByteArray bytes = codec->fromUnicode(unicode);
    // The length is given explicitly because encoded text may contain zero bytes, as UTF-16 does,
    // and must not be cut at the first one.
    out.append(bytes.constData(), bytes.size());
    return true;
}
