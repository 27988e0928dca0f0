// CPayloadLP3D: decoding of the three-chunk line-profile payload.
#include "payload_lp3d.h"

#include "c_device.h"
#include "c_utils.h"
#include "sdk_codes.h"

#include <cstring>
#include <type_traits>

namespace LYXSDK::capi {
namespace {

// Decodes a line-profile payload made of three chunks: the first is a descriptor, the second holds
// the points. The constructor takes mode, depth type and scaler from the device the payload is
// tagged with and works out the point count. The getters run CommonChecks first and then read the
// points through RawValue, which hides the differences in point layout. Integer contours return
// raw heights, floating-point ones are shifted by an offset and divided by the scaler.
constexpr std::size_t kDescriptorSize = 24;
constexpr std::int64_t kOffset24 = 1048576;
constexpr std::int64_t kOffset16 = 32768;

// Copies the bytes because descriptor fields and the caller's fill value may not be aligned for T.
template <class T> T ReadAs(const void* from)
{
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

// index counts elements of T, not bytes.
template <class T> void WriteAt(void* values, std::uint64_t index, T value)
{
    std::memcpy(static_cast<std::uint8_t*>(values) + index * sizeof(T), &value, sizeof value);
}

} // namespace

CPayloadLP3D::CPayloadLP3D(RODIDEZORI::IImage* payload)
    : m_payload(payload)
{
    const auto* device = payload != nullptr ? static_cast<const CDevice*>(payload->GetTag()) : nullptr;
    // The layout is known only through the device, so the object is replaced by one built with the
    // full set of values. Without a device tag, only m_payload is set here.
    if (device != nullptr) {
        const CDevice::PayloadLayout layout = device->LayoutOf(payload);
        *this = CPayloadLP3D(payload, layout.mode, layout.depthDataType, layout.scaler);
    }
}

CPayloadLP3D::CPayloadLP3D(
    RODIDEZORI::IImage* payload, std::uint32_t mode, std::uint32_t depthDataType, std::int64_t scaler)
    : m_payload(payload)
    , m_mode(mode)
    , m_depthDataType(depthDataType)
{
    if (payload == nullptr) {
        return;
    }
    const std::list<RODIDEZORI::IChunk*> chunks = payload->GetChunks();
    m_chunks.assign(chunks.begin(), chunks.end());
    // With any other chunk count, or a null second chunk, the point fields are not set and
    // CommonChecks later refuses the payload.
    if (m_chunks.size() == 3 && m_chunks[1] != nullptr) {
        m_pointLength = m_chunks[1]->GetLength();
        m_points = static_cast<const std::uint8_t*>(m_chunks[1]->GetData());
        m_scaler = scaler;
        const std::uint32_t size = BytesPerPoint();
        // An unknown point size gives no points instead of a division by zero; an incomplete point
        // at the end is dropped, so 4098 bytes of 4-byte points count as 1024.
        m_pointCount = size != 0 ? m_pointLength / size : 0;
    }
}

std::uint32_t CPayloadLP3D::BytesPerPoint() const
{
    if (m_mode == 11) {
        return 4;
    }
    return m_depthDataType == 2 ? 4 : m_depthDataType == 1 ? 2 : 0;
}

// Has to pass before m_chunks is indexed or m_points is read. The order decides which code a
// caller sees: bad arguments first, then the mode, then missing data.
unsigned int CPayloadLP3D::CommonChecks(const void* output) const
{
    if (m_payload == nullptr || output == nullptr) {
        return kInvalidParameter;
    }
    if (m_mode < 11 || m_mode > 13) {
        return kNotSupported;
    }
    if (m_chunks.size() != 3 || m_pointLength == 0 || m_points == nullptr) {
        return kChunkEmpty;
    }
    return kSuccess;
}

unsigned int CPayloadLP3D::GetMeta(_LYX_CAM_LP3D_META_* meta) const
{
    if (const unsigned int code = CommonChecks(meta); code != kSuccess) {
        return code;
    }
    RODIDEZORI::IChunk* descriptor = m_chunks[0];
    if (descriptor == nullptr || descriptor->GetLength() != kDescriptorSize) {
        return kChunkLengthAbnormal;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(descriptor->GetData());
    if (bytes == nullptr) {
        return kChunkEmpty;
    }
    meta->headerWord = CUtils::n_to_hs(ReadAs<std::uint16_t>(bytes + 2));
    // The descriptor's numbers are in network byte order, and the ID is two 32-bit halves with the
    // upper one first: 1 and 2 give 4294967298.
    meta->imgID = (static_cast<std::uint64_t>(CUtils::n_to_hl(ReadAs<std::uint32_t>(bytes + 4))) << 32)
        | CUtils::n_to_hl(ReadAs<std::uint32_t>(bytes + 8));
    meta->framNum = CUtils::n_to_hl(ReadAs<std::uint32_t>(bytes + 12));
    meta->endMark = bytes[16] != 0;
    return kSuccess;
}

unsigned int CPayloadLP3D::GetPointCounts(std::uint32_t* count) const
{
    if (const unsigned int code = CommonChecks(count); code != kSuccess) {
        return code;
    }
    *count = static_cast<std::uint32_t>(m_pointCount);
    return kSuccess;
}

// Heights are stored with the highest byte first. Mode 11 keeps its height in bytes 1 and 2, after
// the gray byte. The 24-bit bytes 10 00 00 (hex) give 1048576, the same as kOffset24 and thus a
// scaled height of 0.
std::uint32_t CPayloadLP3D::RawValue(std::uint64_t point) const
{
    const std::uint8_t* p = m_points + point * BytesPerPoint();
    if (m_mode == 11) {
        return (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    }
    if (Has24BitPoints()) {
        return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    }
    return (static_cast<std::uint32_t>(p[0]) << 8) | p[1];
}

template <class T> unsigned int CPayloadLP3D::GetContour_TINT(void* values, const void* fill) const
{
    const T fillValue = fill != nullptr ? ReadAs<T>(fill) : T(0);
    for (std::uint64_t i = 0; i < m_pointCount; ++i) {
        const std::uint32_t raw = RawValue(i);
        const bool missing = Has24BitPoints() && raw == 0 && fillValue != 0;
        // A narrow T keeps only the low bits: raw 0x1234 is written as 0x34 for an 8-bit type.
        WriteAt(values, i, missing ? fillValue : static_cast<T>(raw));
    }
    return kSuccess;
}

template <class T> unsigned int CPayloadLP3D::GetContour_TFLOAT(void* values, const void* fill) const
{
    const T fillValue = fill != nullptr ? ReadAs<T>(fill) : T(0);
    // 24-bit points are scaled by the scaler itself, 16-bit ones by a 32nd of it; a camera that reports a
    // scaler too small for that gives no scaled values rather than a division by zero.
    const std::int64_t divisor = Has24BitPoints() ? m_scaler : (m_scaler >> 5);
    if (divisor <= 0) {
        return kChunkParseException;
    }
    const std::int64_t offset = Has24BitPoints() ? kOffset24 : kOffset16;
    for (std::uint64_t i = 0; i < m_pointCount; ++i) {
        const std::uint32_t raw = RawValue(i);
        const bool missing = Has24BitPoints() && raw == 0 && fillValue != T(0);
        // Goes through a signed 64-bit value so that heights below the offset turn negative
        // instead of wrapping. For 16-bit points and scaler 3200 the divisor is 100, so raw 32868
        // gives (32868 - 32768) / 100 = 1.0.
        const T scaled = static_cast<T>(static_cast<std::int64_t>(raw) - offset) / static_cast<T>(divisor);
        WriteAt(values, i, missing ? fillValue : scaled);
    }
    return kSuccess;
}

// The requested type sets the element size of values and also how fill is read, so fill must point
// to a value of that same type. A null fill counts as 0.
unsigned int CPayloadLP3D::GetContour(unsigned int type, void* values, const void* fill) const
{
    if (const unsigned int code = CommonChecks(values); code != kSuccess) {
        return code;
    }
    switch (type) {
    case LyxCamData_U8:
        return GetContour_TINT<std::uint8_t>(values, fill);
    case LyxCamData_S8:
        return GetContour_TINT<std::int8_t>(values, fill);
    case LyxCamData_U16:
        return GetContour_TINT<std::uint16_t>(values, fill);
    case LyxCamData_S16:
        return GetContour_TINT<std::int16_t>(values, fill);
    case LyxCamData_S32:
        return GetContour_TINT<std::int32_t>(values, fill);
    case LyxCamData_F32:
        return GetContour_TFLOAT<float>(values, fill);
    case LyxCamData_F64:
        return GetContour_TFLOAT<double>(values, fill);
    default:
        return kInvalidParameter;
    }
}

unsigned int CPayloadLP3D::GetGray(std::uint8_t* gray) const
{
    if (const unsigned int code = CommonChecks(gray); code != kSuccess) {
        return code;
    }
    // 16-bit points carry no gray value.
    const int grayByte = m_mode == 11 ? 0 : Has24BitPoints() ? 3 : -1;
    // Writes one byte per point, so gray needs room for the count that GetPointCounts reports;
    // points without a gray value are written as 0.
    for (std::uint64_t i = 0; i < m_pointCount; ++i) {
        gray[i] = grayByte < 0 ? 0 : m_points[i * BytesPerPoint() + static_cast<std::uint64_t>(grayByte)];
    }
    return kSuccess;
}

} // namespace LYXSDK::capi
