// Buffer module: synchronising a delivered block, buffer information and chunk descriptors.
#include "buffer_module.h"

#include "chunk_data.h"
#include "info_result.h"

#include <algorithm>
#include <utility>

namespace GenTL {
namespace {

// GVSP payload type and the GenTL payload type it is delivered as; any other gives UNKNOWN.
constexpr std::pair<uint16_t, uint64_t> kPayloadTypes[] = {
    { 1, PAYLOAD_TYPE_IMAGE },
    { 2, PAYLOAD_TYPE_RAW_DATA },
    { 3, PAYLOAD_TYPE_FILE },
    { 4, PAYLOAD_TYPE_CHUNK_ONLY },
    { 5, PAYLOAD_TYPE_CHUNK_DATA },
    { 6, PAYLOAD_TYPE_JPEG },
    { 7, PAYLOAD_TYPE_JPEG2000 },
    { 8, PAYLOAD_TYPE_H264 },
    { 9, 11 },
    { 10, PAYLOAD_TYPE_MULTI_PART },
    { 0x4001, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x4002, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x4003, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x4006, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x4007, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x4008, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x4009, PAYLOAD_TYPE_CHUNK_DATA },
    { 0x400A, PAYLOAD_TYPE_CHUNK_DATA },
};

} // namespace

// Compares the whole 16-bit value and masks no bits, so each type from 0x4001 up needs its own
// row. For example 1 gives an image, 0x4001 gives chunk data, and 0x4004, which has no row, gives
// unknown.
uint64_t GenTLPayloadType(uint16_t gvsp_type)
{
    for (const auto& [gvsp, gentl] : kPayloadTypes) {
        if (gvsp == gvsp_type) {
            return gentl;
        }
    }
    return PAYLOAD_TYPE_UNKNOWN;
}

// A consumer that trusts this flag discards every buffer for which it is false.
bool CBuf::ImagePresent() const
{
    std::lock_guard lock(info_mutex_);
    // The static overload takes no lock, as info_mutex_ is already held here and is not recursive.
    // BufGetInfo also calls it, on a private copy.
    return ImagePresent(info_);
}

bool CBuf::ImagePresent(const BufferInfo& i)
{
    const bool image_kind = i.payload_type == PAYLOAD_TYPE_IMAGE || i.payload_type == PAYLOAD_TYPE_CHUNK_DATA;
    // An incomplete block still counts as an image as long as some bytes arrived. After
    // ClearNewData the answer is false, even though width and size still describe the earlier
    // block.
    return i.new_data && image_kind && i.width != 0 && i.size_filled != 0;
}

void CBuf::ClearNewData()
{
    std::lock_guard lock(info_mutex_);
    // Only the flag changes. The other fields and the chunk list keep the values of the last
    // block.
    info_.new_data = false;
}

// Runs once the record is filled. The lock is held to the end, so a reader sees either the old
// block or the new one with its chunks, not a mixture.
void CBuf::SynParam(uint64_t tick_frequency)
{
    std::lock_guard lock(info_mutex_);
    const gev::PayloadBuffer& r = record_;
    // Provisional: a frame counter found among the chunks replaces it at the end.
    info_.frame_id = r.block_id;
    info_.timestamp = r.timestamp;
    info_.pixel_format = r.pixel_format;
    info_.width = r.size_x;
    info_.height = r.size_y;
    info_.x_offset = r.offset_x;
    info_.y_offset = r.offset_y;
    info_.x_padding = r.padding_x;
    info_.y_padding = r.padding_y;
    info_.chunk_layout_id = r.chunk_layout_id;
    info_.size_filled = r.bytes_copied;
    info_.contains_chunks = r.chunk_payload_length != 0;
    info_.new_data = true;
    info_.incomplete = !r.complete;
    info_.larger_than_buffer = r.larger_than_buffer;
    info_.payload_type = GenTLPayloadType(r.payload_type);
    info_.chunk_payload_size = r.chunk_payload_length;
    info_.timestamp_ns_known = tick_frequency != 0;
    // Whole seconds and the rest apart, so that no product overflows for frequencies up to 18 GHz.
    constexpr uint64_t kNsPerSecond = 1'000'000'000;
    // The rest is below tick_frequency, which bounds its product. With 125,000,000 ticks a second,
    // a time stamp of 250,000,001 is 2 whole seconds and 1 tick, so 2,000,000,000 + 8 ns. The test
    // for 0 also guards the divisions.
    info_.timestamp_ns = tick_frequency == 0
        ? 0
        : r.timestamp / tick_frequency * kNsPerSecond + r.timestamp % tick_frequency * kNsPerSecond / tick_frequency;

    // The walk never reads beyond the buffer, whatever the record claims.
    const auto limit = static_cast<uint32_t>(std::min<uint64_t>(info_.size, r.payload_bytes_received));
    // The walk is given the block id through info_.frame_id, so that field must be set before this
    // call.
    ChunkWalk walk = WalkChunks(static_cast<const uint8_t*>(r.buffer), r.chunk_payload_length, limit, info_.frame_id);
    chunks_ = std::move(walk.chunks);
    if (walk.frame_counter) {
        // With block id 7 and a frame counter of 300, BUFFER_INFO_FRAMEID reports 300.
        info_.frame_id = *walk.frame_counter;
    }
}

// Each case only chooses a value, and the type stored in it matters: SizeT marks sizes, as
// distinct from plain 64-bit numbers such as the frame id. FillResult then answers the caller from
// that value.
GC_ERROR CBuf::BufGetInfo(BUFFER_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    // A copy: a delivery may fill the buffer's information again while the consumer reads it.
    BufferInfo i;
    {
        std::lock_guard lock(info_mutex_);
        i = info_;
    }
    InfoValue value;
    switch (command) {
    case BUFFER_INFO_BASE:
        value = i.base;
        break;
    case BUFFER_INFO_SIZE:
        value = SizeT { i.size };
        break;
    case BUFFER_INFO_USER_PTR:
        value = i.user;
        break;
    case BUFFER_INFO_TIMESTAMP:
        value = i.timestamp;
        break;
    case BUFFER_INFO_NEW_DATA:
        value = i.new_data;
        break;
    case BUFFER_INFO_IS_QUEUED: {
        // Read once, so both comparisons see the same state. It is atomic and not part of the
        // copy, so it can be newer than the block's fields.
        const BufState now = state.load();
        value = now == BufState::kInput || now == BufState::kOutput;
        break;
    } break;
    case BUFFER_INFO_IS_ACQUIRING:
        value = false;
        break;
    case BUFFER_INFO_IS_INCOMPLETE:
        value = i.incomplete;
        break;
    case BUFFER_INFO_TLTYPE:
        value = std::string(TLTypeGEVName);
        break;
    case BUFFER_INFO_SIZE_FILLED:
        value = SizeT { i.size_filled };
        break;
    case BUFFER_INFO_WIDTH:
        value = SizeT { i.width };
        break;
    case BUFFER_INFO_HEIGHT:
        value = SizeT { i.height };
        break;
    case BUFFER_INFO_XOFFSET:
        value = SizeT { i.x_offset };
        break;
    case BUFFER_INFO_YOFFSET:
        value = SizeT { i.y_offset };
        break;
    case BUFFER_INFO_XPADDING:
        value = SizeT { i.x_padding };
        break;
    case BUFFER_INFO_YPADDING:
        value = SizeT { i.y_padding };
        break;
    case BUFFER_INFO_FRAMEID:
        value = i.frame_id;
        break;
    case BUFFER_INFO_IMAGEPRESENT:
        // Judged on the copy, so the answer fits the block the other fields of this call come
        // from.
        value = ImagePresent(i);
        break;
    case BUFFER_INFO_IMAGEOFFSET:
        value = SizeT { 0 };
        break;
    case BUFFER_INFO_PAYLOADTYPE:
        value = SizeT { i.payload_type };
        break;
    case BUFFER_INFO_PIXELFORMAT:
        value = i.pixel_format;
        break;
    // A pixel format of 0 means none is known. 0x01080001 is reported as PFNC 32-bit, 0x80000001
    // as unknown.
    case BUFFER_INFO_PIXELFORMAT_NAMESPACE:
        // GVSP carries PFNC's 32-bit codes; the high bit marks a vendor's own.
        value = uint64_t { i.pixel_format == 0 || (i.pixel_format & 0x80000000u) != 0
                ? PIXELFORMAT_NAMESPACE_UNKNOWN
                : PIXELFORMAT_NAMESPACE_PFNC_32BIT };
        break;
    case BUFFER_INFO_DELIVERED_IMAGEHEIGHT:
        // After a flush this is 0, while BUFFER_INFO_HEIGHT still gives the last block's height.
        value = SizeT { i.new_data ? i.height : 0 };
        break;
    case BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE:
        value = SizeT { i.chunk_payload_size };
        break;
    case BUFFER_INFO_CHUNKLAYOUTID:
        value = i.chunk_layout_id;
        break;
    case BUFFER_INFO_FILENAME:
        value = std::string("img.img");
        break;
    case BUFFER_INFO_PIXEL_ENDIANNESS:
        value = int32_t { PIXELENDIANNESS_LITTLE };
        break;
    case BUFFER_INFO_DATA_SIZE:
        value = SizeT { i.size_filled };
        break;
    case BUFFER_INFO_TIMESTAMP_NS:
        if (!i.timestamp_ns_known) {
            return GC_ERR_NOT_AVAILABLE; // the consumer falls back on the ticks of BUFFER_INFO_TIMESTAMP
        }
        value = i.timestamp_ns;
        break;
    case BUFFER_INFO_DATA_LARGER_THAN_BUFFER:
        value = i.larger_than_buffer;
        break;
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
        value = i.contains_chunks;
        break;
    default:
        // Returns before FillResult, so the caller's type, buffer and size stay untouched.
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return FillResult(value, type, buffer, size);
}

// Meant to be called twice: with null chunks for the number, then with an array whose capacity is
// in count. The lock covers one call only, so a delivery in between can change the number; count
// is therefore written again with what was copied.
GC_ERROR CBuf::BufGetChunkData(SINGLE_CHUNK_DATA* chunks, size_t* count)
{
    if (count == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    std::lock_guard lock(info_mutex_);
    if (chunks == nullptr) {
        *count = chunks_.size();
        return GC_ERR_SUCCESS;
    }
    *count = std::min(*count, chunks_.size());
    // count is by now the smaller of the capacity and the chunks held, so neither array is
    // overrun.
    std::copy_n(chunks_.begin(), *count, chunks);
    return GC_ERR_SUCCESS;
}

// Leaves the caller's number unwritten, so only the error code may be used.
GC_ERROR CBuf::BufGetNumParts(uint32_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

GC_ERROR CBuf::BufGetPartInfo(uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return GC_ERR_NOT_IMPLEMENTED;
}

} // namespace GenTL
