// CMessageChannel: the socket on which a device sends events, with the thread that acknowledges them.
#pragma once

#include "gev/control_channel.h"
#include "gev/udp.h"
#include "log_limit.h"

#include <atomic>
#include <thread>

namespace gev {

class CMessageChannel {
public:
    CMessageChannel(IControlChannel& device, AddressWord adapter_ip, AddressWord device_ip);
    ~CMessageChannel();
    CMessageChannel(const CMessageChannel&) = delete;
    CMessageChannel& operator=(const CMessageChannel&) = delete;

    int Open();
    int OpenMC();
    // Stops the thread, writes MCP := 0 and closes the socket; false when it was not open.
    bool Close();
    bool IsOpen() const { return socket_.IsOpen(); }
    // Handles one event datagram; returns the number of entries read, -1 when it was ignored. A device that
    // floods gets a few lines a second and a count of the rest.
    int OnRcv(const char* data, int size, AddressWord from, uint16_t from_port);

private:
    void MessageThread();
    void stop_thread();

    IControlChannel& device_;
    CUdp socket_;
    std::thread thread_;
    std::atomic<bool> running_ { false };
    AddressWord adapter_ip_;
    AddressWord device_ip_;
    CLogLimit log_limit_ { 20, 1'000'000 }; // the receive thread's
};

} // namespace gev
