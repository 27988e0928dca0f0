// FakeDevice: an IDevice whose stream side the test drives: queues, deliveries and refusals.
#pragma once

#include "gev/device.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GenTL::test {

// The arguments of one FindAndSetMaxPacketSize call, kept so that a test can check which range was
// searched.
struct PacketSearch {
    unsigned lower, upper, step, timeout_ms;
};

// Buffers go from free_queue through Deliver to filled_queue, and GetFilledBuffer hands them back
// to the caller. The queues only borrow the PayloadBuffer pointers, while the memory made by
// AllocateBuffer belongs to pool. The mutex is not recursive, so code that holds it must not call
// a method that locks it.
class FakeDevice : public gev::IDevice {
public:
    // What the test sets up and reads back; guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable filled_cv;
    std::atomic<int> filled_waits { 0 }; // calls of GetFilledBuffer: a consumer waits on the stream
    unsigned last_wait_ms = 0; // the time-out of the latest of them
    // Any value but 0 is returned by Open and leaves the device closed.
    int open_result = 0;
    bool open = false;
    bool grabbing = false;
    bool refuse_queue = false;
    bool refuse_allocate = false;
    std::map<unsigned, unsigned> registers;
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x1000, 0);
    std::string url = "Local:fake.xml;1000;10";
    std::vector<PacketSearch> searches;
    std::deque<gev::PayloadBuffer*> free_queue, filled_queue;
    int memory_reads = 0, register_reads = 0;
    int interrupts = 0; // pending InterruptFilledWait calls
    // Set to true by the destructor when not null, so the flag it points at must outlive the
    // device.
    bool* destroyed = nullptr;

    // Fills the oldest queued buffer with `fill` and hands it to the filled queue; false with none queued.
    template <typename Fill> bool Deliver(Fill fill)
    {
        std::lock_guard lock(mutex);
        if (free_queue.empty()) {
            return false;
        }
        gev::PayloadBuffer* b = free_queue.front();
        free_queue.pop_front();
        // The callback runs with the mutex held, so it must not call a locking method of this
        // device. The buffer joins filled_queue only afterwards, so GetFilledBuffer cannot hand
        // out a half-filled one.
        fill(*b);
        filled_queue.push_back(b);
        filled_cv.notify_all();
        return true;
    }

    int Open(unsigned int) override
    {
        std::lock_guard lock(mutex);
        open = open_result == 0;
        return open_result;
    }
    int Close() override
    {
        std::lock_guard lock(mutex);
        open = false;
        return 0;
    }
    bool IsOpen() override
    {
        std::lock_guard lock(mutex);
        return open;
    }
    bool IsGrabbing() override
    {
        std::lock_guard lock(mutex);
        return grabbing;
    }
    int ReadRegister(unsigned int address, unsigned int& value) override
    {
        std::lock_guard lock(mutex);
        ++register_reads;
        const auto it = registers.find(address);
        // An address that was never set gives an error and leaves value untouched, rather than
        // reading as zero.
        if (it == registers.end()) {
            return 0x8003;
        }
        value = it->second;
        return 0;
    }
    int WriteRegister(unsigned int address, unsigned int value) override
    {
        std::lock_guard lock(mutex);
        registers[address] = value;
        return 0;
    }
    int ReadRegisterBatch(unsigned int*, unsigned int*, int*, unsigned int) override { return 0; }
    int WriteRegisterBatch(unsigned int*, unsigned int*, int*, unsigned int) override { return 0; }
    int ReadMemory(unsigned int address, unsigned char* data, unsigned int length) override
    {
        std::lock_guard lock(mutex);
        ++memory_reads;
        // The sum is made in 64 bits, because 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass.
        // With the default 0x1000 bytes, reading 0x10 bytes at 0xFF0 ends exactly at the limit and
        // succeeds, while 0x11 bytes are refused.
        if (uint64_t { address } + length > memory.size()) {
            return -4;
        }
        std::memcpy(data, memory.data() + address, length);
        return 0;
    }
    int WriteMemory(unsigned int address, unsigned char* data, unsigned int length) override
    {
        std::lock_guard lock(mutex);
        if (uint64_t { address } + length > memory.size()) {
            return -4;
        }
        std::memcpy(memory.data() + address, data, length);
        return 0;
    }
    int GetURL(char* text, unsigned int capacity) override
    {
        std::lock_guard lock(mutex);
        // The text is copied without a terminating zero and its length is returned, 22 for the
        // default URL. A result of 0 means an empty URL or too little room.
        if (url.empty() || url.size() > capacity) {
            return 0;
        }
        std::memcpy(text, url.data(), url.size());
        return static_cast<int>(url.size());
    }
    int FindAndSetMaxPacketSize(
        unsigned int lower, unsigned int upper, unsigned int step, unsigned int timeout_ms) override
    {
        std::lock_guard lock(mutex);
        searches.push_back({ lower, upper, step, timeout_ms });
        return 0;
    }
    int OpenStream() override { return 0; }
    int CloseStream() override
    {
        std::lock_guard lock(mutex);
        // A reader blocked in GetFilledBuffer wakes on the notification below, finds grabbing over
        // and the queue empty, and returns false.
        grabbing = false;
        free_queue.clear();
        filled_queue.clear();
        filled_cv.notify_all();
        return 0;
    }
    int StartStream() override
    {
        std::lock_guard lock(mutex);
        grabbing = true;
        return 0;
    }
    int StopStream() override { return CloseStream(); }
    bool AllocateBuffer(gev::PayloadBuffer* b) override
    {
        std::lock_guard lock(mutex);
        // A buffer that already has memory is refused, so a pointer set by the caller is not
        // replaced.
        if (refuse_allocate || b->size == 0 || b->buffer != nullptr) {
            return false;
        }
        pool.push_back(std::make_unique<uint8_t[]>(b->size));
        b->buffer = pool.back().get();
        return true;
    }
    bool ReleaseBuffer(gev::PayloadBuffer* b) override
    {
        std::lock_guard lock(mutex);
        if (grabbing) {
            return false;
        }
        // Only memory found in pool is freed and its pointer cleared. Any other pointer stays as
        // it is, and the call still succeeds.
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            if (it->get() == b->buffer) {
                pool.erase(it);
                b->buffer = nullptr;
                break;
            }
        }
        // Both queues lose all their buffers, not just b, so the others must be queued again
        // before Deliver can use them.
        free_queue.clear();
        filled_queue.clear();
        return true;
    }
    bool QueueFreeBuffer(gev::PayloadBuffer* b) override
    {
        std::lock_guard lock(mutex);
        if (refuse_queue || b->buffer == nullptr) {
            return false;
        }
        free_queue.push_back(b);
        return true;
    }
    bool GetFilledBuffer(gev::PayloadBuffer** b, unsigned int timeout_ms) override
    {
        std::unique_lock lock(mutex);
        last_wait_ms = timeout_ms;
        ++filled_waits;
        // As the core's: a delivery, an interrupt or the end of grabbing ends the wait.
        filled_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            // Frames and the end of grabbing are tested first, so they do not use up an interrupt.
            // Otherwise each pending interrupt ends one wait, even one that starts later: with
            // interrupts at 2, the next two empty waits return at once and the third waits for its
            // time-out.
            if (!filled_queue.empty() || !grabbing) {
                return true;
            }
            const bool interrupted = interrupts > 0;
            interrupts -= interrupted ? 1 : 0;
            return interrupted;
        });
        if (filled_queue.empty()) {
            return false;
        }
        *b = filled_queue.front();
        filled_queue.pop_front();
        return true;
    }
    void InterruptFilledWait() override
    {
        std::lock_guard lock(mutex);
        ++interrupts;
        filled_cv.notify_all();
    }
    bool DiscardFilledBuffer() override
    {
        std::lock_guard lock(mutex);
        // The discarded buffers go behind those already free, oldest first: free 3 and filled 1, 2
        // become free 3, 1, 2.
        for (gev::PayloadBuffer* b : filled_queue) {
            free_queue.push_back(b);
        }
        filled_queue.clear();
        return true;
    }
    // The device deletes itself, so it must come from new unless a derived class overrides this.
    // The protected destructor keeps other code from deleting it directly.
    void Release() override { delete this; }
    bool UsesKernelPath() const override { return false; }
    bool StreamLost() const override { return false; }
    unsigned GetManufactureType() const override { return 0; }

protected:
    ~FakeDevice() override
    {
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }

private:
    std::vector<std::unique_ptr<uint8_t[]>> pool;
};

} // namespace GenTL::test
