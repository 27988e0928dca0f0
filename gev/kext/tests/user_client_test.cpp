// The client's selectors: argument checks, results, the shared-memory transaction and the per-client bounds.
#include "engine_fixture.h"
#include "server.h"
#include "user_client.h"

#include <memory>
#include <unistd.h>

namespace gevfilter::test {
namespace {

class UserClient : public EngineTest {
protected:
    io::kern_return_t call(
        uint32_t selector, const void* in, size_t in_size, void* out = nullptr, size_t* out_size = nullptr)
    {
        return client->externalMethod(selector, in, in_size, out, out_size);
    }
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
        EXPECT_EQ(shm_start(1, 512 + payload), 0);
        _zub_iobmd_* md = nullptr;
        EXPECT_EQ(client->clientMemoryForType(0, &md), io::kIOReturnSuccess);
        zub_release_iobmd(md);
        EXPECT_EQ(shm_end(1, client_address), 0);
        return zub_iobmd_address(md);
    }
    static uint64_t field(const uint8_t* header, size_t offset)
    {
        uint64_t v;
        std::memcpy(&v, header + offset, 8);
        return v;
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        client = std::make_unique<LyxGevUserClient>(ClientLimits { 4, 8u << 20 });
    }
    void TearDown() override
    {
        client.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<LyxGevUserClient> client;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
};

TEST_F(UserClient, ResultsOfTheSelectors)
{
    uint16_t version = 0;
    size_t one = 1, two = 2;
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
    const uint32_t level = 9;
    EXPECT_EQ(call(0xC0047A14u, &level, 4), io::kIOReturnSuccess); // any value is accepted, 9 changes nothing
    EXPECT_EQ(zub_get_print_level(), 6u);
    const uint32_t mode = 2;
    EXPECT_EQ(call(0xC0047A05u, &mode, 4), io::kIOReturnSuccess);
    uint64_t address = 0;
    size_t eight = 8;
    EXPECT_EQ(call(0xC0047A09u, nullptr, 0, &address, &eight), io::kIOReturnError); // idle
    const _grab_param_ p = param(4096, 1036);
    EXPECT_EQ(call(0xC0047A02u, &p, 79), io::kIOReturnError);
    EXPECT_EQ(call(0xC0047A02u, &p, 80), io::kIOReturnError); // no buffer
}

TEST_F(UserClient, ATransactionRunsStepByStep)
{
    EXPECT_EQ(shm_start(1, 320 * page + 512), 0);
    EXPECT_EQ(client->shm_size(), 321 * page);
    EXPECT_EQ(shm_start(1, 4096), -2); // one transaction at a time; the first stays
    EXPECT_EQ(client->shm_state(), SHMM_ALLOCATED);
    EXPECT_EQ(shm_end(1, 0x1000), -2);
    _zub_iobmd_* md = nullptr;
    EXPECT_EQ(client->clientMemoryForType(1, &md), io::kIOReturnBadArgument);
    ASSERT_EQ(client->clientMemoryForType(0, &md), io::kIOReturnSuccess);
    EXPECT_EQ(zub_iobmd_size(md), 321 * page);
    zub_release_iobmd(md);
    EXPECT_EQ(client->shm_state(), SHMM_MAPPED);
    EXPECT_EQ(shm_end(2, 0x1000), -1);
    EXPECT_EQ(shm_end(1, 0x7F0000000000), 0);
    EXPECT_EQ(client->shm_state(), SHMM_IDLE);
    EXPECT_EQ(shm_end(1, 0x7F0000000000), -2);
    const uint8_t* header = zub_iobmd_address(md);
    EXPECT_EQ(field(header, 8), 321 * page - 512);

    // Release: the descriptor handle starts it, the buffer handle ends it.
    EXPECT_EQ(shm_start(2, 0x12345), -1);
    ASSERT_EQ(shm_start(2, field(header, 16)), 0);
    ASSERT_EQ(client->clientMemoryForType(0, &md), io::kIOReturnSuccess);
    zub_release_iobmd(md);
    EXPECT_EQ(shm_end(2, field(header, 0)), 0);
    EXPECT_EQ(client->context()->buffer_count, 0u);
    EXPECT_EQ(shm_start(3, 1), -1);
    EXPECT_EQ(shm_start(1, 0), -1);
}

TEST_F(UserClient, DeletingWhileGrabbingIsBusyAndTheBufferStays)
{
    const uint8_t* header = allocate(4096, 0x7F0000000000);
    const _grab_param_ p = param(4096, 1036);
    ASSERT_EQ(call(0xC0047A02u, &p, sizeof p), io::kIOReturnSuccess);
    ASSERT_EQ(shm_start(2, field(header, 16)), 0);
    _zub_iobmd_* md = nullptr;
    client->clientMemoryForType(0, &md);
    zub_release_iobmd(md);
    const gev::ShmRequest end { 2, field(header, 0) };
    EXPECT_EQ(client->externalMethod(0xC0047A2Au, &end, sizeof end, nullptr, nullptr), io::kIOReturnBusy);
    EXPECT_EQ(client->shm_state(), SHMM_IDLE);
    EXPECT_EQ(client->context()->buffer_count, 1u);
    const uint64_t handle = field(header, 0);
    EXPECT_EQ(call(0xC0047A04u, &handle, 8), io::kIOReturnError); // blank already
    EXPECT_EQ(call(0xC0047A03u, nullptr, 0), io::kIOReturnSuccess);
}

TEST_F(UserClient, AllocationsAreBoundedPerClient)
{
    for (int i = 0; i < 4; ++i) {
        allocate(4096, 0x7F0000000000 + static_cast<uint64_t>(i) * 0x10000);
    }
    EXPECT_EQ(shm_start(1, 4096), -3); // a fifth buffer
    EXPECT_EQ(client->shm_state(), SHMM_IDLE);
    client.reset();
    client = std::make_unique<LyxGevUserClient>(ClientLimits { 100, 64 * 1024 });
    EXPECT_EQ(shm_start(1, 65 * 1024), -1);
}

TEST(PeerCheck, RootOwnUserAndGroupMembersMayConnect)
{
    const gid_t group = 4242;
    EXPECT_TRUE(peer_allowed(0, 0, group));
    EXPECT_TRUE(peer_allowed(::geteuid(), 1, static_cast<gid_t>(-1)));
    EXPECT_TRUE(peer_allowed(54321, group, group)); // primary group
    EXPECT_FALSE(peer_allowed(54321, 100, group));
    EXPECT_FALSE(peer_allowed(54321, 100, static_cast<gid_t>(-1)));
}

} // namespace
} // namespace gevfilter::test
