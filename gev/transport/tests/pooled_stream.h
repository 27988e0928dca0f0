// A stream channel stand-in for driving the frame assembly directly: a few buffers, and a record of
// what the assembly delivered and asked for.
#pragma once

#include "gev/payload_buffer.h"
#include "stream_interface.h"

#include <atomic>
#include <deque>
#include <vector>

namespace gev::sim {

struct ResendRequest {
    uint64_t block;
    uint32_t first, last;
    bool operator==(const ResendRequest&) const = default;
};

class PooledStream final : public IStreamChannel {
public:
    // `recycle`: delivered buffers go straight back to the free list, as a consumer that keeps up would do.
    PooledStream(size_t buffers, size_t capacity, bool recycle = false, unsigned manufacture_type = 0)
        : storage(buffers, std::vector<uint8_t>(capacity, 0xEE))
        , descs(buffers)
        , recycle_(recycle)
        , type_(manufacture_type)
    {
        for (size_t i = 0; i < buffers; ++i) {
            descs[i].buffer = storage[i].data();
            descs[i].size = capacity;
            free.push_back(&descs[i]);
        }
    }
    bool PopFromPool(void*& d) override
    {
        if (free.empty()) {
            return false;
        }
        d = free.front();
        free.pop_front();
        return true;
    }
    void PushToQueue(void* d) override
    {
        auto* b = static_cast<PayloadBuffer*>(d);
        ++delivered;
        complete += b->complete;
        if (recycle_) {
            free.push_back(b);
        } else {
            history.push_back(*b);
            filled.push_back(b);
        }
    }
    int PacketResend(unsigned long long block, unsigned first, unsigned last, bool) override
    {
        if (!recycle_) {
            requests.push_back({ block, first, last });
        }
        return 0;
    }
    unsigned GetBytesToRecv() override
    {
        ++bytes_queries; // once per check of the resend thread
        return bytes_waiting;
    }
    unsigned GetManufactureType() override { return type_; }
    bool TakesResend() override { return takes_resend; }

    std::vector<std::vector<uint8_t>> storage;
    std::vector<PayloadBuffer> descs;
    std::deque<PayloadBuffer*> free;
    std::vector<PayloadBuffer*> filled;
    std::vector<ResendRequest> requests;
    std::vector<PayloadBuffer> history; // each delivered record as it was delivered (not when recycling)
    bool takes_resend = true; // read when an acquisition is made
    unsigned bytes_waiting = 0;
    std::atomic<int> bytes_queries { 0 };
    int delivered = 0;
    int complete = 0;

private:
    bool recycle_;
    unsigned type_;
};

} // namespace gev::sim
