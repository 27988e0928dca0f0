// The service over its socket: the filter-driver client finds it, shares buffers, grabs, and its closing cleans up.
#include "engine_fixture.h"
#include "gev/discovery.h"
#include "gev/filter_drv.h"
#include "raw_client.h"
#include "server.h"
#include "user_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <lyx/iokit.h>
#include <malloc.h>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gevfilter::test {
namespace {

namespace fs = std::filesystem;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr double kQuickOpenMs = 100;
#else
constexpr double kQuickOpenMs = 500; // the sanitizers slow each thread's start and every call several times over
#endif

template <typename Pred> bool soon(Pred pred)
{
    // Waits for another thread's outcome, bounded so a fault fails instead of hanging.
    for (int i = 0; i < 5000 && !pred(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

class ServiceSocket : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        uint16_t port = 0;
        host_socket = bound_udp_socket(&port);
        ASSERT_TRUE(host_socket);
        g_host_port = ntohs(port);
        fs::create_directories(dir);
        lyx::iokit::set_service_socket_dir(dir.string());
        ServerOptions options;
        options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
        server = std::make_unique<FilterServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    void TearDown() override
    {
        server.reset();
        lyx::iokit::set_service_socket_dir("");
        fs::remove_all(dir);
        g_host_port = 50000;
        EngineTest::TearDown();
    }
    void configure(gev::CFilterDrv& drv) const
    {
        const _grab_param_ p = param(4000, 1036);
        drv.SetHostAddr(p.hostIp, p.hostPort);
        drv.SetStreamSocket(host_socket.get());
        drv.SetCamAddr(p.camIp, 0);
        drv.SetPacketSize(p.pksz);
        drv.SetGrabTimeout(5000);
    }

    // The service anew, open to the members of group 65534 (its folder to all); `server` is empty if it did not start.
    ServerOptions members_may_connect()
    {
        server.reset();
        fs::permissions(dir, fs::perms(0755));
        ServerOptions options;
        options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
        options.group = 65534;
        server = std::make_unique<FilterServer>(options);
        if (!server->start()) {
            server.reset();
        }
        return options;
    }

    // Root's opens and stream beside what members hold: nine opens one after another, each served and the typical
    // one quick (on a loaded host one may wait for a CPU: the median stays under 100 ms), the last with a stream of
    // frames through eight buffers that comes whole, each frame in order and byte for byte; `held` says whether the
    // members still hold.
    void expect_root_streams(
        const std::string& what, const std::function<bool()>& held = [] { return true; })
    {
        using Clock = std::chrono::steady_clock;
        std::vector<double> opens;
        std::optional<gev::CFilterDrv> opened;
        for (int i = 0; i < 9; ++i) {
            opened.reset();
            const auto t0 = Clock::now();
            opened.emplace();
            opens.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            ASSERT_TRUE(opened->IsOpen()) << what << ", open " << i;
            EXPECT_EQ(opened->GetVer(), 258) << what << ", open " << i;
        }
        std::sort(opens.begin(), opens.end());
        std::printf(
            "%s: root's opens median %.1f ms, longest %.1f ms\n", what.c_str(), opens[opens.size() / 2], opens.back());
        EXPECT_LT(opens[opens.size() / 2], kQuickOpenMs) << what;
        gev::CFilterDrv& root = *opened;
        std::vector<void*> buffers;
        for (int i = 0; i < 8; ++i) {
            buffers.push_back(root.NewBuf(4000));
            ASSERT_NE(buffers.back(), nullptr) << what;
        }
        configure(root);
        ASSERT_TRUE(root.StartGrab()) << what;
        // The camera keeps a few buffers' lead: a buffer given back reaches the service before root's next grab does.
        constexpr int kFrames = 200;
        std::atomic<int> grabbed { 0 };
        std::atomic<bool> stop { false };
        std::thread camera([&] {
            for (int i = 0; i < kFrames && !stop; ++i) {
                while (i > grabbed + 4 && !stop) {
                    std::this_thread::yield();
                }
                frame(static_cast<uint64_t>(i + 1), 4, 1000);
            }
        });
        std::vector<uint8_t> expected(4000);
        for (uint32_t id = 1; id <= 4; ++id) {
            const std::vector<uint8_t> packet = payload(1, id, 1000);
            std::copy(packet.begin() + 8, packet.end(), expected.begin() + (id - 1) * 1000);
        }
        int whole = 0, in_order = 0, intact = 0;
        for (int i = 0; i < kFrames; ++i) {
            auto* got = static_cast<uint8_t*>(root.Grab());
            if (got == nullptr) {
                break;
            }
            gev::IBufHeader* h = root.GetBufHeader(got);
            whole += h != nullptr && h->IsComplete() ? 1 : 0;
            in_order += h != nullptr && h->BlockId() == static_cast<uint64_t>(i + 1) ? 1 : 0;
            intact += std::memcmp(got, expected.data(), expected.size()) == 0 ? 1 : 0;
            root.QueueBuf(got);
            ++grabbed;
        }
        stop = true;
        camera.join();
        EXPECT_EQ(whole, kFrames) << what;
        EXPECT_EQ(in_order, kFrames) << what;
        EXPECT_EQ(intact, kFrames) << what;
        EXPECT_TRUE(held()) << what << ": the members let go before root's stream ended";
        EXPECT_TRUE(root.StopGrab()) << what;
        for (void* b : buffers) {
            EXPECT_TRUE(root.ReleaseBuf(b)) << what;
        }
    }

    fs::path dir = fs::temp_directory_path() / ("gevfilter_sock_" + std::to_string(::getpid()));
    std::unique_ptr<FilterServer> server;
    lyx::UniqueFd host_socket; // the client's stream socket, bound to the host port
};

TEST_F(ServiceSocket, TheClientGrabsFramesAssembledInSharedBuffers)
{
    struct stat st { };
    ASSERT_EQ(::stat(lyx::iokit::service_socket_path("LyxGevService").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    gev::CFilterDrv drv;
    ASSERT_TRUE(drv.IsOpen());
    EXPECT_EQ(drv.GetVer(), 258);
    auto* data = static_cast<uint8_t*>(drv.NewBuf(4000));
    auto* spare = static_cast<uint8_t*>(drv.NewBuf(4000));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(spare, nullptr);
    configure(drv);
    ASSERT_TRUE(drv.StartGrab());
    EXPECT_TRUE(drv.QueueBuf(data) == false); // already blank

    std::thread camera([] {
        receive(leader(7));
        for (uint32_t id = 1; id <= 4; ++id) {
            receive(payload(7, id, 1000));
        }
        receive(trailer(7, 5));
    });
    auto* got = static_cast<uint8_t*>(drv.Grab());
    camera.join();
    ASSERT_EQ(got, data);
    gev::IBufHeader* h = drv.GetBufHeader(got);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsComplete());
    EXPECT_EQ(h->BlockId(), 7u);
    EXPECT_EQ(h->SizeX(), 64u);
    EXPECT_EQ(got[1000], static_cast<uint8_t>(2 * 7)); // packet 2's first byte, written by the engine
    EXPECT_TRUE(drv.QueueBuf(got));

    drv.SetGrabTimeout(0);
    EXPECT_EQ(drv.Grab(), nullptr);
    // A stop from another thread ends a waiting grab.
    drv.SetGrabTimeout(60000);
    void* waited = data;
    std::thread grabber([&] { waited = drv.Grab(); });
    EXPECT_TRUE(soon([&] { return server->waiting_grabs() == 1; }));
    EXPECT_EQ(drv.GetVer(), 258); // a waiting grab does not hold up the connection's other calls
    EXPECT_TRUE(drv.StopGrab());
    grabber.join();
    EXPECT_EQ(waited, nullptr);
    EXPECT_TRUE(drv.ReleaseBuf(spare));
}

TEST_F(ServiceSocket, AGrabbedBufferGoesBackWithoutAWaitAndOnlyOnce)
{
    gev::CFilterDrv drv;
    auto* data = static_cast<uint8_t*>(drv.NewBuf(4000));
    ASSERT_NE(data, nullptr);
    configure(drv);
    ASSERT_TRUE(drv.StartGrab());
    for (uint16_t block = 7; block <= 9; ++block) {
        std::thread camera([block] { frame(block, 4, 1000); });
        // The one buffer holds each frame: its return before reached the service in time.
        ASSERT_EQ(drv.Grab(), data);
        camera.join();
        EXPECT_EQ(drv.GetBufHeader(data)->BlockId(), block);
        EXPECT_TRUE(drv.GetBufHeader(data)->IsComplete());
        EXPECT_EQ(data[1000], static_cast<uint8_t>(2 * 7)); // packet 2's first byte
        EXPECT_TRUE(drv.QueueBuf(data));
        EXPECT_FALSE(drv.QueueBuf(data)); // the second return waits for the service, which refuses it
    }
    EXPECT_TRUE(drv.StopGrab());
}

TEST_F(ServiceSocket, AWaitingGrabTakesTheNextFrameAndKeepsItsTimeOutAcrossOtherCalls)
{
    using Clock = std::chrono::steady_clock;
    gev::CFilterDrv drv;
    auto* data = static_cast<uint8_t*>(drv.NewBuf(4000));
    ASSERT_NE(data, nullptr);
    configure(drv);
    ASSERT_TRUE(drv.StartGrab());

    // A frame that comes while the grab waits answers it.
    drv.SetGrabTimeout(20000);
    void* got = nullptr;
    std::thread grabber([&] { got = drv.Grab(); });
    ASSERT_TRUE(soon([&] { return server->waiting_grabs() == 1; }));
    const auto sent = Clock::now();
    frame(7, 4, 1000);
    grabber.join();
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(5)); // woken by the frame, not by the time-out
    ASSERT_EQ(got, data);
    EXPECT_TRUE(drv.GetBufHeader(data)->IsComplete());
    EXPECT_EQ(data[1000], static_cast<uint8_t>(2 * 7));
    EXPECT_TRUE(drv.QueueBuf(data));

    // Calls made while a grab waits are answered at once, and the grab still ends at its own time-out.
    constexpr auto kTimeout = std::chrono::milliseconds(1000);
    drv.SetGrabTimeout(static_cast<uint32_t>(kTimeout.count()));
    Clock::duration waited {};
    got = data;
    grabber = std::thread([&] {
        const auto t0 = Clock::now();
        got = drv.Grab();
        waited = Clock::now() - t0;
    });
    ASSERT_TRUE(soon([&] { return server->waiting_grabs() == 1; }));
    std::this_thread::sleep_for(kTimeout / 2);
    const auto asked = Clock::now();
    EXPECT_EQ(drv.GetVer(), 258);
    EXPECT_LT(Clock::now() - asked, kTimeout / 4);
    grabber.join();
    EXPECT_EQ(got, nullptr);
    EXPECT_GE(waited, kTimeout - std::chrono::milliseconds(10));
    EXPECT_LT(waited, kTimeout * 3 / 2); // not a fresh time-out from the call that came between
    EXPECT_TRUE(drv.StopGrab());
}

TEST_F(ServiceSocket, PostedCallsAreAnsweredOnlyWhenRefused)
{
    namespace io = lyx::iokit;
    const io::io_service_t s
        = io::IOServiceGetMatchingService(io::kIOMainPortDefault, io::IOServiceMatching("LyxGevService"));
    ASSERT_NE(s, io::IO_OBJECT_NULL);
    io::io_connect_t c = 0;
    ASSERT_EQ(io::IOServiceOpen(s, io::mach_task_self(), 0, &c), io::kIOReturnSuccess);
    io::IOObjectRelease(s);
    const uint32_t ms = 250;
    EXPECT_EQ(io::IOConnectPostStructMethod(c, kSetGrabTimeout, &ms, sizeof ms), io::kIOReturnSuccess);
    EXPECT_EQ(io::IOConnectPostStructMethod(c, kGrab, nullptr, 0), io::kIOReturnSuccess); // needs its answer
    const uint64_t unknown = 77;
    EXPECT_EQ(io::IOConnectPostStructMethod(c, kQueueBuf, &unknown, sizeof unknown), io::kIOReturnSuccess);
    uint32_t got = 0;
    size_t size = sizeof got;
    EXPECT_EQ(io::IOConnectCallStructMethod(c, kGetGrabTimeout, nullptr, 0, &got, &size), io::kIOReturnSuccess);
    EXPECT_EQ(got, ms); // the post before the call was taken
    EXPECT_EQ(io::IOConnectPostRefusals(c), 2u);
    EXPECT_EQ(io::IOServiceClose(c), io::kIOReturnSuccess);
}

// A client that connects, asks and closes at once may be gone before the service has listed its connection: what it
// took comes back all the same, without waiting for another connection to end.
TEST_F(ServiceSocket, AConnectionGoneBeforeItIsListedIsTakenDown)
{
    const std::string path = lyx::iokit::service_socket_path("LyxGevService");
    const auto gone = [&] { return server->descriptor_budget().used() == 0 && server->bytes_held() == 0; };
    int lingered = 0;
    for (int i = 0; i < 2000; ++i) {
        {
            // Nothing asked or one allocation begun: the quicker the client, the likelier it is gone first.
            lyx::UniqueFd c = raw::connect_service(path.c_str());
            ASSERT_TRUE(c);
            if (i % 2 == 1) {
                const gev::ShmRequest allocate { gev::kShmAllocate, 4608 };
                const raw::wire::Request r { 1, raw::wire::kCall, kShmStart, sizeof allocate, 0, 0, 0 };
                raw::wire::send_message(c.get(), &r, sizeof r, &allocate, sizeof allocate);
            }
        }
        // Quick as a rule; a loaded host may hold the service's threads back for seconds. (A connection not taken
        // yet counts as gone: it is seen in a later round.)
        bool cleared = gone();
        for (int ms = 0; ms < 10000 && !cleared; ++ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cleared = gone();
        }
        if (!cleared) {
            // Taken down with the next connection's end, so that each round starts clean.
            ++lingered;
            lyx::UniqueFd next = raw::connect_service(path.c_str());
            raw::ask(next.get(), raw::wire::kCall, kGetVer, nullptr, 0, 2);
            next.reset();
            ASSERT_TRUE(soon(gone));
        }
    }
    EXPECT_EQ(lingered, 0) << "of 2000 connections, these kept what they took until another ended";
}

// A client pipelines its calls: grabs wait on the service's grab thread while the calls behind them change the
// time-out, stop, release the buffers, allocate anew and start again, with frames arriving all the while. Every call
// is answered, in the order its kind allows, and the service neither races nor touches a released buffer.
TEST_F(ServiceSocket, CallsBehindWaitingGrabsRunBesideThem)
{
    const std::string path = lyx::iokit::service_socket_path("LyxGevService");
    lyx::UniqueFd c = raw::connect_service(path.c_str());
    ASSERT_TRUE(c);
    std::atomic<int> replies { 0 };
    std::atomic<bool> done { false };
    std::thread reader([&] {
        std::vector<uint8_t> m(raw::wire::kMaxMessage);
        while (raw::wire::receive_message(c.get(), m.data(), m.size()) > 0) {
            ++replies;
        }
    });
    std::thread camera([&] {
        for (uint64_t bid = 1; !done; bid = bid % 60000 + 1) {
            frame(bid, 4, 1000);
            std::this_thread::yield();
        }
    });
    const auto send
        = [&](uint32_t op, uint32_t selector, const void* in, uint32_t size, uint32_t capacity = 0, int fd = -1) {
              const raw::wire::Request r { 1, op, selector, size, capacity, 0, 0 };
              return raw::wire::send_message(c.get(), &r, sizeof r, in, size, fd);
          };
    const auto shm = [&](uint32_t selector, uint64_t type, uint64_t value) {
        const gev::ShmRequest r { type, value };
        return send(raw::wire::kCall, selector, &r, sizeof r);
    };
    _grab_param_ p = param(4000, 1036);
    p.grabTimeout = 3;
    p.refreshPayload = 0;
    int sent = 0;
    uint64_t handle = 1;
    for (int round = 0; round < 200; ++round) {
        // Two buffers, allocated without waiting: the service takes the address as given.
        for (int b = 0; b < 2; ++b) {
            shm(kShmStart, gev::kShmAllocate, 512 + 4000);
            send(raw::wire::kMap, 0, nullptr, 0);
            shm(kShmEnd, gev::kShmAllocate, 0x7F00'0000'0000 + (handle + b) * 0x10000);
        }
        send(raw::wire::kCall, kStartGrab, &p, sizeof p, 0, host_socket.get());
        sent += 7;
        for (int g = 0; g < 4; ++g) {
            send(raw::wire::kCall, kGrab, nullptr, 0, 8);
            const uint32_t ms = 1 + static_cast<uint32_t>(g);
            send(raw::wire::kCall, kSetGrabTimeout, &ms, sizeof ms);
            const uint64_t back = handle + static_cast<uint64_t>(g % 2);
            send(raw::wire::kCall, kQueueBuf, &back, sizeof back);
            sent += 3;
        }
        send(raw::wire::kCall, kGrab, nullptr, 0, 8);
        send(raw::wire::kCall, kStopGrab, nullptr, 0);
        sent += 2;
        for (int b = 0; b < 2; ++b) {
            const uint64_t h = handle + static_cast<uint64_t>(b);
            shm(kShmStart, gev::kShmRelease, h | (uint64_t { 0xD } << 60));
            send(raw::wire::kMap, 0, nullptr, 0);
            shm(kShmEnd, gev::kShmRelease, h);
            sent += 3;
        }
        handle += 2;
        // A few rounds' calls in flight at most, so the socket never fills.
        while (sent - replies > 60) {
            std::this_thread::yield();
        }
    }
    EXPECT_TRUE(soon([&] { return replies == sent; })) << replies << " of " << sent;
    done = true;
    camera.join();
    ::shutdown(c.get(), SHUT_RDWR);
    reader.join();
    c.reset();
    EXPECT_TRUE(soon([&] { return server->connections() == 0 && server->bytes_held() == 0; }));
}

TEST_F(ServiceSocket, ClosingTheConnectionReleasesContextGrabAndBuffers)
{
    {
        gev::CFilterDrv drv;
        ASSERT_TRUE(drv.IsOpen());
        ASSERT_NE(drv.NewBuf(4000), nullptr);
        configure(drv);
        ASSERT_TRUE(drv.StartGrab());
        EXPECT_TRUE(soon([&] { return server->connections() == 1; }));
    }
    EXPECT_TRUE(soon([&] { return server->connections() == 0; }));
    EXPECT_TRUE(soon([] { return logged("stop grab"); }));
    EXPECT_TRUE(soon([] { return logged("del buf"); }));
    EXPECT_TRUE(soon([] { return logged("delete camera."); }));
    EXPECT_EQ(receive(leader(1)), 0); // nobody grabs any more
}

// Both refusals reach the producer with their own message; the first client keeps its grab.
TEST_F(ServiceSocket, AGrabForAPortNotProvenOrHeldByAnotherClientIsRefusedWithAMessage)
{
    gev::CFilterDrv first, second;
    for (gev::CFilterDrv* drv : { &first, &second }) {
        ASSERT_NE(drv->NewBuf(4000), nullptr);
        configure(*drv);
    }
    ASSERT_TRUE(first.StartGrab());
    second.SetStreamSocket(-1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.StartGrab());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "start grab error: the host port is not bound by this client!\n");
    second.SetStreamSocket(host_socket.get()); // the same socket, as a child process would inherit it
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.StartGrab());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "start grab error: another client receives this host port!\n");
    EXPECT_TRUE(first.StopGrab());
    EXPECT_TRUE(second.StartGrab());
}

TEST_F(ServiceSocket, ConnectionsBeyondTheBoundAreRefused)
{
    server.reset();
    ServerOptions options;
    options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
    options.max_connections = 1;
    server = std::make_unique<FilterServer>(options);
    ASSERT_TRUE(server->start());
    gev::CFilterDrv first;
    ASSERT_TRUE(first.IsOpen());
    EXPECT_TRUE(soon([&] { return server->connections() == 1; }));
    gev::CFilterDrv second; // connects, then the service closes it unanswered
    EXPECT_EQ(second.GetVer(), 0);
    EXPECT_EQ(server->refused(), 1);
    EXPECT_EQ(first.GetVer(), 258);
}

// Descriptors a request carries beyond the one it may use are closed, however many and in however many records,
// whatever the request: answered, refused, too short to be one, or a start-grab that keeps one.
TEST_F(ServiceSocket, EveryPassedDescriptorIsUsedOrClosed)
{
    const std::string path = lyx::iokit::service_socket_path("LyxGevService");
    const int at_first = open_descriptors();
    lyx::UniqueFd c = raw::connect_service(path.c_str());
    ASSERT_TRUE(c);
    ASSERT_TRUE(soon([&] { return server->connections() == 1; }));
    const auto answered = [&](uint32_t tag) {
        std::vector<uint8_t> m(raw::wire::kMaxMessage);
        const ssize_t n = raw::wire::receive_message(c.get(), m.data(), m.size());
        raw::wire::Reply r {};
        std::memcpy(&r, m.data(), std::min(sizeof r, static_cast<size_t>(std::max<ssize_t>(n, 0))));
        return n >= static_cast<ssize_t>(sizeof r) && r.tag == tag ? r.result : -1;
    };
    const _grab_param_ start = [] {
        _grab_param_ p = param(4000, 1036);
        p.grabTimeout = 100;
        return p;
    }();
    const struct {
        size_t records, per_record;
    } counts[] = { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 16 }, { 1, raw::wire::kMaxPassedDescriptors }, { 2, 1 }, { 2, 2 },
        { 3, 3 }, { 8, 31 } };
    std::vector<raw::Buffer> buffers;
    for (const auto& k : counts) {
        const std::string what = std::to_string(k.records) + " x " + std::to_string(k.per_record);
        buffers.emplace_back();
        ASSERT_TRUE(raw::allocate(c.get(), 4000, buffers.back())) << what; // a grab's buffer serves one grab
        const int before = open_descriptors();
        const raw::wire::Request version { 1, raw::wire::kCall, kGetVer, 0, 2, 0, 0 };
        ASSERT_TRUE(
            raw::send_with_descriptors(c.get(), &version, sizeof version, host_socket.get(), k.records, k.per_record))
            << what;
        EXPECT_EQ(answered(1), 0) << what;
        const raw::wire::Request refused { 2, raw::wire::kCall, kQueueBuf, 0, 0, 0, 0 };
        raw::send_with_descriptors(c.get(), &refused, sizeof refused, host_socket.get(), k.records, k.per_record);
        EXPECT_NE(answered(2), 0) << what;
        const uint8_t stub[3] = { 1, 2, 3 };
        raw::send_with_descriptors(c.get(), stub, sizeof stub, host_socket.get(), k.records, k.per_record);
        // A start-grab keeps the first (the stream socket) until its stop.
        struct {
            raw::wire::Request head;
            _grab_param_ body;
        } grab { { 3, raw::wire::kCall, kStartGrab, sizeof start, 0, 0, 0 }, start };
        raw::send_with_descriptors(c.get(), &grab, sizeof grab, host_socket.get(), k.records, k.per_record);
        EXPECT_EQ(answered(3), 0) << what;
        EXPECT_EQ(open_descriptors(), before + 1) << what;
        EXPECT_EQ(raw::ask(c.get(), raw::wire::kCall, kStopGrab, nullptr, 0).result, 0) << what;
        EXPECT_EQ(open_descriptors(), before) << what;
    }
    c.reset();
    buffers.clear();
    EXPECT_TRUE(soon([&] { return server->connections() == 0; }));
    // The ended connection's own descriptors and its buffers' memory files go once the service has reaped it.
    EXPECT_TRUE(soon([&] { return open_descriptors() == at_first; })) << open_descriptors() << " " << at_first;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool kMallocCounts = true; // the sanitizers' allocators keep their own books
#else
constexpr bool kMallocCounts = false;
#endif
#if !defined(__SANITIZE_THREAD__)
constexpr bool kForkedChildMayStartThreads = true;
#else
constexpr bool kForkedChildMayStartThreads = false; // the thread checker ends such a child
#endif

// A client that sends grab after grab without waiting for answers finds the calls beyond the bound refused with a
// line in the log, and whatever its connection held is given back when it leaves.
TEST_F(ServiceSocket, WaitingGrabsAreBoundedAndAConnectionsMemoryGoesWithIt)
{
    const std::string path = lyx::iokit::service_socket_path("LyxGevService");
    const size_t heap_before = ::mallinfo2().uordblks;
    constexpr int kCalls = 3000;
    std::atomic<int> busy { 0 }, answers { 0 };
    {
        lyx::UniqueFd c = raw::connect_service(path.c_str());
        ASSERT_TRUE(c);
        raw::Buffer b;
        ASSERT_TRUE(raw::allocate(c.get(), 4000, b));
        _grab_param_ p = param(4000, 1036);
        p.grabTimeout = 0xFFFFFFFFu; // 49 days
        ASSERT_EQ(raw::ask(c.get(), raw::wire::kCall, kStartGrab, &p, sizeof p, 0, host_socket.get()).result, 0);
        std::thread reader([&] {
            std::vector<uint8_t> m(raw::wire::kMaxMessage);
            for (;;) {
                pollfd quiet { c.get(), POLLIN, 0 };
                if (::poll(&quiet, 1, 500) != 1) {
                    return; // every refusal is in
                }
                const ssize_t n = raw::wire::receive_message(c.get(), m.data(), m.size());
                if (n < static_cast<ssize_t>(sizeof(raw::wire::Reply))) {
                    return;
                }
                raw::wire::Reply r {};
                std::memcpy(&r, m.data(), sizeof r);
                ++answers;
                busy += r.result == raw::io::kIOReturnBusy ? 1 : 0;
            }
        });
        const std::vector<uint8_t> input(4000, 0xAB);
        for (int i = 0; i < kCalls; ++i) {
            const raw::wire::Request grab { 100, raw::wire::kCall, kGrab, 4000, 8, 0, 0 };
            ASSERT_TRUE(raw::wire::send_message(c.get(), &grab, sizeof grab, input.data(), input.size()));
        }
        reader.join();
        // One grab waits on the reader or the grab thread, the bound waits behind it; every other one is refused.
        EXPECT_GE(busy, kCalls - static_cast<int>(kMaxPendingGrabs) - 2);
        EXPECT_EQ(server->refused_calls(), busy.load());
        EXPECT_TRUE(logged("grab refused"));
        EXPECT_TRUE(soon([&] { return server->bytes_held() != 0; }));
    }
    EXPECT_TRUE(soon([&] { return server->connections() == 0 && server->bytes_held() == 0; }));
    EXPECT_TRUE(soon([] { return logged("delete camera."); }));
    int refusal_lines = 0;
    {
        std::lock_guard guard(g_log_mutex);
        for (const auto& l : g_log) {
            refusal_lines += l.find("grab refused") != std::string::npos ? 1 : 0;
        }
    }
    EXPECT_LE(refusal_lines, static_cast<int>(kLogLinesPerSecond)); // the clock stands still in this test
    EXPECT_TRUE(logged("log lines left out"));
    if (kMallocCounts) {
        const size_t heap_after = ::mallinfo2().uordblks;
        EXPECT_LT(heap_after, heap_before + (1u << 20)) << heap_before << " -> " << heap_after;
    }
}

// A listening Unix socket at `path` that is no service of ours.
lyx::UniqueFd foreign_listener(const std::string& path)
{
    lyx::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd.get(), 4) != 0) {
        return {};
    }
    return fd;
}

// One service at a time: a second start while one runs (it holds the lock), or while another program answers at the
// socket, leaves it and its socket alone; a service at its end removes the socket only while it is still its own.
TEST_F(ServiceSocket, ASecondServiceLeavesTheRunningOneAndItsSocketAlone)
{
    const std::string path = lyx::iokit::service_socket_path("LyxGevService");
    struct stat before {
    }, after {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ServerOptions options;
    options.socket_path = path;
    for (int attempt = 0; attempt < 2; ++attempt) {
        FilterServer second(options);
        std::string error;
        EXPECT_FALSE(second.start(&error));
        EXPECT_NE(error.find("another service runs"), std::string::npos) << error;
    }
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    gev::CFilterDrv drv;
    EXPECT_EQ(drv.GetVer(), 258); // the first still serves

    // Its socket was replaced by someone else's: the ending service leaves that one.
    ASSERT_EQ(::rename(path.c_str(), (path + ".old").c_str()), 0);
    lyx::UniqueFd other = foreign_listener(path);
    ASSERT_TRUE(other);
    server.reset();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".old")); // not its to tidy either: it is no longer at its path
    // A program that answers there without the lock is left alone as well.
    FilterServer third(options);
    std::string error;
    EXPECT_FALSE(third.start(&error));
    EXPECT_NE(error.find("another service answers"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(path));
    other.reset();
    // Only a socket nobody answers at is replaced.
    FilterServer fourth(options);
    EXPECT_TRUE(fourth.start(&error)) << error;
    gev::CFilterDrv again;
    EXPECT_EQ(again.GetVer(), 258);
    fourth.stop();
    EXPECT_FALSE(fs::exists(path));
}

// True once every other thread of this process has been asleep at two looks 10 ms apart, within 5 s: a child forked
// while another thread is inside the allocator inherits its lock held, and under AddressSanitizer, whose allocator
// takes no part in fork, the child's first allocation of that size then waits forever.
bool others_asleep()
{
    const auto all_asleep = [] {
        const std::string self = std::to_string(::gettid());
        DIR* tasks = ::opendir("/proc/self/task");
        if (tasks == nullptr) {
            return false;
        }
        bool asleep = true;
        while (const dirent* e = ::readdir(tasks)) {
            if (e->d_name[0] == '.' || self == e->d_name) {
                continue;
            }
            std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            // The state follows the name, which is in parentheses and may hold any character.
            const size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'S') {
                asleep = false;
            }
        }
        ::closedir(tasks);
        return asleep;
    };
    for (int look = 0; look < 500; ++look) {
        if (all_asleep()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (all_asleep()) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Member processes of the service's group, each as a user of its own, that hold what they were told to until the
// test lets them go. `work` runs in each with its index, one member after the other, and returns what it took (or
// -1). All of them are forked before the first works, while the service's threads wait for work: forked later, a
// member could find a lock of the allocator held by a service thread busy with an earlier member.
class Members {
public:
    Members(int users, const std::function<int(int)>& work, uid_t first_uid = 60000)
    {
        EXPECT_TRUE(others_asleep()) << "a thread of the test process stayed busy";
        struct Child {
            pid_t pid;
            int go, ready, done; // the test's ends
        };
        std::vector<Child> children;
        for (int i = 0; i < users; ++i) {
            int go[2], ready[2], done[2];
            if (::pipe(go) != 0 || ::pipe(ready) != 0 || ::pipe(done) != 0) {
                break;
            }
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                ::close(ready[0]);
                ::close(done[1]);
                for (const Child& other : children) { // the others' ends are theirs to close
                    ::close(other.go);
                    ::close(other.ready);
                    ::close(other.done);
                }
                int taken = -1;
                char c;
                if (::read(go[0], &c, 1) == 1 && ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0
                    && ::setuid(first_uid + static_cast<uid_t>(i)) == 0) {
                    taken = work(i);
                }
                [[maybe_unused]] const auto w = ::write(ready[1], &taken, sizeof taken);
                [[maybe_unused]] const auto r = ::read(done[0], &c, 1); // until the test ends it
                std::_Exit(0);
            }
            ::close(go[0]);
            ::close(ready[1]);
            ::close(done[0]);
            if (pid < 0) {
                ::close(go[1]);
                ::close(ready[0]);
                ::close(done[1]);
                break;
            }
            children.push_back({ pid, go[1], ready[0], done[1] });
        }
        for (const Child& child : children) {
            int taken = -1;
            if (::write(child.go, "g", 1) != 1 || ::read(child.ready, &taken, sizeof taken) != sizeof taken) {
                taken = -1;
            }
            ::close(child.go);
            ::close(child.ready);
            children_.push_back({ child.pid, child.done });
            taken_.push_back(taken);
        }
        taken_.resize(static_cast<size_t>(std::max(users, 0)), -1);
    }
    ~Members()
    {
        for (const auto& [pid, done] : children_) {
            ::close(done);
            ::waitpid(pid, nullptr, 0);
        }
    }
    const std::vector<int>& taken() const { return taken_; }

private:
    std::vector<std::pair<pid_t, int>> children_;
    std::vector<int> taken_;
};

// Four member users with sixteen connections each take every connection members may have; root's connections count
// apart from theirs.
TEST_F(ServiceSocket, MembersTogetherCannotTakeRootsConnections)
{
    const ServerOptions options = members_may_connect();
    ASSERT_TRUE(server);
    std::vector<lyx::UniqueFd> held;
    Members members(4, [&](int) {
        int n = 0;
        for (int i = 0; i < 17; ++i) { // one more than a user may have
            lyx::UniqueFd c = raw::connect_service(options.socket_path.c_str());
            n += c && raw::ask(c.get(), raw::wire::kCall, kGetVer, nullptr, 0, 2).result == 0 ? 1 : 0;
            held.push_back(std::move(c));
        }
        return n;
    });
    EXPECT_EQ(members.taken(), (std::vector<int> { 16, 16, 16, 16 }));
    EXPECT_TRUE(soon([&] { return server->connections() == 64; }));
    // Root's connections count beside the members' 64, which stay throughout (each keeps its descriptors).
    const auto members_hold = [&] {
        uint64_t n = 0;
        for (uid_t user = 60000; user < 60004; ++user) {
            n += server->descriptor_budget().used_by(user);
        }
        return n;
    };
    EXPECT_EQ(members_hold(), 64 * kConnectionDescriptors);
    expect_root_streams("4 x 16 members", [&] { return members_hold() == 64 * kConnectionDescriptors; });
    // A fifth member finds the members' 64 taken: the refusal is seen at its open, so its producer takes the socket
    // path at once instead of failing at its first buffer.
    const int opened = Members(
        1,
        [&](int) {
            gev::CFilterDrv late;
            return late.IsOpen() ? 1 : 0;
        },
        60010)
                           .taken()[0];
    EXPECT_EQ(opened, 0);
}

// A member's connects beyond its rate are closed at once; root's are not counted.
TEST_F(ServiceSocket, AMembersConnectsAreRateLimited)
{
    lyx::ManualClock clock;
    server.reset();
    fs::permissions(dir, fs::perms(0755));
    ServerOptions options;
    options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
    options.group = 65534;
    options.connects_per_second = 10;
    options.clock = &clock;
    server = std::make_unique<FilterServer>(options);
    ASSERT_TRUE(server->start());
    const auto answered = [&](int connects) {
        int n = 0;
        for (int i = 0; i < connects; ++i) {
            lyx::UniqueFd c = raw::connect_service(options.socket_path.c_str());
            n += c && raw::ask(c.get(), raw::wire::kCall, kGetVer, nullptr, 0, 2).result == 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(Members(1, [&](int) { return answered(50); }).taken()[0], 20); // the first burst: two seconds' worth
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(Members(1, [&](int) { return answered(50); }).taken()[0], 10);
    EXPECT_EQ(Members(
                  1, [&](int) { return answered(5); }, 60001)
                  .taken()[0],
        5); // another user has its own
    EXPECT_EQ(answered(50), 50);
}

// Four members' 64 threads connect and close as fast as they can; their connects beyond the rate are closed before
// they cost a thread. Root's open stays quick and its stream whole while the flood runs, in every window of it.
TEST_F(ServiceSocket, RootOpensAndStreamsThroughAMembersConnectFlood)
{
    if (!kForkedChildMayStartThreads) {
        GTEST_SKIP() << "the thread checker cannot run the members' threads in their forked processes";
    }
    const ServerOptions options = members_may_connect();
    ASSERT_TRUE(server);
    // The members' connect attempts, counted where the test sees them.
    auto* attempts = static_cast<std::atomic<uint64_t>*>(
        ::mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(attempts, MAP_FAILED);
    new (attempts) std::atomic<uint64_t> { 0 };
    constexpr int kUsers = 4, kThreads = 16;
    const int refused_before = server->refused();
    Members flood(kUsers, [&](int) {
        // The flood's own work is its processes' CPU: on a busy host it must not take the service's and root's time,
        // so that what is measured is what the service does with the connects. Idle CPUs it takes all the same.
        ::setpriority(PRIO_PROCESS, 0, 19);
        for (int t = 0; t < kThreads; ++t) {
            // They run until the member process ends with the test's word. On a full queue a thread tries again a
            // millisecond later, instead of waiting in the kernel's line for a place: every attempt counts.
            std::thread([&] {
                for (;;) {
                    lyx::UniqueFd c = raw::connect_service(options.socket_path.c_str(), SOCK_NONBLOCK);
                    ++*attempts;
                    if (!c) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
            }).detach();
        }
        return soon([&] { return *attempts >= kUsers * kThreads * 2; }) ? 1 : 0;
    });
    ASSERT_EQ(flood.taken(), std::vector<int>(kUsers, 1));
    // Sampled from before root's first open to after its stream, which is cut into ten windows afterwards: each saw
    // attempts of the members.
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, uint64_t>> samples;
    std::atomic<bool> sampling { true }, sampled { false };
    std::thread sampler([&] {
        while (sampling) {
            samples.emplace_back(Clock::now(), attempts->load());
            sampled = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        samples.emplace_back(Clock::now(), attempts->load());
    });
    EXPECT_TRUE(soon([&] { return sampled.load(); }));
    const uint64_t before = *attempts;
    expect_root_streams("a flood of 64 member threads");
    const uint64_t during = *attempts - before;
    sampling = false;
    sampler.join();
    // Ten windows, each at least 50 ms: on a busy host a niced thread may wait that long for a CPU.
    const auto span = samples.back().first - samples.front().first;
    const int kWindows = static_cast<int>(std::clamp<int64_t>(span / std::chrono::milliseconds(50), 1, 10));
    int quiet = 0;
    size_t at = 0;
    for (int w = 0; w < kWindows; ++w) {
        const auto end = samples.front().first + span * (w + 1) / kWindows;
        const uint64_t at_start = samples[at].second;
        while (at + 1 < samples.size() && samples[at + 1].first <= end) {
            ++at;
        }
        quiet += samples[at].second == at_start ? 1 : 0;
    }
    std::printf("%llu member connects tried (%d refused in all) in %.0f ms, %d of %d windows without one\n",
        static_cast<unsigned long long>(during), server->refused() - refused_before,
        std::chrono::duration<double, std::milli>(span).count(), quiet, kWindows);
    EXPECT_EQ(quiet, 0) << "the flood paused while root was served";
    EXPECT_GT(server->refused(), refused_before); // the members' connects beyond their rate
    ::munmap(attempts, sizeof(std::atomic<uint64_t>));
}

// Resident anonymous memory of this process, in bytes.
uint64_t anonymous_memory()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kb = 0;
    while (status >> key) {
        if (key == "RssAnon:" && status >> kb) {
            return kb << 10;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Opens `count` connections and allocates small buffers on them until the service refuses, all connections at once
// (a buffer's allocation is three round trips: one after another, a hoard at a raised limit would take long), keeping
// the mappings but not their memory files; the number of buffers.
int hoard(const std::string& socket, std::vector<lyx::UniqueFd>& connections, std::vector<raw::Buffer>& buffers,
    int count = 16)
{
    std::vector<lyx::UniqueFd> opened(static_cast<size_t>(count));
    std::vector<std::vector<raw::Buffer>> taken(static_cast<size_t>(count));
    const auto fill = [&](size_t i) {
        opened[i] = raw::connect_service(socket.c_str());
        for (int n = 0; opened[i] && n < 1024; ++n) {
            raw::Buffer b;
            if (!raw::allocate(opened[i].get(), 4608, b)) {
                break;
            }
            b.memory.reset();
            taken[i].push_back(std::move(b));
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < opened.size(); ++i) {
        if (kForkedChildMayStartThreads) {
            threads.emplace_back(fill, i);
        } else {
            fill(i);
        }
    }
    for (auto& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < opened.size(); ++i) {
        if (opened[i]) {
            connections.push_back(std::move(opened[i]));
        }
        for (auto& b : taken[i]) {
            buffers.push_back(std::move(b));
        }
    }
    return static_cast<int>(buffers.size());
}

// Members' buffers each keep a memory file open in the service: however many members hoard them, at the usual limit
// of open files and at a raised one, the service keeps descriptors for root, and root's open stays quick.
TEST_F(ServiceSocket, AMembersBufferHoardLeavesRootItsDescriptors)
{
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // (Not at 20000: members' three quarters of it are 15,000 buffers, about 4 s to allocate and 4 more to take down
    // on a virtual machine, 17 CPU-seconds in all, as each mapping and unmapping in this many-threaded process costs
    // a flush of every CPU's address cache.)
    for (const auto& [files, users] : { std::pair<rlim_t, int> { 1024, 1 }, { 2048, 2 } }) {
        const std::string what = std::to_string(users) + " members at a limit of " + std::to_string(files);
        if (files > saved.rlim_max) {
            continue;
        }
        rlimit limit = saved;
        limit.rlim_cur = files;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        const ServerOptions options = members_may_connect();
        ASSERT_TRUE(server) << what;
        {
            std::vector<lyx::UniqueFd> connections;
            std::vector<raw::Buffer> buffers;
            const auto t0 = std::chrono::steady_clock::now();
            Members members(users, [&](int) { return hoard(options.socket_path, connections, buffers); });
            const double hoarding = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            int taken = 0;
            for (int n : members.taken()) {
                EXPECT_GT(n, 0) << what;
                taken += n;
            }
            const MemoryBudget& fds = server->descriptor_budget();
            EXPECT_LE(static_cast<uint64_t>(taken), fds.limit() - fds.reserve()) << what;
            EXPECT_LT(open_descriptors(), static_cast<int>(files) - static_cast<int>(fds.reserve())) << what;
            std::printf("%s: %d buffers hoarded in %.2f s\n", what.c_str(), taken, hoarding);
            const auto members_hold = [&] {
                uint64_t n = 0;
                for (int i = 0; i < users; ++i) {
                    n += fds.used_by(60000 + static_cast<uid_t>(i));
                }
                return n;
            };
            const uint64_t hoarded = members_hold();
            EXPECT_GE(hoarded, static_cast<uint64_t>(taken)) << what;
            expect_root_streams(what, [&] { return members_hold() == hoarded; });
        }
        EXPECT_TRUE(soon([&] { return server->connections() == 0 && server->bytes_held() == 0; })) << what;
        EXPECT_TRUE(soon([&] { return server->descriptor_budget().used() == 0; })) << what;
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// A member's buffers over several connections grow the heap of the service's threads; once the member leaves, the
// heap in use is back where it was and the memory the threads' arenas grew goes back to the system, round after round.
TEST_F(ServiceSocket, MemoryComesBackWhenAMembersConnectionsGo)
{
    if (!kMallocCounts) {
        GTEST_SKIP() << "the sanitizers' allocators keep memory of their own";
    }
    const ServerOptions options = members_may_connect();
    ASSERT_TRUE(server);
    ::malloc_trim(0);
    const uint64_t before = anonymous_memory();
    const size_t in_use = ::mallinfo2().uordblks;
    uint64_t first = 0;
    for (int round = 0; round < 2; ++round) {
        {
            std::vector<lyx::UniqueFd> connections;
            std::vector<raw::Buffer> buffers;
            Members member(1, [&](int) { return hoard(options.socket_path, connections, buffers, 1); });
            EXPECT_EQ(member.taken()[0], 1024);
        }
        ASSERT_TRUE(soon([&] { return server->connections() == 0 && server->bytes_held() == 0; }));
        ASSERT_TRUE(soon([&] { return server->descriptor_budget().used() == 0; }));
        const uint64_t after = anonymous_memory();
        std::printf("round %d: %llu MB -> %llu MB resident, %zu -> %zu bytes in use\n", round,
            static_cast<unsigned long long>(before >> 20), static_cast<unsigned long long>(after >> 20), in_use,
            ::mallinfo2().uordblks);
        EXPECT_LT(::mallinfo2().uordblks, in_use + (2u << 20)) << round;
        EXPECT_LT(after, before + (8u << 20)) << round;
        first = round == 0 ? after : first;
        EXPECT_LT(after, first + (4u << 20)) << round; // no growth from round to round
    }
}

TEST_F(ServiceSocket, WithoutTheServiceTheClientStaysClosed)
{
    server.reset();
    EXPECT_FALSE(gev::isDriverInstalled());
    gev::CFilterDrv drv;
    EXPECT_FALSE(drv.IsOpen());
}

} // namespace
} // namespace gevfilter::test
