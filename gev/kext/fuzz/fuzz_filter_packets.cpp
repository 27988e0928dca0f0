// Fuzz target: arbitrary datagrams from a camera's address pair into the service's frame engine, with its
// timer (resend checks, overdue frames) and the client taking and queueing buffers in between. Every frame
// the client takes as whole is held to what was sent: each packet its trailer counts arrived, and each byte
// its leader promises is that packet's.
#include "engine.h"
#include "engine_session.h"
#include "gev/promised_bytes.h"
#include "sent_packets.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lyx/clock.h>
#include <vector>

using namespace gevfilter;

namespace {

namespace h = gev::header;

// A frame the client takes as whole, held to what was sent.
void check_whole(const _buf_* b, const gev::fuzz::SentPackets& sent)
{
    if (!hdr_get<uint32_t>(b, h::TrailerReceived) || hdr_get<uint32_t>(b, h::PacketsExpected) < 2) {
        __builtin_trap();
    }
    const uint32_t trailer_y = hdr_get<uint32_t>(b, h::TrailerSizeY);
    const uint64_t promised
        = gev::promised_image_bytes(hdr_get<uint16_t>(b, h::PayloadType), hdr_get<uint32_t>(b, h::PixelFormat),
            hdr_get<uint32_t>(b, h::SizeX), trailer_y != 0 ? trailer_y : hdr_get<uint32_t>(b, h::SizeY),
            hdr_get<uint16_t>(b, h::PaddingX), hdr_get<uint16_t>(b, h::PaddingY));
    sent.check_whole(hdr_get<uint64_t>(b, h::BlockId), b->pk_data_len, hdr_get<uint32_t>(b, h::PacketsExpected) - 1,
        b->capacity, promised, b->header + 512);
}

// A frame the client took as whole and still holds, with its header and bytes as it took them: nothing may
// write to them until it queues the buffer again.
struct Held {
    _buf_* buffer = nullptr;
    std::vector<uint8_t> bytes;

    void take(_buf_* b)
    {
        buffer = b;
        bytes.assign(b->header, b->header + 512 + b->capacity);
    }
    // Queues the buffer held again, which must be as it was taken.
    void let_go(_cam_* c)
    {
        if (buffer == nullptr) {
            return;
        }
        if (std::memcmp(buffer->header, bytes.data(), bytes.size()) != 0) {
            __builtin_trap(); // a frame changed while its client held it
        }
        cam_client_queue_buf(c, buffer->handle);
        buffer = nullptr;
    }
};

} // namespace

// Input: three setting bytes (packet size, payload size, buffers and resend), then records of
// [operation, length high, length low, bytes...]; operations 0-4 are datagrams, 5 the timer, 6 the client
// taking a filled buffer (a whole frame it holds until it takes the next) and queueing it again, 7 the end of a turn of
// the packet path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) {
        return 0;
    }
    fuzz::EngineSession session;
    if (!session.ready) {
        return 0;
    }
    lyx::ManualClock& clock = session.clock;
    gev::_grab_param_ p {};
    p.hostIp = inet_addr("127.0.0.1");
    p.camIp = inet_addr("10.0.0.2");
    p.hostPort = htons(50000);
    p.pksz = 36 + data[0] * 8u;
    // Payloads that do not divide evenly into packets, up to some dozen of them.
    p.sz = 1 + (uint64_t { data[1] } << 6) + data[1] % 7;
    p.blf = 0xFFFFFFFFu;
    p.rrs = data[2] & 0x40u ? 0 : 2;
    p.rrsi = 20;
    p.rrsmax = 5;
    p.rst = 1;
    p.rsti = 40;
    p.ovd = 200;
    p.cws = 1;
    _cam_* c = biz_dev_new();
    const int buffers = 1 + (data[2] & 3);
    for (int i = 0; i < buffers; ++i) {
        // Some buffers smaller than the payload the grab promises.
        const uint64_t capacity = data[2] & (0x4u << i) ? p.sz / 2 + 1 : p.sz;
        _zub_iobmd_* md = zub_iobmd_create(512 + capacity);
        cam_new_buf(
            c, 0x7000'0000'0000 + static_cast<uint64_t>(i) * 0x100000, zub_iobmd_address(md), 512 + capacity, md);
    }
    c->param = p;
    gev::fuzz::SentPackets sent;
    Held held;
    if (cam_start(c) == 0) {
        size_t at = 3;
        while (at + 3 <= size) {
            const uint8_t op = data[at] & 7u;
            const size_t length = std::min<size_t>((size_t { data[at + 1] } << 8) | data[at + 2], size - at - 3);
            if (op <= 4) {
                // A copy of exactly `length` bytes, so reads past the datagram are caught.
                std::vector<uint8_t> datagram(data + at + 3, data + at + 3 + length);
                sent.record(datagram.data(), datagram.size());
                _zub_udp_pack_ pack {};
                pack.tick = zub_get_tick();
                pack.host_ip = p.hostIp;
                pack.host_port = p.hostPort;
                pack.peer_ip = p.camIp;
                pack.peer_port = htons(40000);
                pack.interface = 3;
                pack.data = datagram.data();
                pack.length = static_cast<uint32_t>(datagram.size());
                biz_on_packet(&pack);
            } else if (op == 5) {
                clock.advance(std::chrono::milliseconds(5 * (1 + (data[at] >> 3))));
                biz_on_timer();
            } else if (op == 6) {
                if (_buf_* b = cam_read_within(c, 0)) {
                    held.let_go(c);
                    if (hdr_get<uint32_t>(b, h::Result) == kFrameOk) {
                        check_whole(b, sent);
                        held.take(b);
                    } else {
                        cam_client_queue_buf(c, b->handle);
                    }
                }
            } else {
                biz_on_turn_end();
            }
            at += 3 + (op <= 4 ? length : 0);
        }
        held.let_go(c);
        cam_stop(c);
    }
    biz_dev_release(c);
    return 0;
}
