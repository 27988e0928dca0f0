// A started engine on a hand-driven clock, cameras with shared buffers, and GVSP packets to feed them.
#pragma once

#include "engine.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <lyx/clock.h>
#include <lyx/unique_fd.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace gevfilter::test {

// The entries of /proc/self/fd: descriptors the process holds (and the one the count itself opens).
inline int open_descriptors()
{
    // The "." and ".." entries are counted too, and a failed opendir gives 0, so only the
    // difference between two counts means anything.
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd"); d != nullptr) {
        while (::readdir(d) != nullptr) {
            ++n;
        }
        ::closedir(d);
    }
    return n;
}

// SetUp empties this and g_log, so both hold what the engine sent and logged since the current
// test began.
inline std::vector<std::vector<uint8_t>> g_sent;
inline std::vector<std::string> g_log;
inline std::mutex g_log_mutex;

inline int capture_send(const _zub_udp_pack_* p)
{
    // The bytes are copied, so a test can inspect them after the sender's buffer has gone.
    g_sent.emplace_back(p->data, p->data + p->length);
    return 0;
}
inline void capture_log(const char* line)
{
    // The engine may log from a thread other than the test's, for example when a second thread
    // waits in cam_read.
    std::lock_guard guard(g_log_mutex);
    g_log.emplace_back(line);
}

inline bool logged(const std::string& text)
{
    // Matches any part of a line, and any line since SetUp: an earlier step of the same test can
    // satisfy a later check.
    std::lock_guard guard(g_log_mutex);
    for (const auto& l : g_log) {
        if (l.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The host port (host order) of param() and receive(); tests that hand over a real socket set its port.
inline uint16_t g_host_port = 50000;

// A UDP socket bound to a free port on every address: what a client hands over to prove a host port is its own.
inline lyx::UniqueFd bound_udp_socket(uint16_t* port = nullptr)
{
    lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    // The zeroed address and port mean every local address and a port the kernel picks;
    // getsockname then reads that port back.
    sockaddr_in self {};
    self.sin_family = AF_INET;
    socklen_t length = sizeof self;
    if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0
        || ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&self), &length) != 0) {
        return {};
    }
    // The port is handed out in network byte order, while g_host_port is in host order: convert
    // with ntohs before storing it there. On failure it is left untouched.
    if (port != nullptr) {
        *port = self.sin_port;
    }
    return fd;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sent.clear();
        g_log.clear();
        // The clock and hooks are in place before the engine starts, so its start already runs on
        // them.
        zub_set_clock(&clock);
        zub_set_send_hook(capture_send);
        zub_set_log_sink(capture_log);
        zub_set_print_level(6);
        ASSERT_EQ(biz_init_core(), 0);
    }
    void TearDown() override
    {
        // Cameras go while the engine still runs, and the hooks are taken back only after it has
        // stopped, so its last lines are still captured. A test that releases a camera itself must
        // also take it out of cams, or it is released twice here.
        for (_cam_* c : cams) {
            biz_dev_release(c);
        }
        biz_exit_core();
        zub_set_print_level(5);
        zub_set_log_sink(nullptr);
        zub_set_send_hook(nullptr);
        zub_set_clock(nullptr);
    }
    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    static _grab_param_ param(uint64_t sz, uint32_t pksz)
    {
        // Fields not set here stay zero, among them grabTimeout, with which cam_read returns at
        // once instead of waiting. The addresses and port must match those receive() puts on a
        // packet.
        _grab_param_ p {};
        p.hostIp = inet_addr("127.0.0.1");
        p.camIp = inet_addr("10.0.0.2");
        p.hostPort = htons(g_host_port);
        p.sz = sz;
        p.pksz = pksz;
        // No limit asked for: cam_start lowers it to what the buffers allow, for example 2 with
        // four buffers and 0 with one.
        p.blf = 0xFFFFFFFFu;
        p.rrs = 2;
        p.rrsi = 20;
        p.rrsmax = 5;
        p.rst = 1;
        p.rsti = 40;
        p.ovd = 3000;
        p.cws = 1;
        return p;
    }

    _cam_* camera(int buffers, uint64_t capacity)
    {
        _cam_* c = biz_dev_new();
        cams.push_back(c);
        for (int i = 0; i < buffers; ++i) {
            add_buffer(c, capacity);
        }
        return c;
    }
    static _buf_* add_buffer(_cam_* c, uint64_t capacity)
    {
        // The first 512 bytes are the frame header and the payload follows, so payload byte n is
        // at header[512 + n].
        _zub_iobmd_* md = zub_iobmd_create(512 + capacity);
        // The address is made up from the handle to differ per buffer: handle 1 gives
        // 0x700000100000, handle 2 gives 0x700000200000.
        return cam_new_buf(c, 0x7000'0000'0000 + c->next_handle * 0x100000, zub_iobmd_address(md), 512 + capacity, md);
    }

    // One GVSP datagram.
    static std::vector<uint8_t> gvsp(uint64_t bid, uint8_t format, uint32_t pid, std::vector<uint8_t> data,
        uint16_t status = 0, bool extended = false)
    {
        // The extended header takes 20 bytes instead of 8, and the top bit of byte 4 tells the two
        // apart.
        std::vector<uint8_t> p(extended ? 20 : 8, 0);
        p[0] = static_cast<uint8_t>(status >> 8);
        p[1] = static_cast<uint8_t>(status);
        p[4] = static_cast<uint8_t>(format | (extended ? 0x80 : 0));
        if (extended) {
            // Big-endian: i = 0 shifts by 56 and writes the highest byte first.
            for (int i = 0; i < 8; ++i) {
                p[8 + i] = static_cast<uint8_t>(bid >> (56 - 8 * i));
            }
            for (int i = 0; i < 4; ++i) {
                p[16 + i] = static_cast<uint8_t>(pid >> (24 - 8 * i));
            }
        } else {
            // The short header has room for 16 bits of block id and 24 of packet id; higher bits
            // are dropped, so block 65537 goes out as 1.
            p[2] = static_cast<uint8_t>(bid >> 8);
            p[3] = static_cast<uint8_t>(bid);
            p[5] = static_cast<uint8_t>(pid >> 16);
            p[6] = static_cast<uint8_t>(pid >> 8);
            p[7] = static_cast<uint8_t>(pid);
        }
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }
    static std::vector<uint8_t> leader(uint64_t bid, uint16_t payload_type = 1, bool extended = false)
    {
        std::vector<uint8_t> d(36, 0);
        d[2] = static_cast<uint8_t>(payload_type >> 8);
        d[3] = static_cast<uint8_t>(payload_type);
        // The lowest byte of a big-endian 32-bit field. The size stays 64 by 8 whatever payload
        // the test sends.
        d[19] = 64; // size x
        d[23] = 8; // size y
        return gvsp(bid, 1, 0, d, 0, extended);
    }
    static std::vector<uint8_t> payload(uint64_t bid, uint32_t pid, size_t bytes, bool extended = false)
    {
        std::vector<uint8_t> d(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            // The pattern depends on packet and offset, so misplaced data shows: packet 2 at
            // offset 500 holds 14 + 500 = 514, cut to 2.
            d[i] = static_cast<uint8_t>(pid * 7 + i);
        }
        return gvsp(bid, 3, pid, d, 0, extended);
    }
    static std::vector<uint8_t> trailer(uint64_t bid, uint32_t pid, bool extended = false)
    {
        // The caller gives the packet id, which is one past the last payload packet: 3 for a frame
        // of two.
        return gvsp(bid, 2, pid, std::vector<uint8_t>(8, 0), 0, extended);
    }

    // Hands a datagram from the camera to the engine, as the packet hook would (`tick`: its batch's clock reading).
    static int receive(const std::vector<uint8_t>& datagram, uint16_t peer_port = 40000, uint64_t tick = 0)
    {
        _zub_udp_pack_ pack {};
        pack.tick = tick;
        pack.host_ip = inet_addr("127.0.0.1");
        pack.host_port = htons(g_host_port);
        pack.peer_ip = inet_addr("10.0.0.2");
        pack.peer_port = htons(peer_port);
        pack.interface = 3;
        // Points into the caller's vector, so it is valid only during the call.
        pack.data = datagram.data();
        pack.length = static_cast<uint32_t>(datagram.size());
        return biz_on_packet(&pack);
    }

    // A whole frame of `packets` payload packets of `bytes` each, except those in `skip`.
    static void frame(uint64_t bid, uint32_t packets, size_t bytes, const std::vector<uint32_t>& skip = {})
    {
        receive(leader(bid));
        // Ids start at 1 because the leader is packet 0. Skipped ids leave a gap: three packets
        // without 2 go out as 0, 1, 3, 4.
        for (uint32_t id = 1; id <= packets; ++id) {
            if (std::find(skip.begin(), skip.end(), id) == skip.end()) {
                receive(payload(bid, id, bytes));
            }
        }
        receive(trailer(bid, packets + 1));
    }

    static _buf_* of_first(_cam_* c)
    {
        // The list links sit inside the buffers, so the member's offset is subtracted to reach the
        // buffer. The camera needs at least one: in an empty list next is the head itself.
        return reinterpret_cast<_buf_*>(reinterpret_cast<uint8_t*>(c->buffers.next) - offsetof(_buf_, all_link));
    }
    static uint32_t result(const _buf_* b) { return hdr_get<uint32_t>(b, gev::header::Result); }
    static uint64_t block(const _buf_* b) { return hdr_get<uint64_t>(b, gev::header::BlockId); }

    // The engine holds a pointer to this member, so TearDown must unset it before the fixture is
    // destroyed.
    lyx::ManualClock clock { lyx::Clock::time_point {} + std::chrono::seconds(1000) };
    std::vector<_cam_*> cams;
};

} // namespace gevfilter::test
