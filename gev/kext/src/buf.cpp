// One shared frame buffer: its header for the client, packet flags, leader, payload and trailer, resend ranges.
#include "engine.h"
#include "gev/byte_order.h"
#include "gev/promised_bytes.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gevfilter {

namespace h = gev::header;

namespace {

// The mapping begins with this many header bytes and the payload follows directly, so a mapping of
// 4608 bytes leaves a capacity of 4096.
constexpr uint32_t kHeader = 512;
constexpr uint16_t kChunkPayload = 0x4001;

// The capture ring was written on another CPU: in pieces this small the C library copies with vector loads, which
// fetch its lines faster than the string instruction it uses for larger copies.
constexpr uint64_t kCopyPiece = 2048;

#if defined(__SSE2__)
// Jumbo payloads are stored around the caches: the frame's lines are not read in first, and a frame of such packets
// leaves the engine's caches before its client reads it either way. 8 KiB packets measured 20-25 % less engine time a
// packet so (the client reading every byte of each frame no slower); 1.5 KiB ones measured slower, the partial lines
// at each end and the fence weighing more.
constexpr uint64_t kStreamedFrom = 4096;

// The caller must pass n of at least 63: the head copy takes up to that many bytes without looking
// at n. copy_in_pieces keeps to this by coming here from kStreamedFrom upwards.
void copy_streamed(uint8_t* to, const uint8_t* from, uint64_t n)
{
    // Bytes up to the next 64-byte boundary of the destination: an address ending 16 past a
    // boundary gives 48, an aligned one gives 64 % 64 = 0. The streaming stores below fault on a
    // destination that is not 16-byte aligned.
    const uint64_t head = (64 - reinterpret_cast<uintptr_t>(to) % 64) % 64;
    std::memcpy(to, from, head);
    uint64_t at = head;
    for (; at + 64 <= n; at += 64) {
        const auto* s = reinterpret_cast<const __m128i*>(from + at);
        auto* d = reinterpret_cast<__m128i*>(to + at);
        // Unaligned loads, because aligning the destination says nothing about where the source
        // lies.
        const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1), c = _mm_loadu_si128(s + 2),
                      e = _mm_loadu_si128(s + 3);
        _mm_stream_si128(d, a);
        _mm_stream_si128(d + 1, b);
        _mm_stream_si128(d + 2, c);
        _mm_stream_si128(d + 3, e);
    }
    // The remainder, 0 to 63 bytes, goes through an ordinary copy.
    std::memcpy(to + at, from + at, n - at);
    // Streamed stores are weakly ordered: they land before anything the engine writes after them.
    _mm_sfence();
}
#endif

void copy_in_pieces(uint8_t* to, const uint8_t* from, uint64_t n)
{
#if defined(__SSE2__)
    if (n >= kStreamedFrom) {
        copy_streamed(to, from, n);
        return;
    }
#endif
    for (uint64_t at = 0; at < n; at += kCopyPiece) {
        zub_memcpy(to + at, from + at, std::min(kCopyPiece, n - at));
    }
}

// A read followed by a separate write: two threads adding to the same field could lose a count, so
// callers must not run side by side on one buffer.
void hdr_add(_buf_* b, size_t offset, uint32_t n)
{
    hdr_set<uint32_t>(b, offset, hdr_get<uint32_t>(b, offset) + n);
}

} // namespace

// The cases are generated from the GEVFILTER_FRAME_RESULTS list, so a new result code is added
// there. Listing one value twice stops the build with a duplicate case.
const char* frame_result_name(uint32_t code)
{
    switch (code) {
#define GEVFILTER_X(value, name)                                                                                       \
    case value:                                                                                                        \
        return name;
        GEVFILTER_FRAME_RESULTS(GEVFILTER_X)
#undef GEVFILTER_X
    }
    return "unknown";
}

// On a null return the descriptor has not been released and stays with the caller. On success the
// buffer takes it over, and buf_release gives it back.
_buf_* buf_new(uint32_t cam_id, uint64_t client_address, uint8_t* header, uint64_t mapped_size, _zub_iobmd_* descriptor,
    uint64_t handle, uint64_t descriptor_handle)
{
    // A mapping of exactly the header size is refused too, so the capacity computed below is at
    // least 1.
    if (mapped_size <= kHeader) {
        cam_log(nullptr, "[3]gevfilter : <%d> buf_new err, ulen too short.\n", cam_id);
        return nullptr;
    }
    auto* b = static_cast<_buf_*>(zub_new(sizeof(_buf_)));
    if (b == nullptr) {
        return nullptr;
    }
    zub_list_init(&b->all_link);
    zub_list_init(&b->filling_link);
    zub_list_init(&b->snapshot_link);
    // Packet id 0 is the leader, so 0 cannot mean "nothing received yet"; kNone does.
    b->highest = kNone;
    // A null header leaves by the same way as a failed queue, so the queues are released before
    // the structure that holds them.
    if (zub_fifo_init(&b->rrg_new, kRrgNewBytes) != 0 || zub_fifo_init(&b->rrg_old, kRrgOldBytes) != 0
        || header == nullptr) {
        zub_fifo_release(&b->rrg_new);
        zub_fifo_release(&b->rrg_old);
        zub_del(b, sizeof(_buf_));
        return nullptr;
    }
    b->header = header;
    b->mapped_size = mapped_size;
    b->client_address = client_address;
    b->cam_id = cam_id;
    b->descriptor = descriptor;
    b->handle = handle;
    b->descriptor_handle = descriptor_handle;
    // The whole room after the header for now; buf_init lowers it to the payload size of the grab.
    b->capacity = mapped_size - kHeader;
    b->state = BufState::Idle;
    zub_memset(header, 0, kHeader);
    hdr_set<uint64_t>(b, h::BufferHandle, handle);
    hdr_set<uint64_t>(b, h::Capacity, b->capacity);
    hdr_set<uint64_t>(b, h::DescriptorHandle, descriptor_handle);
    cam_log(nullptr, "[6]gevfilter : <%d> new buf: %p. sz:%llu\n", cam_id, static_cast<void*>(b),
        static_cast<unsigned long long>(b->capacity));
    return b;
}

// Does not unlink the buffer: the caller takes it off its lists first, or they would point into
// freed memory.
int buf_release(_buf_* b)
{
    if (b == nullptr) {
        return kFailed;
    }
    zub_release_iobmd(b->descriptor);
    cam_log(nullptr, "[6]gevfilter : <%d> del buf: %p.\n", b->cam_id, static_cast<void*>(b));
    zub_del_huge(b->pk_flags, b->pk_flags_len);
    zub_fifo_release(&b->rrg_new);
    zub_fifo_release(&b->rrg_old);
    zub_del(b, sizeof(_buf_));
    return 0;
}

// Prepares the buffer for one grab. A buffer that still has its packet flags is refused, so one
// that went through a grab cannot enter another until the flags are freed and the pointer cleared.
int buf_init(_buf_* b, uint64_t payload_size, uint32_t packet_size, uint32_t resend_type)
{
    if (b == nullptr) {
        return kFailed;
    }
    // The lower bound also keeps the subtraction of 48 below from wrapping and the divisor at 80
    // or more.
    if (packet_size < 128 || packet_size > payload_size) {
        cam_log(nullptr, "[3]gevfilter : buf_init err, packet_size too small.\n");
        return kFailed;
    }
    if (b->pk_flags != nullptr) {
        cam_log(nullptr, "[3]gevfilter : buf_init err, expired buf.\n");
        return kFailed;
    }
    // A payload beyond the mapping would be written past the buffer.
    if (payload_size > b->mapped_size - kHeader) {
        cam_log(nullptr, "[3]gevfilter : <%d> buf_init err, buf too small.\n", b->cam_id);
        return kFailed;
    }
    b->capacity = payload_size;
    hdr_set<uint64_t>(b, h::Capacity, payload_size);
    b->resend_type = resend_type;
    b->packet_size = packet_size;
    // Zero tells buf_set_block_id to work out the packet layout at the first block, when the id
    // mode is known.
    b->pk_data_len = 0;
    b->pk_packs = 0;
    // Sized for the larger overhead of 48, which means more packets, so the flags cover either id
    // mode. A payload of 1000000 with packets of 1500 gives 1452 a packet, 689 packets and 699
    // flags: leader and trailer use two of the ten extra.
    const uint64_t per_packet = packet_size - 48u;
    const uint64_t length = (payload_size + per_packet - 1) / per_packet + 10;
    // The length is kept in 32 bits; a larger one would be cut and the bounds check on packet ids
    // would use the wrong size.
    if (length > 0xFFFFFFF0u) {
        return kFailed;
    }
    b->pk_flags = static_cast<uint8_t*>(zub_new_huge(length));
    if (b->pk_flags == nullptr) {
        cam_log(nullptr, "[3]gevfilter : <%d> buf init error, no memory to allocate pk_flags.\n", b->cam_id);
        return kFailed;
    }
    b->pk_flags_len = static_cast<uint32_t>(length);
    return 0;
}

// Makes the buffer ready for a new frame. With refresh set, the payload is filled as well, with no
// callback to cut it short, so the call lasts as long as the whole fill.
int buf_refresh(_buf_* b, uint32_t refresh, uint8_t byte)
{
    if (b == nullptr) {
        return kFailed;
    }
    b->highest = kNone;
    b->next = 0;
    b->short_id = 0;
    // The flags may not exist yet; the length passed is then 0.
    zub_memset(b->pk_flags, 0, b->pk_flags ? b->pk_flags_len : 0);
    zub_fifo_reset(&b->rrg_new);
    zub_fifo_reset(&b->rrg_old);
    b->duplicates = 0;
    // Clears bytes 24 to 127 of the header; those before and after keep their values.
    zub_memset(b->header + 24, 0, 128 - 24);
    // Must follow the wipe. This code means "no outcome yet", which the filling list tests before
    // it gives a frame its result.
    hdr_set<uint32_t>(b, h::Result, kFrameUnknown);
    return refresh != 0 ? buf_fill_refresh(b, byte, nullptr, nullptr) : 0;
}

int buf_fill_refresh(_buf_* b, uint8_t byte, bool (*keep_on)(void*), void* context)
{
    if (b == nullptr) {
        return kFailed;
    }
    zub_drop_lock_priority(); // long work: at the thread's own priority unless it holds a lock
    // A large payload takes long to fill: in steps, so that the work stops when its client has gone.
    constexpr uint64_t kStep = uint64_t { 16 } << 20;
    // The callback is asked before each step, the first included, so a failure leaves the payload
    // filled in part or not at all. A capacity of 40 MiB is filled as 16, 16 and 8 MiB.
    for (uint64_t at = 0; at < b->capacity; at += kStep) {
        if (keep_on != nullptr && !keep_on(context)) {
            return kFailed;
        }
        zub_memset(b->header + kHeader + at, byte, std::min(kStep, b->capacity - at));
    }
    return 0;
}

int buf_set_block_id(_buf_* b, uint64_t block_id, uint8_t id_mode, uint64_t tick)
{
    if (b == nullptr) {
        return kFailed;
    }
    // Runs at the first block after buf_init; later blocks keep this layout even if they come with
    // another id mode.
    if (b->pk_data_len == 0) {
        b->pk_data_len = b->packet_size - (id_mode == 2 ? 48u : 36u);
        // Rounds up and adds leader and trailer: 1000000 bytes at 1464 a packet make 684 packets,
        // so pk_packs is 686.
        b->pk_packs = static_cast<uint32_t>((b->capacity + b->pk_data_len - 1) / b->pk_data_len + 2);
        cam_log(nullptr, "[6]gevfilter : <%d> buf %p: payload_size:%llu, pk_data_len:%u, pk_packs:%u.\n", b->cam_id,
            static_cast<void*>(b), static_cast<unsigned long long>(b->capacity), b->pk_data_len, b->pk_packs);
    }
    hdr_set<uint64_t>(b, h::BlockId, block_id);
    hdr_set<uint64_t>(b, h::FirstTick, tick);
    hdr_set<uint64_t>(b, h::LastTick, tick);
    // An estimate from the capacity until the trailer arrives and puts in the real count.
    hdr_set<uint32_t>(b, h::PacketsExpected, b->pk_packs);
    return 0;
}

int buf_fill_leader(_buf_* b, uint32_t packet_id, const uint8_t* d, uint32_t length)
{
    if (packet_id != 0) {
        cam_log(nullptr, "[3]gevfilter : fill leader err, leader packet id is not zero.\n");
        return kFailed;
    }
    // The last field read below ends at byte 36.
    if (length < 36) {
        cam_log(nullptr, "[3]gevfilter : fill leader err, data len too short.\n");
        return kFailed;
    }
    hdr_set<uint16_t>(b, h::PayloadType, gev::get_be16(d + 2));
    hdr_set<uint64_t>(b, h::Timestamp, (uint64_t { gev::get_be32(d + 4) } << 32) | gev::get_be32(d + 8));
    hdr_set<uint32_t>(b, h::PixelFormat, gev::get_be32(d + 12));
    hdr_set<uint32_t>(b, h::SizeX, gev::get_be32(d + 16));
    hdr_set<uint32_t>(b, h::SizeY, gev::get_be32(d + 20));
    hdr_set<uint32_t>(b, h::OffsetX, gev::get_be32(d + 24));
    hdr_set<uint32_t>(b, h::OffsetY, gev::get_be32(d + 28));
    hdr_set<uint16_t>(b, h::PaddingX, gev::get_be16(d + 32));
    hdr_set<uint16_t>(b, h::PaddingY, gev::get_be16(d + 34));
    hdr_set<uint32_t>(b, h::LeaderReceived, 1);
    return 0;
}

// Copies one packet to the place its id gives, so packets may arrive in any order. The caller has
// checked the id against the flags; a repeat would count its bytes twice.
int buf_fill_payload(_buf_* b, uint32_t packet_id, const uint8_t* d, uint32_t length)
{
    if (packet_id == 0) {
        cam_log(nullptr, "[3]gevfilter : fill payload err, packet id is zero.\n");
        return kFailed;
    }
    if (length > b->pk_data_len) {
        cam_log(nullptr, "[3]gevfilter : fill payload err, packet size is too large.\n");
        return kFailed;
    }
    // The trailer counts the packets before it; one past them would stand in for a missing one.
    const bool trailer = hdr_get<uint32_t>(b, h::TrailerReceived) != 0;
    // With the trailer in, the expected count is its id plus one: a trailer with id 687 gives 688,
    // and payload ids 1 to 686 are still accepted.
    const uint32_t trailer_id = hdr_get<uint32_t>(b, h::PacketsExpected) - 1;
    if (trailer && packet_id >= trailer_id) {
        cam_log(nullptr, "[3]gevfilter : fill payload err, packet id past the trailer.\n");
        return kFailed;
    }
    // Every packet but the last carries a packet's data: a shorter one elsewhere leaves its place part unwritten.
    if (length < b->pk_data_len) {
        // Payload ids start at 1, so a short_id of 0 means no short packet yet. A second short one
        // is refused, since at most one can be the last.
        if (b->short_id != 0 || (trailer && packet_id != trailer_id - 1)) {
            cam_log(nullptr, "[3]gevfilter : fill payload err, short packet before the last.\n");
            return kFailed;
        }
        b->short_id = packet_id;
    }
    // Widened to 64 bits before the multiplication, so large payloads do not wrap. Packet 3 at
    // 1464 bytes a packet lands at 2928.
    const uint64_t offset = uint64_t { b->pk_data_len } * (packet_id - 1);
    // Bytes past the capacity are dropped, yet the packet is accepted and counts as received; the
    // filled total holds what was stored.
    if (offset < b->capacity) {
        const uint64_t copied = std::min<uint64_t>(length, b->capacity - offset);
        copy_in_pieces(b->header + kHeader + offset, d, copied);
        hdr_add(b, h::PayloadBytesFilled, static_cast<uint32_t>(copied));
    }
    return 0;
}

int buf_fill_trailer(_buf_* b, uint32_t packet_id, const uint8_t* d, uint32_t length)
{
    if (packet_id == 0) {
        cam_log(nullptr, "[3]gevfilter : fill trail err, packet id is zero.\n");
        return kFailed;
    }
    // A packet with a higher id already stored shows that this id cannot be the end of the frame.
    if (hdr_get<uint32_t>(b, h::TrailerReceived) || (b->highest != kNone && b->highest > packet_id)) {
        cam_log(nullptr, "[3]gevfilter : fill trail err, packets past the trailer id.\n");
        return kFailed;
    }
    // Catches a short packet that came before the trailer did: short_id 5 fits a trailer with id
    // 6, not one with id 7.
    if (b->short_id != 0 && b->short_id != packet_id - 1) {
        cam_log(nullptr, "[3]gevfilter : fill trail err, short packet before the last.\n");
        return kFailed;
    }
    const bool chunk = hdr_get<uint16_t>(b, h::PayloadType) == kChunkPayload;
    if (length < (chunk ? 16u : 8u)) {
        cam_log(nullptr, "[3]gevfilter : fill trail err, data len too short.\n");
        return kFailed;
    }
    if (chunk) {
        hdr_set<uint32_t>(b, h::ChunkLength, gev::get_be32(d + 8));
        hdr_set<uint32_t>(b, h::ChunkLayoutId, gev::get_be32(d + 12));
    }
    hdr_set<uint32_t>(b, h::TrailerSizeY, gev::get_be32(d + 4));
    hdr_set<uint32_t>(b, h::TrailerReceived, 1);
    // Ids run from 0 to the trailer's own, so the count is one more.
    hdr_set<uint32_t>(b, h::PacketsExpected, packet_id + 1);
    return 0;
}

// Judges a frame whose packets are all in. The size test comes first: a frame too large for the
// buffer also has fewer bytes stored than promised, and would otherwise be reported as short.
uint32_t buf_whole_result(const _buf_* b)
{
    // The height actually sent, where the trailer gives one.
    const uint32_t trailer_y = hdr_get<uint32_t>(b, h::TrailerSizeY);
    const uint64_t promised
        = gev::promised_image_bytes(hdr_get<uint16_t>(b, h::PayloadType), hdr_get<uint32_t>(b, h::PixelFormat),
            hdr_get<uint32_t>(b, h::SizeX), trailer_y != 0 ? trailer_y : hdr_get<uint32_t>(b, h::SizeY),
            hdr_get<uint16_t>(b, h::PaddingX), hdr_get<uint16_t>(b, h::PaddingY));
    // Does not wrap once the trailer is in, as its id is at least 1 and the count therefore at
    // least 2.
    const uint32_t payload_packets = hdr_get<uint32_t>(b, h::PacketsExpected) - 2;
    if (promised > b->capacity || payload_packets > b->pk_packs - 2) {
        return kFrameLargerThanBuffer;
    }
    return hdr_get<uint32_t>(b, h::PayloadBytesFilled) < promised ? kFrameShort : kFrameOk;
}

// Returns 0 when this packet completes the frame, 1 when it opens a gap, given in first and last,
// and 2 when there is nothing to do; kFailed means it was refused. The two outputs are written
// just for result 1.
int buf_fill_pack(_buf_* b, uint8_t format, uint32_t packet_id, const uint8_t* data, uint16_t length, uint64_t tick,
    uint32_t* first, uint32_t* last)
{
    // Set before the checks, so duplicate and refused packets move it too.
    hdr_set<uint64_t>(b, h::LastTick, tick);
    // Must come before the flags are indexed.
    if (packet_id >= b->pk_flags_len) {
        cam_log(nullptr, "[3]gevfilter : <%d> packet id overflow, bid:%llu, pid:%u. \n", b->cam_id,
            static_cast<unsigned long long>(hdr_get<uint64_t>(b, h::BlockId)), packet_id);
        return kFailed;
    }
    if (b->pk_flags[packet_id] != 0) {
        cam_log(nullptr, "[6]gevfilter : <%d> receive duplicate packet, bid:%llu, pid:%u. \n", b->cam_id,
            static_cast<unsigned long long>(hdr_get<uint64_t>(b, h::BlockId)), packet_id);
        ++b->duplicates;
        return 2;
    }
    int filled = -1;
    switch (format) {
    case 1:
        filled = buf_fill_leader(b, packet_id, data, length);
        break;
    case 2:
        filled = buf_fill_trailer(b, packet_id, data, length);
        break;
    case 3:
    case 7:
    case 8:
        filled = buf_fill_payload(b, packet_id, data, length);
        break;
    default:
        return kFailed;
    }
    if (filled != 0) {
        return kFailed;
    }
    // Flagged after it was accepted: a refused packet leaves its id open, and a later one with
    // that id can still fill the place.
    b->pk_flags[packet_id] = 1;
    hdr_add(b, h::PacketsReceived, 1);
    // Equal counts prove there is no hole: each id is counted once, and ids beyond the trailer are
    // refused whichever of the two arrives first.
    if (hdr_get<uint32_t>(b, h::LeaderReceived) && hdr_get<uint32_t>(b, h::TrailerReceived)
        && hdr_get<uint32_t>(b, h::PacketsReceived) == hdr_get<uint32_t>(b, h::PacketsExpected)) {
        return 0;
    }
    int result = 2;
    // With next at 5, packet 8 reports 5 to 7. A late packet 6 then finds next at 9 and reports
    // nothing.
    if (b->next < packet_id) {
        *first = b->next;
        *last = packet_id - 1;
        result = 1;
    }
    if (b->highest == kNone || b->highest < packet_id) {
        b->highest = packet_id;
    }
    // Moves past the gap just reported, so that it is reported once.
    if (b->next <= b->highest) {
        b->next = b->highest + 1;
    }
    return result;
}

namespace {

void count_range(_buf_* b, uint32_t first, uint32_t last)
{
    hdr_add(b, h::ResendRequests, 1);
    // The producer reads this sum as last - first per range; the packets a request asks for are counted apart.
    hdr_add(b, h::PacketsRequested, last == kNone ? 1u : last - first);
}

// For other resend types the range is dropped with success, so the pop calls find these queues
// empty.
int store(_buf_* b, _zub_fifo_* fifo, const _rrg_& r)
{
    if (b->resend_type != 2) {
        return 0;
    }
    return zub_fifo_in(fifo, &r, sizeof r);
}

} // namespace

int buf_queue_rrg_new(_buf_* b, uint32_t first, uint32_t last, uint64_t tick)
{
    if (b == nullptr) {
        return kFailed;
    }
    count_range(b, first, last);
    return store(b, &b->rrg_new, _rrg_ { 1, first, last, 0, tick });
}

// A count of 0 stores the range without adding to the request totals; otherwise it is counted like
// a new one.
int buf_queue_rrg_old(_buf_* b, const _rrg_* r, uint32_t count)
{
    if (b == nullptr || r == nullptr) {
        return kFailed;
    }
    if (count != 0) {
        count_range(b, r->first, r->last);
    }
    return store(b, &b->rrg_old, *r);
}

int buf_pop_rrg_new(_buf_* b, _rrg_* r)
{
    return b ? zub_fifo_out(&b->rrg_new, r, sizeof *r) : -1;
}
int buf_pop_rrg_old(_buf_* b, _rrg_* r)
{
    return b ? zub_fifo_out(&b->rrg_old, r, sizeof *r) : -1;
}
uint32_t buf_get_rrg_old_size(_buf_* b)
{
    return b ? zub_fifo_len(&b->rrg_old) / sizeof(_rrg_) : 0;
}

// Gives the ids still unasked for at the end of a frame without a trailer. With pk_packs 686 and
// next at 600 that is 600 to 685.
int buf_get_trailer_rrg(_buf_* b, uint32_t* first, uint32_t* last)
{
    if (b == nullptr || hdr_get<uint32_t>(b, h::TrailerReceived) == 1) {
        return kFailed;
    }
    uint32_t f = b->next;
    uint32_t l = b->pk_packs - 1;
    // All ids of the estimate are behind us and the last one did arrive, yet no trailer: the frame
    // is longer than estimated. The spare flags are asked for, with 699 flags ids 686 to 698.
    if (f == b->pk_packs && b->highest == b->pk_packs - 1) {
        l = b->pk_flags_len - 1;
    }
    if (f > l) {
        return kFailed;
    }
    // Marks the range as asked for, so a repeated call does not return it again.
    b->next = l + 1;
    *first = f;
    *last = l;
    return 0;
}

} // namespace gevfilter
