// The IOKit layer: no service by default, and a registered in-process service reached through it.
#include "lyx/iokit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lyx::iokit {
namespace {

class EchoClient final : public UserClient {
public:
    explicit EchoClient(int* closed) : closed_(closed) {}
    ~EchoClient() override { ++*closed_; }
    kern_return_t call_struct(uint32_t selector, const void* in, size_t in_size, void* out, size_t* out_size) override
    {
        if (selector != 7) {
            return kIOReturnUnsupported;
        }
        if (out == nullptr || out_size == nullptr || *out_size < in_size) {
            return kIOReturnBadArgument;
        }
        std::memcpy(out, in, in_size);
        *out_size = in_size;
        return kIOReturnSuccess;
    }
    kern_return_t map_memory(uint32_t, uint64_t* address, uint64_t* size) override
    {
        *address = reinterpret_cast<uint64_t>(page_);
        *size = sizeof page_;
        return kIOReturnSuccess;
    }
    kern_return_t unmap_memory(uint32_t, uint64_t address) override
    {
        return address == reinterpret_cast<uint64_t>(page_) ? kIOReturnSuccess : kIOReturnBadArgument;
    }

private:
    int* closed_;
    alignas(64) unsigned char page_[4096] = {};
};

class EchoService final : public Service {
public:
    std::unique_ptr<UserClient> open(uint32_t type) override
    {
        return type == 0 ? std::make_unique<EchoClient>(&closed) : nullptr;
    }
    int closed = 0;
};

TEST(IoKit, NoServiceOnThisSystem)
{
    EXPECT_EQ(IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("LyxGevService")), IO_OBJECT_NULL);
    io_connect_t c = 0;
    EXPECT_NE(IOServiceOpen(IO_OBJECT_NULL, mach_task_self(), 0, &c), kIOReturnSuccess);
    size_t out = 0;
    EXPECT_EQ(IOConnectCallStructMethod(12345, 1, nullptr, 0, nullptr, &out), kIOReturnNotOpen);
}

TEST(IoKit, RegisteredServiceIsMatchedOpenedCalledAndClosed)
{
    auto service = std::make_shared<EchoService>();
    {
        ServiceRegistration registration("EchoService", service);
        const io_service_t s = IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("EchoService"));
        ASSERT_NE(s, IO_OBJECT_NULL);
        io_connect_t c = 0;
        EXPECT_EQ(IOServiceOpen(s, mach_task_self(), 1, &c), kIOReturnError); // type refused
        ASSERT_EQ(IOServiceOpen(s, mach_task_self(), 0, &c), kIOReturnSuccess);
        EXPECT_EQ(IOObjectRelease(s), kIOReturnSuccess);

        const char in[4] = {'p', 'i', 'n', 'g'};
        char out[8] = {};
        size_t out_size = sizeof out;
        EXPECT_EQ(IOConnectCallStructMethod(c, 7, in, sizeof in, out, &out_size), kIOReturnSuccess);
        EXPECT_EQ(out_size, 4u);
        EXPECT_EQ(std::string(out, 4), "ping");
        EXPECT_EQ(IOConnectCallStructMethod(c, 8, in, sizeof in, out, &out_size), kIOReturnUnsupported);

        uint64_t address = 0, size = 0;
        ASSERT_EQ(IOConnectMapMemory(c, 0, mach_task_self(), &address, &size, kIOMapAnywhere), kIOReturnSuccess);
        EXPECT_EQ(size, 4096u);
        EXPECT_EQ(IOConnectUnmapMemory(c, 0, mach_task_self(), address), kIOReturnSuccess);

        EXPECT_EQ(IOServiceClose(c), kIOReturnSuccess);
        EXPECT_EQ(service->closed, 1);
        EXPECT_EQ(IOServiceClose(c), kIOReturnNotOpen);
    }
    EXPECT_EQ(IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("EchoService")), IO_OBJECT_NULL);
}

} // namespace
} // namespace lyx::iokit
