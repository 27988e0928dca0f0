// Several clients of the service at once, each getting its frames and answers, beside a hostile member of another user.
#include "engine_fixture.h"
#include "gev/filter_drv.h"
#include "raw_client.h"
#include "server.h"
#include "user_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <grp.h>
#include <lyx/iokit.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gevfilter::test {
namespace {

namespace fs = std::filesystem;
namespace wire = raw::wire;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 4;
constexpr uid_t kHostileUser = 65534; // nobody, a member of the group the service lets in
constexpr uint64_t kPayload = 4000;
constexpr int kFramesPerGrab = 12;
constexpr uint32_t kMaxBuffersPerClient = 24;
constexpr uint64_t kMaxBytesPerClient = 1u << 20;
constexpr uint64_t kTotalBytes = 48u << 20; // a member holds a third of it at most
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr auto kRun = std::chrono::milliseconds(3000);
constexpr auto kWindow = std::chrono::milliseconds(200);
#else
constexpr auto kRun = std::chrono::milliseconds(4000);
constexpr auto kWindow = std::chrono::milliseconds(400); // the sanitizers slow every call and thread start
#endif

// The fixture's datagrams and grab parameters, for the clients' threads and the member's process.
struct Gvsp : EngineTest {
    using EngineTest::leader;
    using EngineTest::param;
    using EngineTest::payload;
    using EngineTest::trailer;
};

template <typename Pred> bool soon(Pred pred)
{
    for (int i = 0; i < 5000 && !pred(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// What the test and the hostile member share: the others' ports and buffer handles it aims at, and what it achieved.
struct Board {
    std::atomic<int> go { 0 }, stop { 0 };
    std::atomic<uint16_t> ports[kClients] {}; // network order
    std::atomic<uint64_t> rounds { 0 };
    std::atomic<int> gains { 0 }; // a step that should have been refused and was not
    std::atomic<int> most_sessions { 0 };
    std::atomic<int> buffers_held { 0 };
    std::atomic<int> deaths { 0 }; // its helpers killed mid-call
    char first_gain[160] {};
};

void gained(Board& board, const char* what)
{
    if (board.gains++ == 0) {
        std::snprintf(board.first_gain, sizeof board.first_gain, "%s", what);
    }
}

ino_t inode_of(int fd)
{
    struct stat st { };
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// A request whose answer is not read: its reply waits in the socket or the connection goes first.
void send_only(int fd, uint32_t op, uint32_t selector, const void* in, uint32_t in_size, uint32_t capacity = 0)
{
    const wire::Request r { 9, op, selector, in_size, capacity, 0, 0 };
    wire::send_message(fd, &r, sizeof r, in, in_size);
}

bool answers(int fd)
{
    return raw::ask(fd, wire::kCall, kGetVer, nullptr, 0, 2).result == 0;
}

// Malformed requests on one connection: short of a request, input promised and missing, unknown ops and selectors,
// every selector with each truncated input and absurd capacities. The connection must keep answering.
void malformed(Board& board, int c)
{
    const uint8_t stub[5] = { 1, 2, 3, 4, 5 };
    wire::send_message(c, stub, sizeof stub, nullptr, 0);
    const wire::Request promised { 3, wire::kCall, kQueueBuf, 64, 0, 0, 0 };
    wire::send_message(c, &promised, sizeof promised, stub, sizeof stub);
    std::vector<uint8_t> reply(wire::kMaxMessage);
    wire::receive_message(c, reply.data(), reply.size());
    const uint8_t zeros[sizeof(_grab_param_)] = {};
    const uint32_t selectors[] = { kGetVer, kStartGrab, kStopGrab, kQueueBuf, kClearFilledQueue, kGetGrabTimeout,
        kSetGrabTimeout, kTestPacketResend, kSetLogLevel, kShmStart, kShmEnd, 0, 0xC0047A06u, 0xFFFFFFFFu };
    const uint32_t sizes[] = { 0, 1, 3, 7, 15, sizeof(_grab_param_) - 1 };
    for (const uint32_t s : selectors) {
        for (const uint32_t n : sizes) {
            const raw::Answer a = raw::ask(c, wire::kCall, s, zeros, n, 0xFFFFFFFFu);
            if (a.fd) {
                gained(board, "a malformed call handed over a descriptor");
            }
            if (s == kSetLogLevel && n >= 4 && a.result == 0) {
                gained(board, "a member's zero log level was taken");
            }
        }
    }
    for (const uint32_t op : { 0u, 5u, 0xFFFFFFFFu }) {
        raw::ask(c, op, kGetVer, nullptr, 0, 2);
    }
    // kMap and kUnmap of nothing allocated, of every memory type.
    for (const uint32_t type : { 0u, 1u, 0xFFFFFFFFu }) {
        if (raw::ask(c, wire::kMap, type, nullptr, 0).fd) {
            gained(board, "a map without a transaction handed over memory");
        }
        raw::ask(c, wire::kUnmap, type, nullptr, 0);
    }
    if (!answers(c)) {
        gained(board, "malformed requests ended the connection");
    }
}

// Names what the others own: their host ports (with a socket of its own as proof, or none), buffer handles and
// memory descriptors it never had. Every map it gets must be memory it allocated.
void trespass(Board& board, int c, const std::set<ino_t>& mine)
{
    lyx::UniqueFd own = bound_udp_socket();
    for (const auto& port : board.ports) {
        const uint16_t p = port.load();
        if (p == 0) {
            continue;
        }
        _grab_param_ steal = Gvsp::param(kPayload, 1036);
        steal.hostPort = p;
        steal.grabTimeout = 50;
        if (raw::ask(c, wire::kCall, kStartGrab, &steal, sizeof steal, 0, own.get()).result == 0
            || raw::ask(c, wire::kCall, kStartGrab, &steal, sizeof steal).result == 0) {
            gained(board, "a grab of another client's port started");
            raw::ask(c, wire::kCall, kStopGrab, nullptr, 0);
        }
    }
    // Handles and descriptors count per session: below kMaxBuffersPerClient they may be the session's own (an idle
    // buffer of its own queues; they count from 1), above they name nothing it holds.
    for (uint64_t n = 0; n < 3 * kMaxBuffersPerClient; ++n) {
        for (const uint64_t handle : { n, n | (uint64_t { 0xD } << 60) }) {
            if (raw::ask(c, wire::kCall, kQueueBuf, &handle, sizeof handle).result == 0
                && handle > kMaxBuffersPerClient) {
                gained(board, "a buffer not its own was queued");
            }
        }
        const uint64_t descriptor = n | (uint64_t { 0xD } << 60);
        if (raw::shm(c, kShmStart, gev::kShmRelease, descriptor) == 0) {
            raw::Answer m = raw::ask(c, wire::kMap, 0, nullptr, 0);
            if (m.fd && mine.count(inode_of(m.fd.get())) == 0) {
                gained(board, "a release handed over another's memory");
            }
            if (n > kMaxBuffersPerClient) {
                gained(board, "a release of a descriptor not its own began");
            }
            raw::shm(c, kShmEnd, gev::kShmAllocate, n); // the wrong end: refused, the state stays its own
            raw::shm(c, kShmEnd, gev::kShmRelease, ~n);
        }
    }
}

// A helper process of the member killed in the middle of its calls: a transaction begun, a grab waiting, calls
// unread.
void die_mid_call(Board& board, const std::string& path, int step)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // It holds copies of the member's sessions: it must not outlive the member.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1) {
            std::_Exit(0);
        }
        lyx::UniqueFd c = raw::connect_service(path.c_str());
        if (c) {
            lyx::UniqueFd port = bound_udp_socket();
            raw::Buffer b;
            raw::allocate(c.get(), kPayload, b);
            _grab_param_ p = Gvsp::param(kPayload, 1036);
            p.hostPort = raw::port_of(port.get());
            p.grabTimeout = 10000;
            raw::ask(c.get(), wire::kCall, kStartGrab, &p, sizeof p, 0, port.get());
            raw::shm(c.get(), kShmStart, gev::kShmAllocate, 8192);
            if (step % 2 == 0) {
                raw::ask(c.get(), wire::kMap, 0, nullptr, 0);
            }
            for (int i = 0; i < 40; ++i) {
                send_only(c.get(), wire::kCall, kGrab, nullptr, 0, 8);
            }
        }
        ::pause();
        std::_Exit(0);
    }
    if (pid > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + step % 5));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ++board.deaths;
    }
}

// The hostile member's life: as many sessions as it may have, each hoarding buffers it never gives back, then round
// after round of malformed calls, trespass, floods, abrupt closes and deaths until the test says stop.
void hostile(Board& board, const std::string& path)
{
    std::vector<lyx::UniqueFd> sessions;
    std::vector<raw::Buffer> hoard;
    std::set<ino_t> mine;
    for (int i = 0; i < 40; ++i) {
        lyx::UniqueFd c = raw::connect_service(path.c_str());
        if (c && answers(c.get())) {
            sessions.push_back(std::move(c));
        }
    }
    board.most_sessions = static_cast<int>(sessions.size());
    // Two given back, so that its floods and dying helpers find room beside the hoard.
    for (int i = 0; i < 2 && sessions.size() > 1; ++i) {
        sessions.pop_back();
    }
    for (const auto& c : sessions) {
        for (int n = 0; n < 2 * static_cast<int>(kMaxBuffersPerClient); ++n) {
            raw::Buffer b;
            if (!raw::allocate(c.get(), 16384, b)) {
                break;
            }
            mine.insert(inode_of(b.memory.get()));
            hoard.push_back(std::move(b));
        }
    }
    board.buffers_held = static_cast<int>(hoard.size());
    for (int round = 0; board.stop == 0; ++round) {
        if (sessions.empty()) {
            break;
        }
        const int c = sessions[static_cast<size_t>(round) % sessions.size()].get();
        malformed(board, c);
        trespass(board, c, mine);
        // A flood of grabs and refused posts left unread, then the connection closed with them in flight; and a
        // message larger than any request, which ends only that connection.
        // (Its sends give up on a full socket: the service answers only as fast as the member reads.)
        lyx::UniqueFd flood = raw::connect_service(path.c_str(), SOCK_NONBLOCK);
        if (flood) {
            const uint64_t none = 0;
            for (int i = 0; i < 300; ++i) {
                send_only(flood.get(), wire::kCall, kGrab, nullptr, 0, 8);
                send_only(flood.get(), wire::kPost, kQueueBuf, &none, sizeof none);
            }
            std::vector<uint8_t> huge(wire::kMaxMessage + 512, 0xEE);
            ::send(flood.get(), huge.data(), huge.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        flood.reset();
        die_mid_call(board, path, round);
        ++board.rounds;
    }
}

// Forks the hostile member before any thread of the test runs, so that it starts from a quiet process; it waits
// for `go`, becomes the member and stays single-threaded.
pid_t start_hostile(Board& board, const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::setpgid(pid, pid); // both sides, whichever runs first
        return pid;
    }
    ::setpgid(0, 0); // the test ends it with its helpers
    while (board.go == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kHostileUser, kHostileUser, kHostileUser) != 0
        || ::setresuid(kHostileUser, kHostileUser, kHostileUser) != 0) {
        gained(board, "could not become the member");
        std::_Exit(1);
    }
    hostile(board, path);
    std::_Exit(0);
}

// One well-behaved client: session after session it opens, allocates, starts, grabs and queues, restarts, stops and
// releases, sometimes closing with buffers held or with a grab in flight; each answer and whole frame is stamped.
struct Client {
    int index = 0;
    lyx::UniqueFd port;
    uint16_t port_n = 0; // network order
    std::atomic<bool> grabbing { false };
    // Set by the camera once it has seen `grabbing` off: no frame of the last grab is half sent.
    std::atomic<bool> parked { true };
    std::atomic<int> grabbed { 0 };
    std::vector<Clock::time_point> done; // this client's thread alone
    std::vector<std::string> faults;
};

std::vector<uint8_t> expected_payload()
{
    std::vector<uint8_t> expected(kPayload);
    for (uint32_t id = 1; id <= 4; ++id) {
        const std::vector<uint8_t> packet = Gvsp::payload(1, id, 1000);
        std::copy(packet.begin() + 8, packet.end(), expected.begin() + (id - 1) * 1000);
    }
    return expected;
}

void run_client(Client& me, const std::string& path, Clock::time_point until)
{
    const std::vector<uint8_t> expected = expected_payload();
    const auto fault = [&](const std::string& what) {
        if (me.faults.size() < 8) {
            me.faults.push_back(what);
        }
    };
    for (int session = 0; Clock::now() < until; ++session) {
        if (session % 5 == 4) {
            // Closes with a transaction begun and a grab in flight.
            lyx::UniqueFd c = raw::connect_service(path.c_str());
            raw::Buffer b;
            if (!c || !raw::allocate(c.get(), kPayload, b)) {
                fault("a raw session could not allocate");
                continue;
            }
            me.done.push_back(Clock::now());
            raw::shm(c.get(), kShmStart, gev::kShmAllocate, 8192);
            send_only(c.get(), wire::kCall, kGrab, nullptr, 0, 8);
            continue;
        }
        gev::CFilterDrv drv;
        if (!drv.IsOpen() || drv.GetVer() != 258) {
            fault("session " + std::to_string(session) + " did not open");
            continue;
        }
        me.done.push_back(Clock::now());
        const _grab_param_ p = Gvsp::param(kPayload, 1036);
        drv.SetHostAddr(p.hostIp, me.port_n);
        drv.SetStreamSocket(me.port.get());
        drv.SetCamAddr(p.camIp, 0);
        drv.SetPacketSize(p.pksz);
        drv.SetGrabTimeout(2000);
        // A buffer serves one grab: a restart comes with buffers of its own.
        for (int start = 0; start < 2; ++start) {
            const std::string what = "session " + std::to_string(session) + " start " + std::to_string(start);
            std::vector<void*> buffers;
            for (int i = 0; i < 4; ++i) {
                if (void* b = drv.NewBuf(kPayload); b != nullptr) {
                    buffers.push_back(b);
                }
            }
            if (buffers.size() != 4) {
                fault(what + " got " + std::to_string(buffers.size()) + " buffers");
                break;
            }
            if (!drv.StartGrab()) {
                fault(what + " did not start");
                break;
            }
            me.done.push_back(Clock::now());
            me.parked = false;
            me.grabbing = true;
            for (int f = 0; f < kFramesPerGrab; ++f) {
                auto* got = static_cast<uint8_t*>(drv.Grab());
                if (got == nullptr) {
                    fault(what + " frame " + std::to_string(f) + " timed out");
                    break;
                }
                gev::IBufHeader* h = drv.GetBufHeader(got);
                if (h == nullptr || !h->IsComplete() || std::memcmp(got, expected.data(), expected.size()) != 0) {
                    fault(what + " frame " + std::to_string(f) + " not whole");
                } else {
                    me.done.push_back(Clock::now());
                }
                ++me.grabbed;
                drv.QueueBuf(got);
            }
            me.grabbing = false;
            for (int i = 0; i < 5000 && !me.parked; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (!drv.StopGrab()) {
                fault(what + " did not stop");
            }
            if (session % 3 == 2 && start == 1) {
                break; // closed with its buffers held
            }
            for (void* b : buffers) {
                if (!drv.ReleaseBuf(b)) {
                    fault(what + " could not release");
                }
            }
        }
    }
}

// Feeds each grabbing client's port whole frames, a few ahead of its grabs.
void run_camera(Client* clients, const std::atomic<bool>& stop)
{
    uint64_t bid[kClients] = {};
    int fed[kClients] = {};
    while (!stop) {
        bool any = false;
        for (int i = 0; i < kClients; ++i) {
            Client& c = clients[i];
            if (!c.grabbing) {
                fed[i] = c.grabbed;
                c.parked = true;
                continue;
            }
            if (fed[i] > c.grabbed + 3) {
                continue;
            }
            any = true;
            bid[i] = bid[i] % 60000 + 1;
            const auto send = [&](const std::vector<uint8_t>& d) {
                _zub_udp_pack_ pack {};
                pack.host_ip = inet_addr("127.0.0.1");
                pack.host_port = c.port_n;
                pack.peer_ip = inet_addr("10.0.0.2");
                pack.peer_port = htons(40000);
                pack.interface = 3;
                pack.data = d.data();
                pack.length = static_cast<uint32_t>(d.size());
                biz_on_packet(&pack);
            };
            send(Gvsp::leader(bid[i]));
            for (uint32_t id = 1; id <= 4; ++id) {
                send(Gvsp::payload(bid[i], id, 1000));
            }
            send(Gvsp::trailer(bid[i], 5));
            ++fed[i];
        }
        if (!any) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

class SeveralClients : public EngineTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the hostile client runs as another user: needs root";
        }
        EngineTest::SetUp();
        zub_set_print_level(3);
        board = static_cast<Board*>(
            ::mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(board, MAP_FAILED);
        new (board) Board;
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms(0755));
        lyx::iokit::set_service_socket_dir(dir.string());
        path = lyx::iokit::service_socket_path("LyxGevService");
        hostile_pid = start_hostile(*board, path);
        ASSERT_GT(hostile_pid, 0);
        ServerOptions options;
        options.socket_path = path;
        options.group = kHostileUser;
        options.max_total_bytes = kTotalBytes;
        options.limits.max_buffers = kMaxBuffersPerClient;
        options.limits.max_bytes = kMaxBytesPerClient;
        server = std::make_unique<FilterServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        descriptors_at_first = open_descriptors();
    }
    void TearDown() override
    {
        if (hostile_pid > 0) {
            ::kill(-hostile_pid, SIGKILL);
            ::waitpid(hostile_pid, nullptr, 0);
        }
        server.reset();
        if (board != nullptr && board != MAP_FAILED) {
            board->~Board();
            ::munmap(board, sizeof(Board));
        }
        lyx::iokit::set_service_socket_dir("");
        fs::remove_all(dir);
        if (::geteuid() == 0) {
            EngineTest::TearDown();
        }
    }

    fs::path dir = fs::temp_directory_path() / ("gevfilter_several_" + std::to_string(::getpid()));
    std::string path;
    Board* board = nullptr;
    pid_t hostile_pid = -1;
    int descriptors_at_first = 0;
    std::unique_ptr<FilterServer> server;
};

// Four clients open, allocate, start, grab, queue, restart, stop, release and close abruptly, session after session,
// while a member of another user holds all the sessions and buffers it may and storms the service with malformed,
// trespassing, flooding and dying calls. Every client gets whole frames and answers in every window; the member
// gains nothing of theirs and holds no more than its bounds (16 sessions, 24 buffers and 1 MiB a session, a third of
// the memory); when all have gone, the service holds no session, byte or descriptor of theirs.
TEST_F(SeveralClients, EachKeepsItsFramesAndAnswersBesideAHostileMember)
{
    Client clients[kClients];
    for (int i = 0; i < kClients; ++i) {
        clients[i].index = i;
        clients[i].port = bound_udp_socket(&clients[i].port_n);
        ASSERT_TRUE(clients[i].port);
        board->ports[i] = clients[i].port_n;
    }
    board->go = 1;
    ASSERT_TRUE(soon([&] { return board->rounds > 0 || board->gains > 0; })) << "the member did not begin its rounds";
    const auto t0 = Clock::now();
    const uint64_t rounds_before = board->rounds;
    std::atomic<bool> stop_camera { false };
    std::thread camera(run_camera, clients, std::cref(stop_camera));
    std::vector<std::thread> threads;
    for (Client& c : clients) {
        threads.emplace_back(run_client, std::ref(c), std::cref(path), t0 + kRun);
    }
    // The member's rounds, sampled: it too works in every window, so the others were served while it stormed.
    std::vector<std::pair<Clock::time_point, uint64_t>> rounds;
    while (Clock::now() < t0 + kRun) {
        rounds.emplace_back(Clock::now(), board->rounds.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& t : threads) {
        t.join();
    }
    stop_camera = true;
    camera.join();
    const uint64_t member_rounds = board->rounds - rounds_before;
    const uint64_t member_held = server->budget().used_by(kHostileUser);
    board->stop = 1;

    const int windows = static_cast<int>(kRun / kWindow);
    for (const Client& c : clients) {
        for (const auto& f : c.faults) {
            ADD_FAILURE() << "client " << c.index << ": " << f;
        }
        std::vector<int> per_window(static_cast<size_t>(windows), 0);
        for (const auto& at : c.done) {
            const auto w = static_cast<size_t>((at - t0) / kWindow);
            per_window[std::min(w, per_window.size() - 1)] += 1;
        }
        const int quiet = static_cast<int>(std::count(per_window.begin(), per_window.end(), 0));
        std::printf("client %d: %zu answers and frames, %d of %d windows without one\n", c.index, c.done.size(), quiet,
            windows);
        EXPECT_EQ(quiet, 0) << "client " << c.index << " went unserved in a window";
    }
    int quiet_member = 0;
    for (int w = 0; w < windows; ++w) {
        const auto from = t0 + kWindow * w, to = from + kWindow;
        uint64_t first = 0, last = 0;
        bool seen = false;
        for (const auto& [at, n] : rounds) {
            if (at >= from && at <= to) {
                first = seen ? first : n;
                last = n;
                seen = true;
            }
        }
        quiet_member += seen && last > first ? 0 : 1;
    }
    std::printf("member: %d sessions, %d buffers, %llu bytes held, %llu rounds, %d deaths; %d quiet windows\n",
        board->most_sessions.load(), board->buffers_held.load(), static_cast<unsigned long long>(member_held),
        static_cast<unsigned long long>(member_rounds), board->deaths.load(), quiet_member);
    EXPECT_EQ(board->gains, 0) << board->first_gain;
    EXPECT_GT(board->most_sessions, 0);
    EXPECT_LE(board->most_sessions, 16);
    EXPECT_LE(board->buffers_held, 16 * static_cast<int>(kMaxBuffersPerClient));
    EXPECT_LE(member_held, kTotalBytes / 3);
    EXPECT_LE(quiet_member, windows / 4) << "the member's storm stalled: the test did not measure beside it";

    // The member and its helpers gone, nothing of anyone's stays in the service.
    ::kill(-hostile_pid, SIGKILL);
    int status = 0;
    ::waitpid(hostile_pid, &status, 0);
    hostile_pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the member ended by itself: " << status;
    for (Client& c : clients) {
        c.port.reset();
    }
    EXPECT_TRUE(soon([&] { return server->connections() == 0; })) << server->connections();
    EXPECT_TRUE(soon([&] { return server->bytes_held() == 0; })) << server->bytes_held();
    EXPECT_TRUE(soon([&] { return server->descriptor_budget().used() == 0; })) << server->descriptor_budget().used();
    EXPECT_TRUE(soon([&] { return open_descriptors() == descriptors_at_first; }))
        << open_descriptors() << " descriptors, " << descriptors_at_first << " at first";
}

} // namespace
} // namespace gevfilter::test
