// Receive slots aimed at frames: aiming, and moving back what landed in a place not its own.
#include "landing_slots.h"

#include "gev/gvcp.h"
#include "gvsp.h"

#include <algorithm>
#include <cstring>

namespace gev {

namespace {

// Slots past the aimed ones for what follows a frame's last places: its trailer and the next leader.
constexpr unsigned kPastAimed = 2;
// With nothing to aim at (between frames), few plain slots: the next block's first packets start it, and the
// batch after them lands. Grows while that stays so (no buffer, or packets of no block).
constexpr unsigned kIdleFirst = 2;

} // namespace

CLandingSlots::CLandingSlots(unsigned count, size_t slot_bytes)
    : count_(count)
    , slot_bytes_(slot_bytes)
    , storage_(slot_bytes * count)
    , parts_(size_t { count } * 3)
    , whole_(count)
    , msgs_(count)
    , landings_(count)
    , sources_(count)
    , idle_(std::min(kIdleFirst, count))
{
    for (unsigned i = 0; i < count; ++i) {
        whole_[i] = { slot(i), slot_bytes_ };
        msgs_[i] = {};
    }
}

unsigned CLandingSlots::Aim(CAcquisition2& acquisition, bool frame_waits)
{
    const unsigned aimed = acquisition.Aim(landings_.data(), count_);
    for (unsigned i = 0; i < count_; ++i) {
        msghdr& m = msgs_[i].msg_hdr;
        m.msg_name = &sources_[i];
        m.msg_namelen = sizeof sources_[i];
        if (i >= aimed) {
            landings_[i] = {};
            m.msg_iov = &whole_[i];
            m.msg_iovlen = 1;
            continue;
        }
        const Landing& l = landings_[i];
        iovec* v = &parts_[size_t { i } * 3];
        // The rest follows the header's bytes as if the place were between them, so a datagram moved back
        // from its place lies whole in its slot.
        v[0] = { slot(i), l.header };
        v[1] = { l.place, l.room };
        v[2] = { slot(i) + l.header + l.room, slot_bytes_ - l.header - l.room };
        m.msg_iov = v;
        m.msg_iovlen = 3;
    }
    if (aimed == 0) {
        if (frame_waits) {
            return count_;
        }
        const unsigned n = idle_;
        idle_ = std::min(count_, idle_ * 4);
        return n;
    }
    idle_ = std::min(kIdleFirst, count_);
    return std::min(count_, aimed + kPastAimed);
}

bool CLandingSlots::in_place(unsigned i) const
{
    const Landing& l = landings_[i];
    const unsigned length = msgs_[i].msg_len;
    if (length <= l.header || length - l.header > l.room) {
        return false;
    }
    const uint8_t* h = storage_.data() + size_t { i } * slot_bytes_;
    // An extended header in a standard slot has run into the place: its form decides before its fields are read.
    if (((h[4] & 0x80) != 0) != (l.header == kGvspExtendedHeader)) {
        return false;
    }
    GvspHeader g;
    if (!parse_gvsp(h, static_cast<int>(l.header), g)) {
        return false;
    }
    return (g.status == 0 || g.status == kStatusResent) && g.format == kGvspPayload && g.block_id == l.block_id
        && g.packet_id == l.packet_id;
}

uint64_t CLandingSlots::Hand(CAcquisition2& acquisition, int n, bool hold)
{
    // Every datagram that is not the packet its place was aimed at goes back to its slot before any is handled:
    // handling one may fill the place another landed in.
    for (unsigned i = 0; i < static_cast<unsigned>(n); ++i) {
        Landing& l = landings_[i];
        const sockaddr_in& from = sources_[i];
        if (only_from_ != 0 && (msgs_[i].msg_hdr.msg_namelen < sizeof from || from.sin_addr.s_addr != only_from_)) {
            // Emptied: the assembly skips it. Bytes it left in an aimed place lie where nothing was received yet.
            msgs_[i].msg_len = 0;
            l.record = nullptr;
            continue;
        }
        if (l.record == nullptr || in_place(i)) {
            continue;
        }
        const unsigned length = msgs_[i].msg_len;
        if (length > l.header) {
            std::memcpy(slot(i) + l.header, l.place, std::min<size_t>(length - l.header, l.room));
        }
        l.record = nullptr;
    }
    return acquisition.OnRcvBatch(whole_.data(), msgs_.data(), n, hold, landings_.data());
}

} // namespace gev
