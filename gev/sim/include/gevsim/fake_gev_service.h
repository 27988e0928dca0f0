// An in-process stand-in for the packet-filter kernel service, registered through the IOKit layer's seam.
#pragma once

#include "gev/filter_abi.h"

#include <atomic>
#include <cstdint>
#include <lyx/iokit.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace gev::sim {

// What the test makes the "kernel" write into the next blank buffer.
struct FakeFrame {
    uint64_t block_id = 0;
    uint32_t result = 0;
    bool leader = true;
    bool trailer = true;
    uint32_t packets_received = 3;
    uint32_t packets_expected = 3;
    uint32_t packets_requested = 0;
    uint32_t pixel_format = 0x01080001;
    uint32_t size_x = 0;
    uint32_t size_y = 0;
    uint64_t timestamp = 0;
    std::vector<uint8_t> payload;
};

class FakeConnection;

class FakeGevService final : public lyx::iokit::Service, public std::enable_shared_from_this<FakeGevService> {
public:
    std::unique_ptr<lyx::iokit::UserClient> open(uint32_t type) override;

    // Fills the oldest blank buffer of the grabbing connection; false when there is none.
    bool fill(const FakeFrame& frame);
    // Ends the service under its open connections (a service process killed): each call fails with "not open".
    void end();
    int connections() const;
    std::optional<_grab_param_> grab_param() const;
    size_t blank_buffers() const;
    std::atomic<bool> refuse_release { false };
    std::atomic<int> queue_calls { 0 };

private:
    friend class FakeConnection;
    mutable std::mutex mutex_;
    std::vector<FakeConnection*> open_;
};

// Registers a fresh fake under the service name for the life of the object.
class FakeGevServiceRegistration {
public:
    FakeGevServiceRegistration();
    FakeGevService& service() { return *service_; }

private:
    std::shared_ptr<FakeGevService> service_;
    lyx::iokit::ServiceRegistration registration_;
};

} // namespace gev::sim
