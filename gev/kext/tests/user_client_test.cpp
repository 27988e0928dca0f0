// The client's selectors: argument checks, results, the shared-memory transaction and the per-client bounds.
#include "engine_fixture.h"
#include "server.h"
#include "user_client.h"

#include <chrono>
#include <memory>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace gevfilter::test {
namespace {

// Drives a LyxGevUserClient directly through its selectors and shared-memory calls, then checks
// return codes, its context, the log and the memory budgets. A buffer comes into being in a fixed
// order of steps: shm_start opens the transaction, clientMemoryForType maps it and shm_end closes
// it. Only with a buffer and a socket bound to the named host port does a grab start. SetUp gives
// each test a fresh client, and some tests replace it or add further clients to compare limits.
class UserClient : public EngineTest {
protected:
    io::kern_return_t call(
        uint32_t selector, const void* in, size_t in_size, void* out = nullptr, size_t* out_size = nullptr)
    {
        return client->externalMethod(selector, in, in_size, out, out_size);
    }
    // Type 1 opens an allocation with the size in `value`; type 2 opens a release with the
    // descriptor handle there. It returns 0 or a negative code.
    int shm_start(uint64_t type, uint64_t value)
    {
        const gev::ShmRequest r { type, value };
        return client->ioctlShmStart(&r, sizeof r);
    }
    int shm_end(uint64_t type, uint64_t value)
    {
        const gev::ShmRequest r { type, value };
        return client->ioctlShmEnd(&r, sizeof r);
    }
    // Allocates one buffer as the client library does; its kernel-side header.
    uint8_t* allocate(uint64_t payload, uint64_t client_address)
    {
        // The 512 bytes are room for the header in front of the payload, so a payload of 4096 asks
        // for 4608 bytes.
        EXPECT_EQ(shm_start(1, 512 + payload), 0);
        _zub_iobmd_* md = nullptr;
        EXPECT_EQ(client->clientMemoryForType(0, &md), io::kIOReturnSuccess);
        // Gives back only the reference that clientMemoryForType handed out. The descriptor is
        // used again below, so this relies on the client still holding the buffer.
        zub_release_iobmd(md);
        EXPECT_EQ(shm_end(1, client_address), 0);
        return zub_iobmd_address(md);
    }
    // Starts a grab as the client library does, handing over `socket` (none when empty).
    static io::kern_return_t start(LyxGevUserClient& c, const _grab_param_& p, lyx::UniqueFd socket)
    {
        // An empty socket must go in as a null pointer, not as a pointer to an empty descriptor.
        // As `socket` is taken by value, whatever the client leaves in it is closed on return.
        return c.externalMethod(0xC0047A02u, &p, sizeof p, nullptr, nullptr, true, socket ? &socket : nullptr);
    }
    static uint64_t field(const uint8_t* header, size_t offset)
    {
        // Copying the bytes avoids any alignment or aliasing trouble. The tests read the buffer
        // handle at offset 0, the payload size at 8 and the descriptor handle at 16.
        uint64_t v;
        std::memcpy(&v, header + offset, 8);
        return v;
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        // Four buffers and 8 MiB per client; the allocation test counts on the four.
        client = std::make_unique<LyxGevUserClient>(ClientLimits { 4, 8u << 20 });
    }
    void TearDown() override
    {
        // The client goes before the engine state that the base fixture tears down, the reverse of
        // SetUp.
        client.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<LyxGevUserClient> client;
    uint16_t port = 0;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
};

TEST_F(UserClient, ResultsOfTheSelectors)
{
    uint16_t version = 0;
    size_t one = 1, two = 2;
    // The size passed in is the room for the answer: one byte cannot hold the 16-bit version, two
    // can.
    EXPECT_EQ(call(0xC0047A01u, nullptr, 0, &version, &one), io::kIOReturnError);
    EXPECT_EQ(call(0xC0047A01u, nullptr, 0, &version, &two), io::kIOReturnSuccess);
    EXPECT_EQ(version, 258);
    EXPECT_EQ(two, 2u);
    for (uint32_t unknown : { 0xC0047A06u, 0xC0047A0Au, 0xC0047A12u, 0u }) {
        EXPECT_EQ(call(unknown, nullptr, 0), static_cast<io::kern_return_t>(0xE00002C7)) << std::hex << unknown;
    }
    EXPECT_EQ(client->externalMethod(0xC0047A01u, nullptr, 0, nullptr, nullptr, false), io::kIOReturnBadArgument);
    EXPECT_EQ(call(0xC0047A13u, nullptr, 0), io::kIOReturnSuccess);
    EXPECT_EQ(call(0xC0047A03u, nullptr, 0), io::kIOReturnError); // nothing to stop

    const uint32_t timeout = 250;
    EXPECT_EQ(call(0xC0047A08u, &timeout, 2), io::kIOReturnError);
    EXPECT_EQ(call(0xC0047A08u, &timeout, 4), io::kIOReturnSuccess);
    uint32_t read_back = 0;
    size_t four = 4;
    EXPECT_EQ(call(0xC0047A07u, nullptr, 0, &read_back, &four), io::kIOReturnSuccess);
    EXPECT_EQ(read_back, 250u);
    // Levels 1 to 7 are the valid range, so 0 and 8 lie just outside it. A refused value must
    // leave the current level as it was.
    for (const uint32_t refused : { 0u, 8u, 9u }) {
        EXPECT_EQ(call(0xC0047A14u, &refused, 4), io::kIOReturnError) << refused;
        EXPECT_EQ(zub_get_print_level(), 6u);
    }
    const uint32_t level = 7;
    EXPECT_EQ(call(0xC0047A14u, &level, 4), io::kIOReturnSuccess);
    EXPECT_EQ(zub_get_print_level(), 7u);
    // The level belongs to the whole process and outlives this client, so it is put back.
    zub_set_print_level(6);
    const uint32_t mode = 2;
    EXPECT_EQ(call(0xC0047A05u, &mode, 4), io::kIOReturnSuccess);
    uint64_t address = 0;
    size_t eight = 8;
    EXPECT_EQ(call(0xC0047A09u, nullptr, 0, &address, &eight), io::kIOReturnError); // idle
    _grab_param_ p = param(4096, 1036);
    lyx::UniqueFd socket = bound_udp_socket(&port);
    // The named port has to match the socket's, so that the start below fails for want of a buffer
    // and not on the port check.
    p.hostPort = port;
    EXPECT_EQ(call(0xC0047A02u, &p, 79), io::kIOReturnError);
    EXPECT_EQ(start(*client, p, std::move(socket)), io::kIOReturnError); // no buffer
}

TEST_F(UserClient, ATransactionRunsStepByStep)
{
    // Sizes round up to whole pages: the 512 bytes past 320 pages cost a full page, which makes
    // 321.
    EXPECT_EQ(shm_start(1, 320 * page + 512), 0);
    EXPECT_EQ(client->shm_size(), 321 * page);
    EXPECT_EQ(shm_start(1, 4096), -2); // one transaction at a time; the first stays
    EXPECT_EQ(client->shm_state(), SHMM_ALLOCATED);
    // Ending before the memory is mapped is a wrong-state error, -2, and leaves the transaction
    // open for the mapping below.
    EXPECT_EQ(shm_end(1, 0x1000), -2);
    _zub_iobmd_* md = nullptr;
    EXPECT_EQ(client->clientMemoryForType(1, &md), io::kIOReturnBadArgument);
    ASSERT_EQ(client->clientMemoryForType(0, &md), io::kIOReturnSuccess);
    EXPECT_EQ(zub_iobmd_size(md), 321 * page);
    zub_release_iobmd(md);
    EXPECT_EQ(client->shm_state(), SHMM_MAPPED);
    // The end must name the type that the start named. A mismatch gives -1 but keeps the
    // transaction mapped, so the right end still succeeds.
    EXPECT_EQ(shm_end(2, 0x1000), -1);
    EXPECT_EQ(shm_end(1, 0x7F0000000000), 0);
    EXPECT_EQ(client->shm_state(), SHMM_IDLE);
    EXPECT_EQ(shm_end(1, 0x7F0000000000), -2);
    const uint8_t* header = zub_iobmd_address(md);
    // The payload gets the rounding surplus too: with 4096-byte pages it is 1314816 - 512 =
    // 1314304 bytes, not the 1310720 asked for.
    EXPECT_EQ(field(header, 8), 321 * page - 512);

    // Release: the descriptor handle starts it, the buffer handle ends it.
    EXPECT_EQ(shm_start(2, 0x12345), -1);
    ASSERT_EQ(shm_start(2, field(header, 16)), 0);
    ASSERT_EQ(client->clientMemoryForType(0, &md), io::kIOReturnSuccess);
    zub_release_iobmd(md);
    // The handle is read from the header before the call releases the buffer; the header must not
    // be touched after that.
    EXPECT_EQ(shm_end(2, field(header, 0)), 0);
    EXPECT_EQ(client->context()->buffer_count, 0u);
    EXPECT_EQ(shm_start(3, 1), -1);
    EXPECT_EQ(shm_start(1, 0), -1);
}

TEST_F(UserClient, DeletingWhileGrabbingIsBusyAndTheBufferStays)
{
    const uint8_t* header = allocate(4096, 0x7F0000000000);
    _grab_param_ p = param(4096, 1036);
    lyx::UniqueFd socket = bound_udp_socket(&port);
    p.hostPort = port;
    ASSERT_EQ(start(*client, p, std::move(socket)), io::kIOReturnSuccess);
    // Starting a release is allowed during a grab; the refusal comes only at the end step.
    ASSERT_EQ(shm_start(2, field(header, 16)), 0);
    _zub_iobmd_* md = nullptr;
    client->clientMemoryForType(0, &md);
    zub_release_iobmd(md);
    const gev::ShmRequest end { 2, field(header, 0) };
    // Goes through the selector rather than ioctlShmEnd, because the busy state has to reach the
    // caller as an I/O return code.
    EXPECT_EQ(client->externalMethod(0xC0047A2Au, &end, sizeof end, nullptr, nullptr), io::kIOReturnBusy);
    // The failed release still closes the transaction, so the client can open another one, while
    // the buffer stays counted.
    EXPECT_EQ(client->shm_state(), SHMM_IDLE);
    EXPECT_EQ(client->context()->buffer_count, 1u);
    const uint64_t handle = field(header, 0);
    EXPECT_EQ(call(0xC0047A04u, &handle, 8), io::kIOReturnError); // blank already
    EXPECT_EQ(call(0xC0047A03u, nullptr, 0), io::kIOReturnSuccess);
}

TEST_F(UserClient, AWaitLimitShortensOnlyTheNextGrabEvenWhenThatGrabIsRefused)
{
    using Clock = std::chrono::steady_clock;
    allocate(4096, 0x7F0000000000);
    _grab_param_ p = param(4096, 1036);
    p.grabTimeout = 200;
    lyx::UniqueFd socket = bound_udp_socket(&port);
    p.hostPort = port;
    ASSERT_EQ(start(*client, p, std::move(socket)), io::kIOReturnSuccess);
    uint64_t address = 0;
    size_t eight = 8, four = 4;
    const auto timed_grab = [&] {
        const auto t0 = Clock::now();
        EXPECT_EQ(call(0xC0047A09u, nullptr, 0, &address, &eight), io::kIOReturnError); // no frame comes
        return Clock::now() - t0;
    };
    // 20 ms against the grab's own 200 ms: the bounds of 19 and 150 leave slack for the scheduler
    // yet still tell the two apart.
    client->limit_next_grab_wait(20);
    const auto limited = timed_grab();
    EXPECT_GE(limited, std::chrono::milliseconds(19));
    EXPECT_LT(limited, std::chrono::milliseconds(150));
    // The next call has room for only 4 of the 8 answer bytes and is refused, but must use up this
    // limit all the same. Otherwise the limit would carry over to the timed grab after it.
    client->limit_next_grab_wait(0);
    EXPECT_EQ(call(0xC0047A09u, nullptr, 0, &address, &four), io::kIOReturnError); // no room for the answer
    EXPECT_GE(timed_grab(), std::chrono::milliseconds(195)); // the client's own time-out again
    EXPECT_EQ(call(0xC0047A03u, nullptr, 0), io::kIOReturnSuccess);
}

TEST_F(UserClient, AllocationsAreBoundedPerClient)
{
    for (int i = 0; i < 4; ++i) {
        allocate(4096, 0x7F0000000000 + static_cast<uint64_t>(i) * 0x10000);
    }
    // Going over the buffer count gives -3 and leaves no transaction open.
    EXPECT_EQ(shm_start(1, 4096), -3); // a fifth buffer
    EXPECT_EQ(client->shm_state(), SHMM_IDLE);
    client.reset();
    // With 100 buffers allowed, only the 64 KiB bound can refuse the 65 KiB request. A size beyond
    // the client's own bound gives -1, not -3.
    client = std::make_unique<LyxGevUserClient>(ClientLimits { 100, 64 * 1024 });
    EXPECT_EQ(shm_start(1, 65 * 1024), -1);
}

lyx::UniqueFd socket_of(int type, const char* address, uint16_t port)
{
    lyx::UniqueFd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    sockaddr_in self {};
    self.sin_family = AF_INET;
    // Goes in unconverted, so `port` must already be in network byte order; 0 lets the kernel
    // choose one.
    self.sin_port = port;
    self.sin_addr.s_addr = inet_addr(address);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self), 0);
    return fd;
}

// The grab names a host port; only a socket bound to it (on that address or on all) proves it is the client's.
TEST_F(UserClient, AGrabStartsOnlyForAHostPortTheClientProvesItHolds)
{
    allocate(4096, 0x7F0000000000);
    lyx::UniqueFd held = bound_udp_socket(&port);
    uint16_t other_port = 0;
    lyx::UniqueFd other = bound_udp_socket(&other_port);
    _grab_param_ p = param(4096, 1036);
    p.hostIp = inet_addr("127.0.0.1");
    p.hostPort = port;
    const struct {
        const char* what;
        lyx::UniqueFd socket;
    } refused[] = {
        { "no socket", {} },
        { "another port", lyx::UniqueFd(::dup(other.get())) },
        { "a socket never bound", lyx::UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) },
        { "a TCP socket", socket_of(SOCK_STREAM, "0.0.0.0", 0) },
        { "another address", socket_of(SOCK_DGRAM, "127.0.0.2", 0) },
        { "a pipe", lyx::UniqueFd(::dup(STDIN_FILENO)) },
    };
    // A port bound in a namespace of our own is free where the service watches: it proves nothing.
    lyx::UniqueFd elsewhere;
    bool unshared = false;
    // A socket keeps the network namespace it was created in, so it stays foreign after the thread
    // ends. The join comes before `unshared` and `elsewhere` are read. Where unshare is not
    // permitted, the case is skipped.
    std::thread([&] {
        unshared = ::unshare(CLONE_NEWNET) == 0; // this thread only
        if (unshared) {
            elsewhere = socket_of(SOCK_DGRAM, "0.0.0.0", port);
        }
    }).join();
    if (unshared) {
        ASSERT_TRUE(elsewhere);
        EXPECT_EQ(start(*client, p, std::move(elsewhere)), io::kIOReturnNotPermitted) << "another namespace";
    }
    for (const auto& r : refused) {
        // The table is const and start consumes its socket, so each case hands over a duplicate.
        // The empty entry becomes -1, which start passes on as no socket.
        lyx::UniqueFd copy(r.socket ? ::dup(r.socket.get()) : -1);
        EXPECT_EQ(start(*client, p, std::move(copy)), io::kIOReturnNotPermitted) << r.what;
        EXPECT_EQ(client->context()->grabbing, 0u) << r.what;
    }
    EXPECT_TRUE(logged("is not the client's"));
    // A duplicate refers to the same bound socket, so it proves the port while `held` stays open
    // for the second client.
    ASSERT_EQ(start(*client, p, lyx::UniqueFd(::dup(held.get()))), io::kIOReturnSuccess);

    // Another client holding the very same socket (inherited, or handed on) is refused: one context per port.
    LyxGevUserClient second(ClientLimits { 4, 8u << 20 });
    const gev::ShmRequest alloc { 1, 512 + 4096 };
    // The second client gets a buffer of its own first, so the refusal below can only concern the
    // port.
    ASSERT_EQ(second.ioctlShmStart(&alloc, sizeof alloc), 0);
    _zub_iobmd_* md = nullptr;
    ASSERT_EQ(second.clientMemoryForType(0, &md), io::kIOReturnSuccess);
    zub_release_iobmd(md);
    const gev::ShmRequest end { 1, 0x7E0000000000 };
    ASSERT_EQ(second.ioctlShmEnd(&end, sizeof end), 0);
    EXPECT_EQ(start(second, p, lyx::UniqueFd(::dup(held.get()))), io::kIOReturnExclusiveAccess);
    EXPECT_EQ(call(0xC0047A03u, nullptr, 0), io::kIOReturnSuccess);
    // The same request succeeds once the first client has stopped: the port is tied up by the
    // running grab, not by the earlier client's existence.
    EXPECT_EQ(start(second, p, lyx::UniqueFd(::dup(held.get()))), io::kIOReturnSuccess);
}

// Every client's buffers count against one total; a client that goes gives its share back.
TEST_F(UserClient, AllocationsAreBoundedForAllClientsTogether)
{
    // One page plus 512 bytes rounds to two pages, so with 4096-byte pages each buffer counts 8192
    // bytes and the total is 24576.
    MemoryBudget total(3 * 2 * page); // three buffers of one page and a header
    client = std::make_unique<LyxGevUserClient>(ClientLimits { 8, 1u << 30, &total });
    LyxGevUserClient other(ClientLimits { 8, 1u << 30, &total });
    const gev::ShmRequest alloc { 1, page + 512 };
    for (int i = 0; i < 2; ++i) {
        allocate(page, 0x7F0000000000 + static_cast<uint64_t>(i) * 0x10000);
    }
    // Only the start step is run here: memory counts against the total from then on, not from the
    // end of the transaction.
    ASSERT_EQ(other.ioctlShmStart(&alloc, sizeof alloc), 0);
    EXPECT_EQ(total.used(), 3 * 2 * page);
    {
        LyxGevUserClient third(ClientLimits { 8, 1u << 30, &total });
        EXPECT_EQ(third.ioctlShmStart(&alloc, sizeof alloc), -3);
        EXPECT_TRUE(logged("all clients hold"));
    }
    client.reset(); // its two buffers; the other client's open transaction still counts

    EXPECT_EQ(total.used(), 2 * page);
    LyxGevUserClient fourth(ClientLimits { 8, 1u << 30, &total });
    EXPECT_EQ(fourth.ioctlShmStart(&alloc, sizeof alloc), 0);
}

// One unprivileged user holds at most its share over all its clients, such users together leave the reserve, and
// root's clients find the reserve whatever the others hold; what a client held comes back when it goes.
TEST_F(UserClient, NoUserLocksAnotherOutOfTheMemory)
{
    const uint64_t unit = 2 * page; // one page of payload and its header, rounded to pages
    // Six units in all, with two as the share of one unprivileged user and two as the reserve.
    // Unprivileged users together can thus hold four.
    MemoryBudget total(6 * unit, 2 * unit, 2 * unit);
    std::vector<std::unique_ptr<LyxGevUserClient>> clients;
    const auto take = [&](uid_t user, bool privileged) {
        // The client is kept even when its request is refused, since destroying a client gives
        // back what it holds. The first entry is therefore user 1001's first buffer.
        clients.push_back(std::make_unique<LyxGevUserClient>(ClientLimits { 8, 1u << 30, &total, user, privileged }));
        LyxGevUserClient& c = *clients.back();
        const gev::ShmRequest alloc { 1, page + 512 };
        const int started = c.ioctlShmStart(&alloc, sizeof alloc);
        if (started == 0) {
            _zub_iobmd_* md = nullptr;
            EXPECT_EQ(c.clientMemoryForType(0, &md), io::kIOReturnSuccess);
            zub_release_iobmd(md);
            const gev::ShmRequest end { 1, 0x7F0000000000 };
            EXPECT_EQ(c.ioctlShmEnd(&end, sizeof end), 0);
        }
        return started;
    };
    const struct {
        uid_t user;
        bool privileged;
        int want;
    } steps[] = {
        { 1001, false, 0 }, { 1001, false, 0 }, { 1001, false, -3 }, // its share, over two clients
        { 1002, false, 0 }, { 1002, false, 0 }, // the second user's
        { 1003, false, -3 }, // the rest is root's reserve
        { 0, true, 0 }, { 0, true, 0 }, { 0, true, -3 }, // root takes the reserve, then all is held
    };
    // Users 1001 and 1002 take two units each, which reaches the limit of four, so 1003 is refused
    // with two units still free. Root then takes units five and six, and its third request finds
    // nothing left.
    for (const auto& k : steps) {
        EXPECT_EQ(take(k.user, k.privileged), k.want) << "user " << k.user << " after " << total.used() / unit;
    }
    EXPECT_EQ(total.used(), 6 * unit);
    EXPECT_EQ(total.used_by(1001), 2 * unit);
    // User 1003 held nothing when refused, so the reserve stopped it and not its own share.
    EXPECT_TRUE(logged("user 1003 0 of"));
    clients.erase(clients.begin()); // one of user 1001's
    EXPECT_EQ(total.used_by(1001), unit);
    // Unprivileged use has dropped from four units to three, so one more fits. Root's two units do
    // not count against that limit; if they did, this request would fail.
    EXPECT_EQ(take(1003, false), 0);
    clients.clear();
    EXPECT_EQ(total.used(), 0u);
}

// A client without the service's rights sets the level of its own lines only; a privileged one, the service's.
TEST_F(UserClient, AnUnprivilegedClientsLogLevelChangesOnlyItsOwnLines)
{
    // Level 3 hides the [6] lines below unless a client's own level lets them through.
    zub_set_print_level(3);
    LyxGevUserClient member(ClientLimits { 4, 8u << 20, nullptr, 65534, false });
    const uint32_t seven = 7;
    EXPECT_EQ(member.externalMethod(kSetLogLevel, &seven, sizeof seven, nullptr, nullptr), io::kIOReturnSuccess);
    EXPECT_EQ(zub_get_print_level(), 3u);
    for (uint32_t refused : { 0u, 8u }) {
        EXPECT_EQ(member.externalMethod(kSetLogLevel, &refused, sizeof refused, nullptr, nullptr), io::kIOReturnError);
    }
    // Drops earlier lines, so that the checks below see only what is logged from here on.
    g_log.clear();
    cam_log(member.context(), "[6]gevfilter : <%d> the member's line\n", member.context()->id);
    cam_log(client->context(), "[6]gevfilter : <%d> root's line\n", client->context()->id);
    zub_print("[6]gevfilter : the service's line\n");
    EXPECT_TRUE(logged("the member's line"));
    EXPECT_FALSE(logged("root's line"));
    EXPECT_FALSE(logged("the service's line"));
    // A line of the member's packets, on the engine's way there.
    member.context()->param = param(4096, 1036);
    // The length of 7 is passed in place of the leader's real size to force the too-short error,
    // whose line must follow the member's level as well.
    EXPECT_EQ(cam_on_receive(member.context(), leader(1).data(), 7), -1);
    EXPECT_TRUE(logged("packet length is too short. 7."));

    // The fixture's client is privileged by default, so the same selector changes the level for
    // the whole process.
    EXPECT_EQ(call(kSetLogLevel, &seven, sizeof seven), io::kIOReturnSuccess);
    EXPECT_EQ(zub_get_print_level(), 7u);
}

TEST(PeerCheck, RootOwnUserAndGroupMembersMayConnect)
{
    const gid_t group = 4242;
    EXPECT_TRUE(peer_allowed(0, 0, group));
    // A group of -1 means that no group is set; the service's own user still gets in, whatever its
    // group.
    EXPECT_TRUE(peer_allowed(::geteuid(), 1, static_cast<gid_t>(-1)));
    EXPECT_TRUE(peer_allowed(54321, group, group)); // primary group
    EXPECT_FALSE(peer_allowed(54321, 100, group));
    // Without a group set, a foreign user has no way in.
    EXPECT_FALSE(peer_allowed(54321, 100, static_cast<gid_t>(-1)));
}

} // namespace
} // namespace gevfilter::test
