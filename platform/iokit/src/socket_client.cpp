// A user client in a service process: requests tagged so that a blocking call never holds up the others.
#include "socket_client.h"

#include "lyx/iokit_wire.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace lyx::iokit {

namespace {

// Turns client calls into tagged messages on a Unix socket and matches the replies to their
// callers. A service hands a connected descriptor to a new client, whose calls, maps and unmaps go
// through transact. No thread is kept for reading: one waiting caller at a time receives, stores
// the reply in the slot of its tag and wakes the rest. The mutex guards slots, mappings and
// connection state but is released around socket I/O. Once marked dead, a connection stays dead.
constexpr auto kConnectTimeLimit = std::chrono::milliseconds(1000);
// For the first 50 ms the connect loop only yields between tries; from there to 1000 ms it sleeps
// 5 ms each time, at most about 190 more tries.
constexpr auto kEagerRetries = std::chrono::milliseconds(50);

UniqueFd connect_to(const std::string& path)
{
    sockaddr_un where {};
    // The zeroed struct supplies the terminating zero only if the path is shorter than the array:
    // of Linux's 108 bytes a path may fill 107, and a longer one is refused, not cut.
    if (path.empty() || path.size() >= sizeof where.sun_path) {
        return {};
    }
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, path.data(), path.size());
    // A service whose queue is full (busy, or held up) does not keep the client waiting: the connect is retried for a
    // bounded time and then given up, so the caller takes its other path. The first retries follow at once: other
    // clients connecting in a loop take every place that comes free in the queue, and one that waited between tries
    // (or slept in the kernel's line for a place) would never be there first.
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    while (::connect(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        // On a non-blocking Unix socket EAGAIN means the listener's queue is full. Other errors,
        // such as a missing socket file, are taken as final.
        if (errno != EAGAIN && errno != EINTR) {
            return {};
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= kConnectTimeLimit) {
            return {};
        }
        if (waited < kEagerRetries) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Replies are read with a blocking receive. Left non-blocking, an empty socket would give an
    // error there and transact would mark the connection dead.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return {};
    }
    return fd;
}

// The slot of one waiting request: the reading thread fills it and the request's own thread moves
// it out.
struct Answer {
    bool done = false;
    std::vector<uint8_t> message;
    UniqueFd fd;
};

class SocketClient final : public UserClient {
public:
    explicit SocketClient(UniqueFd fd)
        : fd_(std::move(fd))
    {
    }
    // Mappings the caller never unmapped are dropped without telling the service, so addresses
    // from map_memory end with the client.
    ~SocketClient() override
    {
        ::shutdown(fd_.get(), SHUT_RDWR);
        for (const auto& [address, size] : mappings_) {
            ::munmap(reinterpret_cast<void*>(address), size);
        }
    }

    kern_return_t call_struct(
        uint32_t selector, const void* input, size_t input_size, void* output, size_t* output_size) override
    {
        return call(selector, -1, input, input_size, output, output_size);
    }
    kern_return_t call_struct_with_descriptor(uint32_t selector, int descriptor, const void* input, size_t input_size,
        void* output, size_t* output_size) override
    {
        return call(selector, descriptor, input, input_size, output, output_size);
    }

    kern_return_t call(
        uint32_t selector, int descriptor, const void* input, size_t input_size, void* output, size_t* output_size)
    {
        const size_t capacity = output_size ? *output_size : 0;
        if (input_size > wire::kMaxData || (input_size != 0 && input == nullptr)) {
            return kIOReturnBadArgument;
        }
        wire::Request r { 0, wire::kCall, selector, static_cast<uint32_t>(input_size),
            static_cast<uint32_t>(std::min(capacity, wire::kMaxData)), 0, 0 };
        Answer a;
        const kern_return_t sent = transact(r, input, a, descriptor);
        if (sent != kIOReturnSuccess) {
            return sent;
        }
        wire::Reply reply;
        std::memcpy(&reply, a.message.data(), sizeof reply);
        // The smallest of what the service claims, what the caller can hold and what arrived: a
        // claim of 100 bytes, room for 64 and 40 received copies 40. transact has ensured a whole
        // Reply, so the subtraction cannot wrap.
        const size_t returned = std::min<size_t>({ reply.output_size, capacity, a.message.size() - sizeof reply });
        if (output != nullptr && returned != 0) {
            std::memcpy(output, a.message.data() + sizeof reply, returned);
        }
        // After a failed result the caller's size stays as it was, though returned bytes may have
        // been copied.
        if (output_size != nullptr && reply.result == kIOReturnSuccess) {
            *output_size = returned;
        }
        return reply.result;
    }

    // Success means the message was sent, not that the service accepted it. Posts 1 to 63 since
    // the last transact go straight out; the 64th becomes a call, whose wait reads the queued
    // refusals and whose transact resets the count.
    kern_return_t post_struct(uint32_t selector, const void* input, size_t input_size) override
    {
        if (input_size > wire::kMaxData || (input_size != 0 && input == nullptr)) {
            return kIOReturnBadArgument;
        }
        bool wait = false;
        {
            std::lock_guard guard(mutex_);
            if (dead_) {
                return kIOReturnNotOpen;
            }
            // Refusals wait in our receive queue until a call reads them: now and then a post waits like a call.
            wait = ++posts_since_call_ >= kMaxPosted;
        }
        if (wait) {
            const kern_return_t kr = call(selector, -1, input, input_size, nullptr, nullptr);
            // The outcome is known here, but a refusal still shows only in the counter, so a
            // waiting post looks to its caller like any other.
            if (kr != kIOReturnSuccess && kr != kIOReturnNotOpen) {
                ++refusals_;
            }
            return kr == kIOReturnNotOpen ? kr : kIOReturnSuccess;
        }
        // Waiting requests take tags from 1 up, so a refusal of this post, sent back with tag 0,
        // is counted and not delivered.
        const wire::Request r { 0, wire::kPost, selector, static_cast<uint32_t>(input_size), 0, 0, 0 };
        if (!wire::send_message(fd_.get(), &r, sizeof r, input, r.input_size)) {
            note_send_failure();
            return kIOReturnNotOpen;
        }
        return kIOReturnSuccess;
    }
    uint64_t post_refusals() const override { return refusals_; }

    kern_return_t map_memory(uint32_t memory_type, uint64_t* address, uint64_t* size) override
    {
        Answer a;
        const kern_return_t sent = transact({ 0, wire::kMap, memory_type, 0, 0, 0, 0 }, nullptr, a);
        if (sent != kIOReturnSuccess) {
            return sent;
        }
        wire::Reply reply;
        std::memcpy(&reply, a.message.data(), sizeof reply);
        if (reply.result != kIOReturnSuccess) {
            return reply.result;
        }
        if (!a.fd || reply.size == 0) {
            return kIOReturnError;
        }
        // The mapping outlives the descriptor, which closes on return.
        void* p = ::mmap(nullptr, reply.size, PROT_READ | PROT_WRITE, MAP_SHARED, a.fd.get(), 0);
        if (p == MAP_FAILED) {
            return kIOReturnNoMemory;
        }
        *address = reinterpret_cast<uint64_t>(p);
        *size = reply.size;
        std::lock_guard guard(mutex_);
        mappings_[*address] = reply.size;
        return kIOReturnSuccess;
    }

    kern_return_t unmap_memory(uint32_t memory_type, uint64_t address) override
    {
        uint64_t size = 0;
        {
            std::lock_guard guard(mutex_);
            // Only the exact start address from map_memory is accepted; one inside the mapping is
            // refused without asking the service.
            auto it = mappings_.find(address);
            if (it == mappings_.end()) {
                return kIOReturnBadArgument;
            }
            size = it->second;
        }
        // The service is asked before the view is dropped: if it refuses, the memory stays mapped
        // and recorded.
        Answer a;
        const kern_return_t sent = transact({ 0, wire::kUnmap, memory_type, 0, 0, 0, address }, nullptr, a);
        kern_return_t result = sent;
        if (sent == kIOReturnSuccess) {
            wire::Reply reply;
            std::memcpy(&reply, a.message.data(), sizeof reply);
            result = reply.result;
        } else if (sent == kIOReturnNotOpen && lost()) {
            // The service is gone and holds nothing of this memory any more: only our view of it is left to drop.
            result = kIOReturnSuccess;
        }
        if (result == kIOReturnSuccess) {
            ::munmap(reinterpret_cast<void*>(address), size);
            std::lock_guard guard(mutex_);
            mappings_.erase(address);
        }
        return result;
    }

private:
    // Sends one request and waits for its reply; whichever caller waits reads for all of them.
    kern_return_t transact(wire::Request r, const void* input, Answer& answer, int pass_fd = -1)
    {
        std::unique_lock lock(mutex_);
        if (dead_) {
            return kIOReturnNotOpen;
        }
        r.tag = next_tag_++;
        posts_since_call_ = 0;
        // The slot must exist before the send: another thread may receive this reply before we
        // hold the lock again. Without a slot it would be counted as a refused post and this
        // caller would go on waiting.
        auto& slot = answers_[r.tag];
        (void)slot;
        lock.unlock();
        if (!wire::send_message(fd_.get(), &r, sizeof r, input, r.input_size, pass_fd)) {
            note_send_failure();
            lock.lock();
            answers_.erase(r.tag);
            return kIOReturnNotOpen;
        }
        lock.lock();
        for (;;) {
            auto it = answers_.find(r.tag);
            // Tested before dead_, so a reply that arrived before the connection ended is still
            // delivered.
            if (it->second.done) {
                answer = std::move(it->second);
                answers_.erase(it);
                return answer.message.size() >= sizeof(wire::Reply) ? kIOReturnSuccess : kIOReturnError;
            }
            if (dead_) {
                answers_.erase(it);
                return kIOReturnNotOpen;
            }
            // The others sleep until a message has been handled, then collect their reply or take
            // over the reading.
            if (reading_) {
                changed_.wait(lock);
                continue;
            }
            reading_ = true;
            lock.unlock();
            std::vector<uint8_t> message(wire::kMaxMessage);
            UniqueFd fd;
            const ssize_t n = wire::receive_message(fd_.get(), message.data(), message.size(), &fd);
            lock.lock();
            reading_ = false;
            if (n < static_cast<ssize_t>(sizeof(wire::Reply))) {
                // 0 means the service closed and a negative value a failed or truncated receive;
                // both end the connection for every caller. A message shorter than a Reply is
                // dropped and reading goes on.
                dead_ = n <= 0 || dead_;
            } else {
                message.resize(static_cast<size_t>(n));
                uint32_t tag;
                // The reply may be another caller's: a reader waiting for tag 5 can receive 6,
                // store it and go round again.
                std::memcpy(&tag, message.data(), sizeof tag);
                if (auto target = answers_.find(tag); target != answers_.end()) {
                    target->second.done = true;
                    target->second.message = std::move(message);
                    target->second.fd = std::move(fd);
                } else {
                    ++refusals_; // only refused posts are answered, with no call waiting for them
                }
            }
            // All are woken, because the reply's owner must collect it and, if the reader has its
            // own answer, another waiter must read next.
            changed_.notify_all();
        }
    }

    bool lost()
    {
        std::lock_guard guard(mutex_);
        return dead_;
    }
    // A send that finds the socket broken means the service has gone, even when no reply was being read.
    void note_send_failure()
    {
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            std::lock_guard guard(mutex_);
            dead_ = true;
            changed_.notify_all();
        }
    }

    UniqueFd fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, Answer> answers_;
    static constexpr uint32_t kMaxPosted = 64;
    uint32_t posts_since_call_ = 0;
    // Atomic because post_struct and post_refusals use it without the mutex.
    std::atomic<uint64_t> refusals_ { 0 };
    std::map<uint64_t, uint64_t> mappings_;
    uint32_t next_tag_ = 1;
    bool reading_ = false;
    bool dead_ = false;
};

class SocketService final : public Service {
public:
    SocketService(std::string path, UniqueFd first)
        : path_(std::move(path))
        , first_(std::move(first))
    {
    }
    std::unique_ptr<UserClient> open(uint32_t) override
    {
        UniqueFd fd;
        {
            std::lock_guard guard(mutex_);
            // Under the lock only one opening can take this connection. Later ones connect anew,
            // outside the lock because that can last a second.
            fd = std::move(first_);
        }
        if (!fd) {
            fd = connect_to(path_);
        }
        return fd ? std::make_unique<SocketClient>(std::move(fd)) : nullptr;
    }

private:
    std::string path_;
    std::mutex mutex_;
    UniqueFd first_; // the connection that found the service serves its first opening
};

} // namespace

std::shared_ptr<Service> connect_socket_service(const std::string& path)
{
    UniqueFd fd = connect_to(path);
    return fd ? std::make_shared<SocketService>(path, std::move(fd)) : nullptr;
}

} // namespace lyx::iokit
