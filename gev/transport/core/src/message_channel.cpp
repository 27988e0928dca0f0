// The message channel: destination set on the device, firewall traversal, event logging and acknowledgement.
#include "message_channel.h"

#include "gev/byte_order.h"
#include "gev/gvcp.h"
#include "gev/log.h"
#include "result_codes.h"

#include <algorithm>
#include <cstring>

namespace gev {

// Gives a device a UDP socket to send its events to, then logs and acknowledges what arrives.
// Opening binds the socket, writes its address and port into the device, sends a first datagram
// outwards if the device reports a source port, and starts the receive thread. That thread passes
// datagrams from the device's address to the parser, which logs entries through the rate limiter
// and answers the sender. An atomic flag ends the thread, which must be joined before the socket
// it reads is closed.
CMessageChannel::CMessageChannel(IControlChannel& device, AddressWord adapter_ip, AddressWord device_ip)
    : device_(device)
    , adapter_ip_(adapter_ip)
    , device_ip_(device_ip)
{
}

CMessageChannel::~CMessageChannel()
{
    stop_thread();
}

// Must run on a thread other than the receive thread, which cannot join itself. With no thread
// started, or one already joined, it only clears the flag, so repeated calls do no harm.
void CMessageChannel::stop_thread()
{
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool CMessageChannel::Close()
{
    if (!socket_.IsOpen()) {
        return false;
    }
    // The receive thread still uses the socket, so it ends first; the device is told to stop
    // sending before the port disappears.
    stop_thread();
    device_.WriteRegister(reg::Mcp, 0);
    socket_.Close();
    return true;
}

int CMessageChannel::Open()
{
    // OpenMC can fail with the socket still open; closing it here lets a later call start afresh
    // instead of returning 0 early.
    const int r = OpenMC();
    if (r != 0 && socket_.IsOpen()) {
        Close();
    }
    return r;
}

int CMessageChannel::OpenMC()
{
    if (socket_.IsOpen()) {
        return 0;
    }
    if (!socket_.Open(adapter_ip_, 0, device_ip_, 0)) {
        return result::kChannelNoSocket;
    }
    // Local port 0 lets the system choose one, so these values exist only once the socket is open.
    unsigned addresses[2] = { reg::Mcda, reg::Mcp };
    unsigned values[2] = { address_number(socket_.GetLip()), host_port(socket_.GetLPort()) };
    if (device_.WriteRegisterBatch(addresses, values, nullptr, 2) != 2) {
        // One of the two writes may have succeeded; Close sets MCP back to 0.
        Close();
        return result::kChannelNoDestination;
    }
    unsigned caps = 0;
    if (device_.ReadRegister(reg::MessageChannelCaps, caps) != 0) {
        return result::kChannelNoSourcePort;
    }
    if (caps & 0x80000000u) {
        unsigned source_port = 0;
        if (device_.ReadRegister(reg::Mcsp, source_port) != 0
            || !socket_.Connect(device_ip_, port_word(static_cast<uint16_t>(source_port)))) {
            return result::kChannelNoSourcePort;
        }
        // Four zero bytes sent to the device's source port make a firewall on the way treat its
        // events as replies.
        const uint8_t opener[4] = {};
        socket_.Send(opener, sizeof opener);
    }
    // Set before the thread starts, or its loop could see false and end at once.
    running_ = true;
    thread_ = std::thread([this] { MessageThread(); });
    return 0;
}

void CMessageChannel::MessageThread()
{
    Log("MessageThread start\n");
    char buffer[4096];
    while (running_) {
        // The 20 ms limit bounds how long a stop waits for the join. An idle turn also reports
        // held-back events, which would otherwise wait for the next event.
        if (socket_.Wait(20) != 1) {
            if (const unsigned held = log_limit_.TakeHeld(getTick())) {
                Log("OnMsgEvent: %u more events in the last second not logged\n", held);
            }
            continue;
        }
        AddressWord from = 0;
        uint16_t port = 0;
        const int n = socket_.Recv(buffer, sizeof buffer, &from, &port);
        // Without the device's source port the socket is not connected: its address at least must match.
        if (n > 0 && from == device_ip_) {
            OnRcv(buffer, n, from, port);
        }
    }
    running_ = false;
    Log("MessageThread Finish\n");
}

int CMessageChannel::OnRcv(const char* data, int size, AddressWord from, uint16_t from_port)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    if (size < kGvcpHeaderSize || get_be16(bytes + 4) + kGvcpHeaderSize > size) {
        return result::kDatagramTooShort;
    }
    const uint16_t command = get_be16(bytes + 2);
    const bool extended = bytes[1] & kFlagExtended;
    const bool with_data = command == static_cast<uint16_t>(Gvcp::EventData);
    const int base = extended ? 24 : 16;
    const uint8_t* entry = bytes + kGvcpHeaderSize;
    int left = get_be16(bytes + 4);
    int logged = 0;
    while (left >= base) {
        int entry_size = base;
        if (with_data) {
            // A stated size below the fixed part, such as 0, counts as 16 (24 if extended), so the
            // loop always advances. One beyond the bytes left ends the parsing.
            entry_size = std::max<int>(get_be16(entry), base);
            if (entry_size > left) {
                break;
            }
        }
        const unsigned event_id = get_be16(entry + 2);
        const long long block = extended ? static_cast<long long>(get_be64(entry + 8)) : get_be16(entry + 6);
        const long long stamp = static_cast<long long>(get_be64(entry + (extended ? 16 : 8)));
        unsigned held = 0;
        const bool allowed = log_limit_.Allow(getTick(), held);
        if (held != 0) {
            Log("OnMsgEvent: %u more events in the last second not logged\n", held);
        }
        if (allowed) {
            Log("OnMsgEvent:%d, blockId:%lld, timestamp:%lld, len:%d\n", event_id, block, stamp, entry_size - base);
        }
        // Counts entries the limiter kept out of the log too.
        ++logged;
        entry += entry_size;
        left -= entry_size;
    }
    // Sent even if no entry was read; bytes 6 and 7 return the request's id so the device can
    // match the answer.
    uint8_t ack[kGvcpHeaderSize];
    put_be16(ack, 0);
    put_be16(ack + 2, with_data ? ack_code_of(Gvcp::EventData) : ack_code_of(Gvcp::Event));
    put_be16(ack + 4, 0);
    std::memcpy(ack + 6, bytes + 6, 2);
    socket_.Send(ack, sizeof ack, from, from_port);
    return logged;
}

} // namespace gev
