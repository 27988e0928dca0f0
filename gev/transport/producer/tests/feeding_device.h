// FeedingDevice: a fake device the test owns, that streams stamped frames from a thread of its own.
#pragma once

#include "fake_device.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace GenTL::test {

class FeedingDevice final : public FakeDevice {
public:
    FeedingDevice() = default;
    // The test owns it: the device module's release only marks it released.
    ~FeedingDevice() override { StopFeeding(); }

    void Release() override { released = true; }

    // Every `period` the oldest queued buffer is filled: its first 8 bytes and its block id carry the same number.
    void StartFeeding(std::chrono::microseconds period)
    {
        feeder_ = std::jthread([this, period](std::stop_token stop) {
            while (!stop.stop_requested()) {
                Deliver([this](gev::PayloadBuffer& b) {
                    const uint64_t stamp = ++fed;
                    std::memcpy(b.buffer, &stamp, sizeof stamp);
                    b.block_id = stamp;
                    b.complete = true;
                    b.payload_type = 1;
                    b.size_x = 8;
                    b.size_y = 1;
                    b.bytes_copied = sizeof stamp;
                    b.payload_bytes_received = sizeof stamp;
                });
                std::this_thread::sleep_for(period);
            }
        });
    }
    void StopFeeding()
    {
        feeder_.request_stop();
        if (feeder_.joinable()) {
            feeder_.join();
        }
    }

    bool AllocateBuffer(gev::PayloadBuffer* b) override
    {
        const bool allocated = FakeDevice::AllocateBuffer(b);
        if (allocated) {
            std::lock_guard lock(mutex);
            allocations_.insert(b->buffer);
        }
        return allocated;
    }
    // One buffer leaves the core's queues, the others stay where they are, as in the core.
    bool ReleaseBuffer(gev::PayloadBuffer* b) override
    {
        std::unique_lock lock(mutex);
        if (grabbing) {
            return false;
        }
        std::erase(free_queue, b);
        std::erase(filled_queue, b);
        void* memory = b->buffer;
        if (allocations_.erase(memory) == 0) {
            return true; // the consumer's memory
        }
        const auto kept_free = free_queue;
        const auto kept_filled = filled_queue;
        lock.unlock();
        const bool released_now = FakeDevice::ReleaseBuffer(b);
        lock.lock();
        free_queue = kept_free;
        filled_queue = kept_filled;
        if (!released_now) {
            allocations_.insert(memory);
        }
        return released_now;
    }
    size_t Allocations()
    {
        std::lock_guard lock(mutex);
        return allocations_.size();
    }

    std::atomic<uint64_t> fed { 0 };
    std::atomic<bool> released { false };

private:
    std::set<void*> allocations_;
    std::jthread feeder_;
};

} // namespace GenTL::test
