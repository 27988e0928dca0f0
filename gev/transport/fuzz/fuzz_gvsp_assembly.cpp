// Fuzz target: arbitrary datagrams into the frame assembly, with resend checks in between; then the same
// datagrams in batches through receive slots aimed at frames. Every frame delivered as whole is held to what
// was sent: each packet its trailer counts arrived, and each byte its leader promises is that packet's.
#include "frame_assembly.h"
#include "gev/log.h"
#include "gev/promised_bytes.h"
#include "landing_slots.h"
#include "pooled_stream.h"
#include "scattered_receive.h"
#include "sent_packets.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// A whole frame the consumer still holds, with its bytes as they were delivered: nothing may write to them until
// it is handed back.
struct Held {
    gev::PayloadBuffer* buffer;
    std::vector<uint8_t> bytes;
};

// Hands back the frame held longest, which must be as it was delivered.
void let_go(gev::sim::PooledStream& stream, std::deque<Held>& held)
{
    const Held& h = held.front();
    if (std::memcmp(h.buffer->buffer, h.bytes.data(), h.bytes.size()) != 0) {
        __builtin_trap(); // a delivered frame changed while its consumer held it
    }
    stream.free.push_back(h.buffer);
    held.pop_front();
}

// What the assembly delivered since the last call, checked; a whole frame is held until the next one comes (one of
// the three buffers), any other handed straight back.
void drain(gev::sim::PooledStream& stream, const gev::fuzz::SentPackets& sent, std::deque<Held>& held)
{
    for (gev::PayloadBuffer* b : stream.filled) {
        if (!b->complete) {
            stream.free.push_back(b);
            continue;
        }
        sent.check_whole(b->block_id, b->data_bytes_per_packet, b->trailer_packet_id, b->size,
            gev::promised_image_bytes(
                b->payload_type, b->pixel_format, b->size_x, b->size_y, b->padding_x, b->padding_y),
            static_cast<const uint8_t*>(b->buffer));
        if (!held.empty()) {
            let_go(stream, held);
        }
        const auto* bytes = static_cast<const uint8_t*>(b->buffer);
        held.push_back({ b, std::vector<uint8_t>(bytes, bytes + b->size) });
    }
    stream.filled.clear();
}

// The frame still held at the end of the input, checked and handed back.
void let_all_go(gev::sim::PooledStream& stream, const gev::fuzz::SentPackets& sent, std::deque<Held>& held)
{
    drain(stream, sent, held);
    while (!held.empty()) {
        let_go(stream, held);
    }
}

} // namespace

// Input: packet-size byte, then datagrams as [length high, length low, bytes...].
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // Capacities that do not divide evenly into packets.
    gev::sim::PooledStream stream(3, 4096 - 7 * (data[1] & 7u), false, data[1] & 2u);
    const unsigned packet_size = 36 + data[0] * 4u;
    gev::CAcquisition2 acquisition(packet_size, &stream, false);
    size_t at = 2;
    uint64_t now = gev::getTick();
    std::deque<std::vector<uint8_t>> datagrams;
    gev::fuzz::SentPackets sent;
    std::deque<Held> held;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>((size_t { data[at] } << 8) | data[at + 1], size - at - 2);
        // A copy of exactly `length` bytes, so reads past the datagram are caught.
        std::vector<char> datagram(data + at + 2, data + at + 2 + length);
        sent.record(data + at + 2, length);
        acquisition.OnRcv(datagram.data(), static_cast<int>(datagram.size()));
        drain(stream, sent, held);
        now += 25'000;
        acquisition.CheckOnce(now);
        drain(stream, sent, held);
        datagrams.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    let_all_go(stream, sent, held);
    gev::sim::PooledStream landed_stream(3, 4096 - 7 * (data[1] & 7u), false, data[1] & 2u);
    gev::CAcquisition2 landed(packet_size, &landed_stream, false);
    gev::CLandingSlots slots(8, packet_size + 2048);
    const unsigned available = 1 + ((data[1] >> 3) & 7u);
    while (!datagrams.empty()) {
        const int n = gev::sim::receive_scattered(slots.msgs(), slots.Aim(landed), datagrams, available);
        slots.Hand(landed, n);
        drain(landed_stream, sent, held);
    }
    let_all_go(landed_stream, sent, held);
    return 0;
}
