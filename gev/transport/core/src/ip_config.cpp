// IP change of one device: FORCEIP, then optionally a persistent address or DHCP.
#include "discovery_records.h"
#include "gev/address.h"
#include "gev/byte_order.h"
#include "gev/commands.h"
#include "gev/discovery.h"
#include "gev/gvcp.h"
#include "gev/udp.h"
#include "result_codes.h"

#include <chrono>
#include <cstring>

namespace gev {

namespace {

// Moves a device to a new address with a broadcast FORCEIP, then can make the setting last through
// registers. Config drives it all: ForceIp must be acknowledged first, then control_ is opened to
// the new address, and SetPersistent or SetDhcp runs between taking and releasing Ccp. read_ and
// write_ both work over control_ and draw their ids from request_id_, so register access makes
// sense only while that socket is open. Each outcome comes back as 0 or a result code.
class CIpConfig {
public:
    CIpConfig(DeviceParam* device, uint32_t ip, uint32_t mask, uint32_t gateway, bool persistent, bool dhcp,
        const IpConfigTiming& timing)
        : device_(device)
        , ip_(ip)
        , mask_(mask)
        , gateway_(gateway)
        , persistent_(persistent)
        , dhcp_(dhcp)
        , timing_(timing)
        , read_(&control_, { timing.register_timeout_ms, 3 })
        , write_(&control_, { timing.register_timeout_ms, 3 })
    {
    }

    int Config()
    {
        // Checked here because the constructor only stores the pointer; everything below reads
        // through it.
        if (device_ == nullptr) {
            return result::kIpNoRecord;
        }
        if (!ForceIp()) {
            // A missing acknowledgement does not prove the address stayed, since the answer may
            // have been lost. The device is searched for by MAC, which the change leaves alone,
            // and the address it reports picks the code.
            DeviceParam pattern {};
            std::memcpy(pattern.mac, device_->mac, sizeof pattern.mac);
            if (!patternDiscovery(&pattern, kMatchMac, timing_.search_ms) || pattern.device_ip != ip_) {
                return result::kIpNotChanged;
            }
            return result::kIpIncomplete;
        }
        if (!persistent_ && !dhcp_) {
            return 0;
        }
        // Connects to ip_, not to the address in the device record, because the device has already
        // moved.
        if (!control_.Open(device_->adapter_ip, 0, ip_, port_word(kGvcpPort))) {
            return result::kIpNoControlSocket;
        }
        request_id_.set(1);
        int result = result::kIpIncomplete;
        if (write_one(reg::Ccp, 1)) {
            // Persistent wins when both flags are set. The release that follows runs on success
            // and failure alike, and its own outcome does not alter the result.
            result = persistent_ ? SetPersistent() : SetDhcp();
            write_one(reg::Ccp, 0);
        }
        control_.Close();
        return result;
    }

private:
    bool ForceIp()
    {
        CUdp socket;
        if (!socket.Open(device_->adapter_ip, 0, 0xFFFFFFFFu, port_word(kGvcpPort))) {
            return false;
        }
        // 64 bytes are the 8-byte header plus the 56 declared as its length; what is not filled in
        // stays zero.
        uint8_t command[64] = {};
        put_command_header(command, kFlagAckRequired, static_cast<uint16_t>(Gvcp::ForceIp), 56, kDiscoveryRequestId);
        std::memcpy(command + 10, device_->mac, 2);
        std::memcpy(command + 12, device_->mac + 2, 4);
        // The three addresses are copied as they stand, already in wire order, unlike the register
        // values, which go through address_number.
        std::memcpy(command + 28, &ip_, 4);
        std::memcpy(command + 44, &mask_, 4);
        std::memcpy(command + 60, &gateway_, 4);
        for (int attempt = 0; attempt < timing_.force_ip_attempts; ++attempt) {
            if (socket.Send(command, sizeof command) != static_cast<int>(sizeof command)) {
                return false;
            }
            // Only the acknowledgement of this request ends the wait; other traffic is ignored.
            const auto deadline
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing_.force_ip_wait_ms);
            for (;;) {
                // Recomputed on each pass, so unrelated datagrams cannot stretch the attempt past
                // its deadline.
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                          .count();
                if (left <= 0) {
                    break;
                }
                const int ready = socket.Wait(static_cast<int>(left));
                if (ready < 0) {
                    return false;
                }
                if (ready == 0) {
                    break;
                }
                uint8_t answer[kGvcpBufferSize];
                AckView ack;
                const int n = socket.Recv(answer, sizeof answer);
                if (parse_ack(answer, n, ack) && ack.ack == ack_code_of(Gvcp::ForceIp)
                    && ack.id == kDiscoveryRequestId) {
                    // A refusal ends the attempts at once; only silence leads to another send.
                    // Since every attempt uses the same id, a late answer to an earlier one counts
                    // too.
                    return ack.status == 0;
                }
            }
        }
        return false;
    }

    bool write_one(uint32_t address, uint32_t value)
    {
        return write_.Write(&address, &value, nullptr, 1, request_id_) == 1;
    }

    // Reads capability and configuration; false unless both were read and `bit` is supported.
    bool read_caps(uint32_t bit, uint32_t& config)
    {
        const uint32_t addresses[2] = { reg::NetworkCapability, reg::NetworkConfig };
        uint32_t values[2] = {};
        if (read_.Read(addresses, values, nullptr, 2, request_id_) != 2 || !(values[0] & bit)) {
            return false;
        }
        config = values[1];
        return true;
    }

    int SetPersistent()
    {
        uint32_t config = 0;
        if (!read_caps(0x1, config)) {
            return result::kIpPersistentFailed;
        }
        const uint32_t addresses[4]
            = { reg::NetworkConfig, reg::PersistentIp, reg::PersistentMask, reg::PersistentGateway };
        // Only the two lowest bits are replaced: a config of 6 becomes 5 here, and 5 becomes 6 in
        // SetDhcp.
        const uint32_t values[4]
            = { (config & ~3u) | 1u, address_number(ip_), address_number(mask_), address_number(gateway_) };
        return write_.Write(addresses, values, nullptr, 4, request_id_) == 4 ? 0 : result::kIpPersistentFailed;
    }

    int SetDhcp()
    {
        uint32_t config = 0;
        if (!read_caps(0x2, config)) {
            return result::kIpDhcpFailed;
        }
        return write_one(reg::NetworkConfig, (config & ~3u) | 2u) ? 0 : result::kIpDhcpFailed;
    }

    DeviceParam* device_;
    uint32_t ip_, mask_, gateway_;
    bool persistent_, dhcp_;
    IpConfigTiming timing_;
    // Declared before read_ and write_, which hold its address, so it is destroyed after them.
    CUdp control_;
    RequestIdCounter request_id_;
    CReadRegister read_;
    CWriteRegister write_;
};

} // namespace

int setDeviceIp(DeviceParam* device, unsigned int ip, unsigned int mask, unsigned int gateway, bool persistent,
    bool dhcp, const IpConfigTiming& timing)
{
    CIpConfig run(device, ip, mask, gateway, persistent, dhcp, timing);
    return run.Config();
}

} // namespace gev
