// Discovery runs over every adapter, and the search for one device by MAC or serial number.
#include "gev/discovery.h"

#include "discovery_records.h"
#include "gev/address.h"
#include "gev/byte_order.h"
#include "gev/gvcp.h"
#include "gev/log.h"
#include "gev/udp.h"
#include "result_codes.h"

#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>

namespace gev {

namespace {

// Room for the answers of a crowded link: a discovery ack and a CCP answer of each of a thousand devices, at the
// kernel's cost of about 2 KiB a datagram (the default room held some 160, and a link of 200 lost the rest).
constexpr unsigned kDiscoveryReceiveBuffer = 4u << 20;
// Devices one list holds: every answer costs a walk of the list and a CCP query, and a flood of forged answers
// would otherwise grow both without end.
constexpr size_t kMaxListed = 4096;

// One discovery run: Search() opens two sockets on each adapter, sends the broadcast and listens
// until the time is over or a match is found. A plain run merges each answer into the caller's
// list and asks each new device for its CCP register. A run with a pattern and a non-zero mode
// lists only the first device that matches and ends there.
class CDiscovery {
public:
    CDiscovery(std::list<DeviceParam>* devices, unsigned timeout_ms, bool allow_broadcast, DeviceParam* pattern,
        int mode, DiscoveryOptions options)
        : devices_(devices)
        , timeout_us_(uint64_t { timeout_ms } * 1000)
        , allow_broadcast_(allow_broadcast)
        , pattern_(pattern)
        , mode_(mode)
        , options_(options)
    {
    }

    int Search()
    {
        if (devices_ == nullptr) {
            return result::kDiscoveryNoList;
        }
        // The sockets keep pointers to these entries as their tags, so the list must not change
        // once broadcast() has run.
        enumAdapters(adapters_);
        if (adapters_.empty()) {
            return result::kDiscoveryNoAdapter;
        }
        if (!broadcast()) {
            return result::kDiscoveryNotSent;
        }
        listen();
        sockets_.clear();
        // The list is not cleared at the start, so records the caller left in it count as well.
        return static_cast<int>(devices_->size());
    }

    bool matched() const { return matched_; }

private:
    bool broadcast()
    {
        uint8_t command[kGvcpHeaderSize];
        put_command_header(command, static_cast<uint8_t>(kFlagAckRequired | (allow_broadcast_ ? kFlagExtended : 0)),
            static_cast<uint16_t>(Gvcp::Discovery), 0, kDiscoveryRequestId);
        const uint16_t gvcp = port_word(kGvcpPort);
        for (auto& adapter : adapters_) {
            // The wildcard socket opens first with port 0, and the port it gets is then given to
            // the bound socket, so both listen on the same one. The wildcard socket takes answers
            // that do not come to the adapter's own address; only the bound one sends the command.
            auto wildcard = std::make_unique<CUdp>(true, kDiscoveryReceiveBuffer, &adapter);
            if (!wildcard->Open(0, 0, 0xFFFFFFFFu, gvcp)) {
                continue;
            }
            auto bound = std::make_unique<CUdp>(true, kDiscoveryReceiveBuffer, &adapter);
            if (!bound->Open(adapter.address, wildcard->GetLPort(), 0xFFFFFFFFu, gvcp)
                || bound->Send(command, sizeof command) != static_cast<int>(sizeof command)) {
                // An adapter that cannot be opened or sent through is skipped with both its
                // sockets; the run fails only when none is left.
                continue;
            }
            // The bound socket goes first and so is drained first. For a device that answers both
            // ways, the bound copy is listed and queried, and the wildcard copy is then dropped as
            // a duplicate instead of marking the device as broadcast-only.
            sockets_.push_back(std::move(bound));
            sockets_.push_back(std::move(wildcard));
        }
        return !sockets_.empty();
    }

    void listen()
    {
        const uint64_t start = getTick();
        // With a timeout of 0 the command has gone out, but no answer is read.
        if (timeout_us_ == 0) {
            return;
        }
        // fds[i] belongs to sockets_[i], so the sockets must stay as they are during the loop.
        std::vector<pollfd> fds;
        for (auto& s : sockets_) {
            fds.push_back({ s->GetSock(), POLLIN, 0 });
        }
        uint8_t datagram[1024];
        while (!matched_) {
            // The wait is cut into 10 ms slices so that the deadline is checked on a silent link
            // too. An error from poll also ends in that check and then another try.
            if (::poll(fds.data(), fds.size(), 10) > 0) {
                for (size_t i = 0; i < fds.size() && !matched_; ++i) {
                    if (!(fds[i].revents & POLLIN)) {
                        continue;
                    }
                    // Drained as they come: each wake-up takes every answer queued by then.
                    do {
                        AddressWord from = 0;
                        const int n = sockets_[i]->Recv(datagram, sizeof datagram, &from, nullptr);
                        if (n > 0) {
                            OnRecv(*sockets_[i], datagram, n, from);
                        }
                        // A flood never empties the socket: the run still ends at its time.
                    } while (!matched_ && sockets_[i]->GetBytesToRecv() > 0 && !over(start));
                }
            }
            if (over(start)) {
                break;
            }
        }
    }

    bool over(uint64_t start) const { return getTick() - start >= timeout_us_; }

    void OnRecv(CUdp& socket, const uint8_t* data, int size, AddressWord from)
    {
        // The size alone sorts the answers: 8 bytes is a bare header, 12 a header with one
        // register value, kDiscoveryAckSize a discovery answer. Other sizes are ignored.
        if (size == 8 || size == 12) {
            OnRecvCCP(socket, data, size, from);
        } else if (size == kDiscoveryAckSize) {
            OnRecvDiscovery(socket, data, size);
        }
    }

    void OnRecvCCP(CUdp& socket, const uint8_t* data, int size, AddressWord from)
    {
        const int status = parse_ccp_answer(data, size);
        // Runs with a pattern send no CCP query, so such an answer has no record to update.
        if (status < 0 || pattern_ != nullptr) {
            return;
        }
        const auto* adapter = static_cast<const _AdapterInfo*>(socket.GetTag());
        for (auto& record : *devices_) {
            // Address and receiving adapter must both match, or a device with the same address
            // behind another adapter would get this status.
            if (record.device_ip == from && record.adapter_ip == adapter->address) {
                record.status = static_cast<uint8_t>(status);
                return;
            }
        }
    }

    void OnRecvDiscovery(CUdp& socket, const uint8_t* data, int size)
    {
        DeviceParam record {};
        if (!parse_discovery_ack(data, size, record)) {
            return;
        }
        const auto* adapter = static_cast<const _AdapterInfo*>(socket.GetTag());
        std::memcpy(record.adapter_name, adapter->name, sizeof record.adapter_name);
        record.adapter_ip = adapter->address;
        record.adapter_mask = adapter->mask;
        // Stays so when the CCP query gets no usable answer before the run ends.
        record.status = kDeviceNotQueried;
        if (pattern_ != nullptr && mode_ != 0) {
            // A match overwrites the caller's pattern with the full record, and matched_ then
            // stops both loops of listen().
            if (pattern_matches(*pattern_, record, mode_)) {
                devices_->push_back(record);
                *pattern_ = record;
                matched_ = true;
            }
            return;
        }
        std::list<DeviceParam>::iterator where;
        // This test must come before `where` is used: with a full list it is the list's end and
        // must not be dereferenced.
        if (merge_discovered(*devices_, record, options_, where, kMaxListed) != MergeResult::Inserted) {
            return;
        }
        // Local address 0 marks the wildcard socket: the device was heard, but not at the
        // adapter's own address, so no query is sent.
        if (socket.GetLip() == 0) {
            where->status = kDeviceBroadcastOnly;
            return;
        }
        // Eight header bytes and the four-byte register address. The answer returns to this same
        // socket, which gives OnRecvCCP the right adapter.
        uint8_t query[12];
        put_command_header(query, kFlagAckRequired, static_cast<uint16_t>(Gvcp::ReadReg), 4, kDiscoveryRequestId);
        put_be32(query + 8, reg::Ccp);
        socket.Send(query, sizeof query, record.device_ip, port_word(kGvcpPort));
    }

    std::list<DeviceParam>* devices_;
    uint64_t timeout_us_;
    bool allow_broadcast_;
    DeviceParam* pattern_;
    int mode_;
    DiscoveryOptions options_;
    // Declared before sockets_, so it is destroyed after the sockets that point into it.
    std::list<_AdapterInfo> adapters_;
    std::vector<std::unique_ptr<CUdp>> sockets_;
    bool matched_ = false;
};

} // namespace

int discovery(
    std::list<DeviceParam>* devices, unsigned int timeout_ms, bool allow_broadcast_ack, const DiscoveryOptions& options)
{
    CDiscovery run(devices, timeout_ms, allow_broadcast_ack, nullptr, 0, options);
    return run.Search();
}

bool patternDiscovery(DeviceParam* pattern, int mode, unsigned int timeout_ms)
{
    std::list<DeviceParam> found;
    // Mode 0 asks only whether there is a device at all; the pattern is not read and may be null.
    if (mode == 0) {
        return discovery(&found, timeout_ms, true) > 0;
    }
    if (pattern == nullptr || !(mode & (kMatchMac | kMatchSerial))) {
        return false;
    }
    CDiscovery run(&found, timeout_ms, true, pattern, mode, {});
    // The result code is dropped: a run without adapters or one that could not send looks like
    // "not found" to the caller.
    run.Search();
    return run.matched();
}

} // namespace gev
