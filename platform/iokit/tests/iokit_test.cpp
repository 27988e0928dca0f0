// The IOKit layer: no service by default, a registered in-process service, and a service process behind a socket.
#include "lyx/iokit.h"
#include "lyx/iokit_wire.h"

#include <cstring>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lyx::iokit {
namespace {

// Tests the IOKit calls against two kinds of service: one registered in this process, and a small
// server thread reached through a real socket. The in-process client echoes its input and counts
// its closings. The server follows a fixed script by selector, so that a test can provoke an echo,
// a refusal, a call without an answer or the end of the service. Each socket test sets the socket
// folder before looking a service up, and closes its connection before the server is destroyed,
// since that waits for the server thread.
class EchoClient final : public UserClient {
public:
    explicit EchoClient(int* closed)
        : closed_(closed)
    {
    }
    // Runs when the connection is closed, which lets a test see that IOServiceClose really
    // destroys the client.
    ~EchoClient() override { ++*closed_; }
    kern_return_t call_struct(uint32_t selector, const void* in, size_t in_size, void* out, size_t* out_size) override
    {
        if (selector != 7) {
            return kIOReturnUnsupported;
        }
        // The room is checked before the copy; *out_size is the capacity on entry and the length
        // written on return.
        if (out == nullptr || out_size == nullptr || *out_size < in_size) {
            return kIOReturnBadArgument;
        }
        std::memcpy(out, in, in_size);
        *out_size = in_size;
        return kIOReturnSuccess;
    }
    // Hands out a page inside the client itself, so the address is valid only until the connection
    // is closed.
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
    // Points into the service, which must therefore outlive its clients.
    int* closed_;
    alignas(64) unsigned char page_[4096] = {};
};

class EchoService final : public Service {
public:
    std::unique_ptr<UserClient> open(uint32_t type) override
    {
        // Only type 0 opens; null for the others lets the test see how a refused opening is
        // reported.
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
    // 12345 was never returned by an opening, so the call must fail by its handle alone.
    EXPECT_EQ(IOConnectCallStructMethod(12345, 1, nullptr, 0, nullptr, &out), kIOReturnNotOpen);
}

TEST(IoKit, RegisteredServiceIsMatchedOpenedCalledAndClosed)
{
    // Held outside the inner block, so the closing count can be read and the last lookup fails
    // because the registration ended, not because the service was destroyed.
    auto service = std::make_shared<EchoService>();
    {
        ServiceRegistration registration("EchoService", service);
        const io_service_t s = IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("EchoService"));
        ASSERT_NE(s, IO_OBJECT_NULL);
        io_connect_t c = 0;
        EXPECT_EQ(IOServiceOpen(s, mach_task_self(), 1, &c), kIOReturnError); // type refused
        ASSERT_EQ(IOServiceOpen(s, mach_task_self(), 0, &c), kIOReturnSuccess);
        // The service handle is released before the first call: an open connection must work
        // without it.
        EXPECT_EQ(IOObjectRelease(s), kIOReturnSuccess);

        const char in[4] = { 'p', 'i', 'n', 'g' };
        char out[8] = {};
        size_t out_size = sizeof out;
        EXPECT_EQ(IOConnectCallStructMethod(c, 7, in, sizeof in, out, &out_size), kIOReturnSuccess);
        EXPECT_EQ(out_size, 4u);
        EXPECT_EQ(std::string(out, 4), "ping");
        // The earlier call left out_size at 4, but the echo client refuses selector 8 before it
        // looks at sizes.
        EXPECT_EQ(IOConnectCallStructMethod(c, 8, in, sizeof in, out, &out_size), kIOReturnUnsupported);

        uint64_t address = 0, size = 0;
        ASSERT_EQ(IOConnectMapMemory(c, 0, mach_task_self(), &address, &size, kIOMapAnywhere), kIOReturnSuccess);
        EXPECT_EQ(size, 4096u);
        EXPECT_EQ(IOConnectUnmapMemory(c, 0, mach_task_self(), address), kIOReturnSuccess);

        EXPECT_EQ(IOServiceClose(c), kIOReturnSuccess);
        EXPECT_EQ(service->closed, 1);
        // A second close finds no connection, and the client is not destroyed twice.
        EXPECT_EQ(IOServiceClose(c), kIOReturnNotOpen);
    }
    EXPECT_EQ(IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("EchoService")), IO_OBJECT_NULL);
}

// A service process in miniature: answers selector 7 with its input, maps one shared page, then stops.
// Selector 11 it never answers (a call that waits); at selector 9 it ends, as a killed service does.
class MiniServer {
public:
    explicit MiniServer(const std::string& path)
    {
        listen_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        // At most all but the last byte is copied, and the zeroed struct keeps that one as the
        // terminator.
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        ::unlink(path.c_str()); // left by an earlier server of the test
        ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&where), sizeof where);
        ::listen(listen_.get(), 4);
        page_.reset(::memfd_create("mini", MFD_CLOEXEC));
        ::ftruncate(page_.get(), 4096);
        // Started last: the socket already listens and the page has its size, so a client may
        // connect as soon as the constructor returns.
        thread_ = std::thread([this] { serve(); });
    }
    // Waits for serve to end, which needs the client to close or to send selector 9; with a
    // connection still open this would block.
    ~MiniServer() { ended(); }
    void ended()
    {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // The shared page as the server sees it.
    std::string page_text()
    {
        // One byte more than is read, so the text is terminated even if the page holds no zero.
        char text[16] = {};
        ::pread(page_.get(), text, sizeof text - 1, 0);
        return text;
    }

private:
    void serve()
    {
        // The first connection is the matching probe that the first opening takes over.
        UniqueFd client(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        std::vector<uint8_t> message(wire::kMaxMessage);
        for (;;) {
            const ssize_t n = wire::receive_message(client.get(), message.data(), message.size());
            // Also covers 0 for a closed connection and -1 for a failed receive. Returning closes
            // the accepted socket, which is how the client learns that the service has gone.
            if (n < static_cast<ssize_t>(sizeof(wire::Request))) {
                return; // the client closed: the service ends
            }
            wire::Request r;
            std::memcpy(&r, message.data(), sizeof r);
            {
                std::lock_guard guard(mutex_);
                // Maps and unmaps are recorded as 0, so they keep their place in the order without
                // looking like a call.
                selectors_.push_back(r.op == wire::kCall || r.op == wire::kPost ? r.selector : 0);
            }
            // Refusal is the default: selector 8, or any other without a branch below, is answered
            // as unsupported, for posts too. The request's tag goes back unchanged, for the client
            // to match.
            wire::Reply reply { r.tag, kIOReturnUnsupported, 0, 0, 0 };
            int fd = -1;
            if ((r.op == wire::kPost && r.selector == 7) || r.selector == 11) {
                continue; // a post taken is not answered
            }
            if (r.selector == 9) {
                return;
            }
            if (r.op == wire::kCall && r.selector == 7) {
                reply.result = kIOReturnSuccess;
                // Echoes no more than the caller can hold: 4 bytes of input with room for 8 return
                // 4, and with no output buffer 0.
                reply.output_size = std::min(r.input_size, r.output_capacity);
            } else if (r.op == wire::kMap) {
                reply.result = kIOReturnSuccess;
                reply.size = 4096;
                fd = page_.get();
            } else if (r.op == wire::kUnmap) {
                reply.result = kIOReturnSuccess;
            }
            // The echoed bytes come straight from the received message, just behind the request
            // header. Only a map passes a descriptor; the server keeps its own copy open for
            // page_text.
            wire::send_message(client.get(), &reply, sizeof reply, message.data() + sizeof r, reply.output_size, fd);
        }
    }
    UniqueFd listen_, page_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<uint32_t> selectors_;

public:
    // The selectors of the calls received, in their order.
    std::vector<uint32_t> selectors()
    {
        std::lock_guard guard(mutex_);
        return selectors_;
    }
};

// The socket folder of one test, pointed at while it lives.
struct SocketDir {
    // The folder must exist before a server binds a socket in it. Declare this before the server,
    // so that the server is destroyed first and the folder removed last.
    SocketDir()
    {
        std::filesystem::create_directories(dir);
        set_service_socket_dir(dir.string());
    }
    ~SocketDir()
    {
        set_service_socket_dir("");
        std::filesystem::remove_all(dir);
    }
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / ("lyxiokit_" + std::to_string(::getpid()));
};

// Finds and opens a service in one step and returns 0 if either fails, so a test needs to check
// only the result.
io_connect_t open_service(const char* name)
{
    const io_service_t s = IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching(name));
    io_connect_t c = 0;
    if (s == IO_OBJECT_NULL || IOServiceOpen(s, mach_task_self(), 0, &c) != kIOReturnSuccess) {
        c = 0;
    }
    IOObjectRelease(s);
    return c;
}

TEST(IoKit, AServiceProcessIsReachedThroughItsSocket)
{
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / ("lyxiokit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    set_service_socket_dir(dir.string());
    EXPECT_EQ(service_socket_path("MiniService"), (dir / "MiniService.sock").string());
    // The folder exists but no server has made its socket yet, so the lookup must find nothing.
    EXPECT_EQ(IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("MiniService")), IO_OBJECT_NULL);
    EXPECT_EQ(IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("../MiniService")), IO_OBJECT_NULL);
    {
        MiniServer server(service_socket_path("MiniService"));
        // The lookup itself connects, and the opening below reuses that connection. This matters
        // here, as the server accepts just one.
        const io_service_t s = IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("MiniService"));
        ASSERT_NE(s, IO_OBJECT_NULL);
        io_connect_t c = 0;
        ASSERT_EQ(IOServiceOpen(s, mach_task_self(), 0, &c), kIOReturnSuccess);
        IOObjectRelease(s);

        char out[8] = {};
        size_t out_size = sizeof out;
        EXPECT_EQ(IOConnectCallStructMethod(c, 7, "pong", 4, out, &out_size), kIOReturnSuccess);
        EXPECT_EQ(out_size, 4u);
        EXPECT_EQ(std::string(out, 4), "pong");
        // No output buffer and no size: the refusal still comes back as the result.
        EXPECT_EQ(IOConnectCallStructMethod(c, 8, nullptr, 0, nullptr, nullptr), kIOReturnUnsupported);

        uint64_t address = 0, size = 0;
        ASSERT_EQ(IOConnectMapMemory(c, 0, mach_task_self(), &address, &size, kIOMapAnywhere), kIOReturnSuccess);
        EXPECT_EQ(size, 4096u);
        // 7 bytes: the six letters and their terminating zero.
        std::memcpy(reinterpret_cast<void*>(address), "shared", 7);
        EXPECT_EQ(server.page_text(), "shared"); // one memory, two processes' views
        // The client knows a mapping by its start address only, so 8 bytes further on is refused
        // and the mapping stays for the next line.
        EXPECT_EQ(IOConnectUnmapMemory(c, 0, mach_task_self(), address + 8), kIOReturnBadArgument);
        EXPECT_EQ(IOConnectUnmapMemory(c, 0, mach_task_self(), address), kIOReturnSuccess);
        // Closing ends the server's receive loop; without it the destructor at the end of this
        // block would wait for ever.
        EXPECT_EQ(IOServiceClose(c), kIOReturnSuccess);
    }
    set_service_socket_dir("");
    std::filesystem::remove_all(dir);
}

TEST(IoKit, PostedCallsArriveInOrderWithoutWaitingAndTheirRefusalsAreCounted)
{
    SocketDir folder;
    MiniServer server(service_socket_path("MiniService"));
    const io_connect_t c = open_service("MiniService");
    ASSERT_NE(c, 0u);
    // The size is refused before the null input matters, and nothing is sent: the selectors
    // compared below do not include this post.
    EXPECT_EQ(IOConnectPostStructMethod(c, 7, nullptr, wire::kMaxData + 1), kIOReturnBadArgument);
    // More than the connection leaves unanswered at a time: the later ones are answered before they return.
    constexpr int kPosted = 100;
    for (int i = 0; i < kPosted; ++i) {
        EXPECT_EQ(IOConnectPostStructMethod(c, 8, "x", 1), kIOReturnSuccess); // the server refuses selector 8
    }
    // An accepted post gets no answer, so it must not change the count of refusals.
    EXPECT_EQ(IOConnectPostStructMethod(c, 7, "ok", 2), kIOReturnSuccess);
    char out[8] = {};
    size_t out_size = sizeof out;
    // Waiting for this answer also reads the refusals still queued before it, so the count below
    // is complete.
    EXPECT_EQ(IOConnectCallStructMethod(c, 7, "pong", 4, out, &out_size), kIOReturnSuccess);
    EXPECT_EQ(std::string(out, out_size), "pong"); // the answer of this call, not of a posted one
    // 63 refusals are read while the 64th post waits, that post counts its own, and the last call
    // reads the other 36: 100 in all.
    EXPECT_EQ(IOConnectPostRefusals(c), static_cast<uint64_t>(kPosted));
    // One list for posts and calls shows that the waiting post did not overtake the earlier ones:
    // a hundred 8s, then the posted 7 and the called 7.
    std::vector<uint32_t> expected(kPosted, 8);
    expected.insert(expected.end(), { 7, 7 });
    EXPECT_EQ(server.selectors(), expected);
    EXPECT_EQ(IOServiceClose(c), kIOReturnSuccess);
    EXPECT_EQ(IOConnectPostStructMethod(c, 7, "ok", 2), kIOReturnNotOpen);
    EXPECT_EQ(IOConnectPostRefusals(c), 0u);
}

// msync fails for a range that is not mapped, so this tests an address without reading it, which
// could crash the test.
bool mapped(uint64_t address)
{
    return ::msync(reinterpret_cast<void*>(address), 4096, MS_ASYNC) == 0;
}

TEST(IoKit, AServiceThatEndsFailsTheCallsInProgressAndLaterOnesAndItsMemoryIsOursToDrop)
{
    SocketDir folder;
    // The loss is found in two ways: by a caller blocked in a receive, and by the next send when
    // nobody was reading.
    for (const bool call_in_progress : { true, false }) {
        MiniServer server(service_socket_path("MiniService"));
        const io_connect_t c = open_service("MiniService");
        ASSERT_NE(c, 0u);
        uint64_t address = 0, size = 0;
        ASSERT_EQ(IOConnectMapMemory(c, 0, mach_task_self(), &address, &size, kIOMapAnywhere), kIOReturnSuccess);
        std::memcpy(reinterpret_cast<void*>(address), "frame", 6);
        if (call_in_progress) {
            // One call waits for an answer that never comes; the end of the service ends it.
            auto waiting = std::async(std::launch::async, [&] {
                char out[8];
                size_t out_size = sizeof out;
                return IOConnectCallStructMethod(c, 11, nullptr, 0, out, &out_size);
            });
            // Still waiting after 50 ms: the call has had time to be sent and to become the one
            // that reads the socket.
            ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
            // This call sleeps while the first one reads. When the server ends, the reader
            // receives 0, marks the connection dead and wakes it, so both return not open.
            EXPECT_EQ(IOConnectCallStructMethod(c, 9, nullptr, 0, nullptr, nullptr), kIOReturnNotOpen);
            // The limit makes a missed wake-up fail the test here.
            ASSERT_EQ(waiting.wait_for(std::chrono::seconds(2)), std::future_status::ready);
            EXPECT_EQ(waiting.get(), kIOReturnNotOpen);
        } else {
            // Gone while nobody waited: the next request finds out.
            EXPECT_EQ(IOConnectPostStructMethod(c, 9, nullptr, 0), kIOReturnSuccess);
            // Joining the server thread makes sure its socket is closed before the next request,
            // so the outcome does not depend on timing.
            server.ended();
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(address)), "frame"); // still ours to read
        // Succeeds though the service cannot answer: with the connection lost, the client drops
        // its own view. In the second round this request is the one whose failed send reveals the
        // loss.
        EXPECT_EQ(IOConnectUnmapMemory(c, 0, mach_task_self(), address), kIOReturnSuccess);
        EXPECT_FALSE(mapped(address));
        // The first unmap removed the record, so the address is unknown now and the error differs
        // from that of a lost connection.
        EXPECT_EQ(IOConnectUnmapMemory(c, 0, mach_task_self(), address), kIOReturnBadArgument);
        EXPECT_EQ(IOConnectCallStructMethod(c, 7, "pong", 4, nullptr, nullptr), kIOReturnNotOpen);
        EXPECT_EQ(IOConnectPostStructMethod(c, 7, "ok", 2), kIOReturnNotOpen);
        EXPECT_EQ(IOConnectMapMemory(c, 0, mach_task_self(), &address, &size, kIOMapAnywhere), kIOReturnNotOpen);
        // A lost connection still has an open handle, which must be closed like any other.
        EXPECT_EQ(IOServiceClose(c), kIOReturnSuccess);
    }
}

} // namespace
} // namespace lyx::iokit
