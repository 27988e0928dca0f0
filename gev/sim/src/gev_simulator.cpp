// The simulator's control side: GVCP commands over UDP against a byte-addressed register memory.
#include "gevsim/gev_simulator.h"

#include "gev/byte_order.h"
#include "gev/log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>

namespace gev::sim {

namespace {

// Bootstrap and feature registers lie below the description, which is read-only.
constexpr uint32_t kMemoryBase = GevSimulator::kDescriptionAddress;

// Gives an empty string both for a file that cannot be opened and for an empty one;
// default_description() falls back on that, and load_feature_defaults() then finds no lines to
// load.
std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}
constexpr uint16_t kStatusInvalidAddress = 0x8003;

} // namespace

// The fallback text describes just Width and Height, two big-endian 4-byte registers at 0xA000 and
// 0xA004.
std::string GevSimulator::default_description()
{
#ifdef GEVSIM_AREASCAN_XML
    // The area-scan camera description of the GenApi layer's tests, when that layer is part of the tree.
    if (std::string xml = read_file(GEVSIM_AREASCAN_XML); !xml.empty()) {
        return xml;
    }
#endif
    return R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="SimCam" VendorName="Lyx" StandardNameSpace="GEV" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ToolTip="Simulated camera" ProductGuid="00000000-0000-0000-0000-000000000001"
  VersionGuid="00000000-0000-0000-0000-000000000002" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Width</pFeature><pFeature>Height</pFeature></Category>
  <Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max></Integer>
  <IntReg Name="WidthReg"><Address>0xA000</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Integer Name="Height"><pValue>HeightReg</pValue><Min>1</Min><Max>4096</Max></Integer>
  <IntReg Name="HeightReg"><Address>0xA004</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Port Name="Device"/>
</RegisterDescription>
)";
}

// Order matters: the configuration is completed first because it sets the memory size, sockets
// open before their ports are published in registers, and the thread starts last, since everything
// above it touches memory_ without the mutex.
GevSimulator::GevSimulator(SimConfig config)
    : config_(std::move(config))
{
    // Zero means no separate address was configured, so the device reports the one it is bound to.
    if (config_.ip == 0) {
        config_.ip = config_.bind_ip;
    }
    if (config_.description.empty()) {
        config_.description = default_description();
    }
    // Rounds the description up to whole words, so a length of 1001 takes 1004 bytes and its tail
    // can still be read register by register. The padding stays zero.
    memory_.assign(kMemoryBase + ((config_.description.size() + 3) & ~size_t { 3 }), 0);
    std::memcpy(memory_.data() + kDescriptionAddress, config_.description.data(), config_.description.size());
#ifdef GEVSIM_AREASCAN_DEFAULTS
    // Has to follow the assign() above, which would wipe these values.
    load_feature_defaults(read_file(GEVSIM_AREASCAN_DEFAULTS));
#endif

    // All four sockets share the bind address but have separate ports. The interloper needs its
    // own so that its datagrams come from another port than genuine answers.
    control_.Open(config_.bind_ip, port_word(config_.port), 0, 0);
    message_.Open(config_.bind_ip, 0, 0, 0);
    stream_.Open(config_.bind_ip, 0, 0, 0);
    interloper_.Open(config_.bind_ip, 0, 0, 0);

    auto put = [this](uint32_t a, uint32_t v) { put_be32(memory_.data() + a, v); };
    put(0x0000, 0x00020000);
    put(0x0004, 0x1);
    // The first two MAC bytes go in the low half of this register and the other four in the next
    // one: 02:11:22:33:44:55 becomes 0x00000211 and 0x22334455.
    put(0x0008, (uint32_t { config_.mac[0] } << 8) | config_.mac[1]);
    put(0x000C, get_be32(config_.mac.data() + 2));
    put(reg::NetworkCapability, 0x7);
    put(reg::NetworkConfig, 0x4);
    put(0x0024, address_number(config_.ip));
    put(0x0034, address_number(config_.mask));
    put(0x0044, address_number(config_.gateway));
    write_bytes(0x0048, config_.manufacturer, 32);
    write_bytes(0x0068, config_.model, 32);
    write_bytes(reg::DeviceVersion, config_.version, 32);
    write_bytes(0x00D8, config_.serial, 16);
    write_bytes(0x00E8, config_.user_name, 16);
    // The name, address and length must fit in 127 characters, as snprintf cuts the rest. Both
    // numbers are hexadecimal without a prefix, and the length is that of the text before padding.
    char url[128];
    std::snprintf(url, sizeof url, "Local:%s;%X;%zX", config_.description_name.c_str(), kDescriptionAddress,
        config_.description.size());
    write_bytes(reg::FirstUrl, url, 512);
    put(reg::MessageChannels, config_.message_channels);
    put(0x0904, 1);
    put(reg::MessageChannelCaps, 0x80000000u);
    put(reg::GvcpCapability, config_.gvcp_capability);
    // In milliseconds; expire_privilege() reads it back from memory, so a host that rewrites the
    // register changes the timeout.
    put(reg::HeartbeatTimeout, 3000);
    put(reg::Mcsp, host_port(message_.GetLPort()));
    put(reg::Scps, 1500);
    // With no_source_port the stream socket is still open and polled, but the host reads 0 and
    // cannot learn its port here.
    put(reg::Scsp, config_.no_source_port ? 0u : host_port(stream_.GetLPort()));
    thread_ = std::thread([this] { run(); });
}

// The thread must be joined before the sockets and memory it uses are destroyed. It sees stop_
// within about 5 ms when idle, but an answer being delayed is finished first.
GevSimulator::~GevSimulator()
{
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Writes straight to memory_ without the mutex, so it belongs before the thread starts. A number
// that cannot be parsed throws out of the constructor.
void GevSimulator::load_feature_defaults(const std::string& text)
{
    // Lines "address length feature value"; bootstrap registers below 0x10000 stay the simulator's own.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address_text, feature, value;
        size_t length = 0;
        if (line.empty() || line[0] == '#' || !(fields >> address_text >> length >> feature)) {
            continue;
        }
        // The value is the rest of the line, so strings may contain spaces. The feature name is
        // read just to get past it.
        std::getline(fields >> std::ws, value);
        const unsigned long address = std::stoul(address_text, nullptr, 16);
        // The upper bound keeps a default from running into the description.
        if (address < 0x10000 || address + length > kMemoryBase) {
            continue;
        }
        uint8_t* at = memory_.data() + address;
        if (value.rfind("string:", 0) == 0) {
            write_bytes(static_cast<uint32_t>(address), value.substr(7), length);
        } else if (value.rfind("float:", 0) == 0 && (length == 4 || length == 8)) {
            const double d = std::stod(value.substr(6));
            if (length == 4) {
                const float f = static_cast<float>(d);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                put_be32(at, bits);
            } else {
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                put_be64(at, bits);
            }
        } else if (length == 4) {
            // Parsed as 64 bits and then cut to 32, so both -1 and 4294967295 are accepted and
            // give 0xFFFFFFFF. Integers of a length other than 4 or 8 are passed over.
            put_be32(at, static_cast<uint32_t>(std::stoll(value)));
        } else if (length == 8) {
            put_be64(at, static_cast<uint64_t>(std::stoll(value)));
        }
    }
}

// The caller guarantees that the field lies inside memory_. Clearing it first leaves no remains of
// a longer old text; a text as long as the field or longer is cut and has no terminating zero.
void GevSimulator::write_bytes(uint32_t address, const std::string& text, size_t field)
{
    std::memset(memory_.data() + address, 0, field);
    std::memcpy(memory_.data() + address, text.data(), std::min(field, text.size()));
}

uint16_t GevSimulator::port() const
{
    return host_port(control_.GetLPort());
}
// Locked because a ForceIp command changes the address on the simulator's thread.
AddressWord GevSimulator::ip() const
{
    std::lock_guard guard(mutex_);
    return config_.ip;
}

// A misaligned address gives 0, which cannot be told from a register that holds 0.
uint32_t GevSimulator::reg(uint32_t address) const
{
    std::lock_guard guard(mutex_);
    uint32_t v = 0;
    read_word(address, v);
    return v;
}

// Bypasses the rules for hosts: the description can be changed, on_register_written() is not
// called, and writing Ccp here makes nobody the owner.
void GevSimulator::set_reg(uint32_t address, uint32_t value)
{
    std::lock_guard guard(mutex_);
    // Widened to 64 bits because 0xFFFFFFFC + 4 would wrap to 0 and pass as inside memory.
    if (uint64_t { address } + 4 <= memory_.size()) {
        put_be32(memory_.data() + address, value);
    } else {
        beyond_[address] = value;
    }
}

// Returns a copy, so the caller can go through it while new commands arrive.
std::vector<ReceivedCommand> GevSimulator::commands() const
{
    std::lock_guard guard(mutex_);
    return log_;
}

// Counts commands as received, including those left unanswered or refused, because handle() logs
// before it decides.
int GevSimulator::count(Gvcp command) const
{
    std::lock_guard guard(mutex_);
    int n = 0;
    for (const auto& c : log_) {
        n += c.command == static_cast<uint16_t>(command);
    }
    return n;
}

void GevSimulator::clear_log()
{
    std::lock_guard guard(mutex_);
    log_.clear();
}

// The hook runs on the simulator's thread with the mutex released, so it may call ip() or reg();
// until it returns, no other command is served.
void GevSimulator::on_force_ip(std::function<void(AddressWord, AddressWord, AddressWord)> hook)
{
    std::lock_guard guard(mutex_);
    force_ip_hook_ = std::move(hook);
}

// The caller holds the mutex. Just misalignment fails: an address past the memory gives what was
// last written there, or 0 if nothing was.
bool GevSimulator::read_word(uint32_t address, uint32_t& value) const
{
    if ((address & 3u) != 0) {
        return false;
    }
    if (uint64_t { address } + 4 > memory_.size()) {
        const auto it = beyond_.find(address);
        value = it == beyond_.end() ? 0 : it->second;
        return true;
    }
    value = get_be32(memory_.data() + address);
    return true;
}

// Called with the mutex held, when a poll brings nothing. The timeout is in milliseconds and the
// tick in microseconds, so 3000 allows 3,000,000 ticks of silence.
void GevSimulator::expire_privilege()
{
    if (faults_.hold_privilege) {
        return;
    }
    uint32_t timeout = 0;
    read_word(reg::HeartbeatTimeout, timeout);
    // Port 0 stands for no owner, here and in write_word() and handle().
    if (owner_port_ != 0 && getTick() - owner_seen_us_ > uint64_t { timeout } * 1000) {
        owner_ip_ = 0;
        owner_port_ = 0;
        // Clearing the register along with the owner lets other hosts read that control is free.
        put_be32(memory_.data() + reg::Ccp, 0);
    }
}

// One thread serves the three sockets in turn. The 5 ms poll timeout is what gets stop_ and the
// heartbeat checked when no traffic comes.
void GevSimulator::run()
{
    pollfd fds[3]
        = { { control_.GetSock(), POLLIN, 0 }, { message_.GetSock(), POLLIN, 0 }, { stream_.GetSock(), POLLIN, 0 } };
    uint8_t buffer[2048];
    while (!stop_) {
        if (::poll(fds, 3, 5) <= 0) {
            std::lock_guard guard(mutex_);
            expire_privilege();
            continue;
        }
        // The content is dropped, but it must be read or poll() would keep returning at once.
        if (fds[2].revents & POLLIN) {
            stream_.Recv(buffer, sizeof buffer); // the host's firewall opener
        }
        if (fds[1].revents & POLLIN) {
            // Acks of both event kinds are recorded alike; with ignore_event_acks set they are
            // still drained from the socket but leave the id and count unchanged.
            const int n = message_.Recv(buffer, sizeof buffer);
            AckView ack;
            if (!faults_.ignore_event_acks && parse_ack(buffer, n, ack)
                && (ack.ack == ack_code_of(Gvcp::Event) || ack.ack == ack_code_of(Gvcp::EventData))) {
                last_event_id_ = ack.id;
                ++event_acks_;
            }
        }
        if (fds[0].revents & POLLIN) {
            AddressWord from = 0;
            uint16_t from_port = 0;
            const int n = control_.Recv(buffer, sizeof buffer, &from, &from_port);
            // handle() reads the 8-byte header unchecked, so shorter datagrams and failed receives
            // stop here.
            if (n >= 8) {
                handle(buffer, n, from, from_port);
            }
        }
    }
}

// Sends, in order, pending acks, a stray, the wait with its repeats, the interloper's packets and
// the genuine answer, each as far as faults_ asks. Call it without the mutex: it can sleep for the
// whole delay, and other threads need the registers meanwhile. The payload may be null when length
// is 0.
void GevSimulator::answer(
    uint16_t status, uint16_t ack, uint16_t id, const uint8_t* payload, int length, AddressWord to, uint16_t to_port)
{
    uint8_t out[kGvcpBufferSize + 8];
    // A pending ack carries the request's id and 4 payload bytes, the last two being the announced
    // time in milliseconds: 500 is sent as 01 F4.
    const auto pending = [&] {
        uint8_t datagram[12] = {};
        put_be16(datagram + 2, kPendingAck);
        put_be16(datagram + 4, 4);
        put_be16(datagram + 6, id);
        put_be16(datagram + 10, static_cast<uint16_t>(faults_.pending_ack_ms.load()));
        control_.Send(datagram, sizeof datagram, to, to_port);
    };
    const uint16_t only = faults_.delay_only;
    // An ack code is its command plus one, so delay_only 0x0080 picks answers with 0x0081. Zero
    // picks all commands.
    const bool delayed = only == 0 || ack == static_cast<uint16_t>(only + 1);
    // These go out back to back before the wait begins; reannounce_ms spaces out further ones
    // during it.
    for (int i = 0; delayed && faults_.pending_ack_ms > 0 && i < faults_.pending_ack_repeats; ++i) {
        pending();
    }
    // Right ack code and a success status but another request's id, so a client that does not
    // compare ids would take it for its answer.
    const auto stray = [&](uint16_t foreign_id) {
        uint8_t datagram[12] = {};
        put_be16(datagram + 2, ack);
        put_be16(datagram + 4, 4);
        put_be16(datagram + 6, foreign_id);
        control_.Send(datagram, sizeof datagram, to, to_port);
    };
    if (faults_.wrong_id_first) {
        // The cast wraps within 16 bits: id 0xFFFE gives 0x0005.
        stray(static_cast<uint16_t>(id + 7));
    }
    const auto start = std::chrono::steady_clock::now();
    // For a command that is not selected the end equals the start, so the loop is skipped.
    const auto until = start + std::chrono::milliseconds(delayed ? faults_.answer_delay_ms.load() : 0);
    auto announced = start;
    while (std::chrono::steady_clock::now() < until) {
        if (faults_.stray_flood) {
            stray(static_cast<uint16_t>(id + 3));
        }
        const int again = faults_.reannounce_ms;
        if (again > 0 && std::chrono::steady_clock::now() - announced >= std::chrono::milliseconds(again)) {
            pending();
            announced = std::chrono::steady_clock::now();
        }
        // Sets the pace of the loop: a 250 ms delay with stray_flood sends about 25 strays, and
        // reannounce_ms is kept to within roughly 10 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Comes after the wait, so the host still gets the pending acks and strays but no answer.
    if (delayed && faults_.withhold_answer) {
        return;
    }
    put_be16(out, status);
    put_be16(out + 2, ack);
    // Just the header field is overstated; the datagram keeps its real size.
    put_be16(out + 4, faults_.overstate_length ? 0xFFFF : static_cast<uint16_t>(length));
    put_be16(out + 6, id);
    if (length > 0) {
        std::memcpy(out + 8, payload, static_cast<size_t>(length));
    }
    if (faults_.interloper) {
        // A payload packet whose packet id's low half is the request id, then the answer with every byte
        // of its payload inverted.
        uint8_t packet[16] = {};
        put_be16(packet + 2, 1);
        // For request id 0x0012 this word is 0x03000012, so the bytes where an ack has its id hold
        // 0x0012 too.
        put_be32(packet + 4, (3u << 24) | id);
        interloper_.Send(packet, sizeof packet, to, to_port);
        uint8_t forged[kGvcpBufferSize + 8];
        std::memcpy(forged, out, static_cast<size_t>(8 + length));
        for (int i = 8; i < 8 + length; ++i) {
            forged[i] = static_cast<uint8_t>(~forged[i]);
        }
        // Sent ahead of the genuine answer with the same header, so the sender's port is what sets
        // the two apart.
        interloper_.Send(forged, 8 + length, to, to_port);
    }
    control_.Send(out, 8 + length, to, to_port);
}

// The caller holds the mutex. Returns 0 or a GVCP status. Addresses below the description are
// stored in memory, those inside it are refused, and those past the end are kept in beyond_.
int GevSimulator::write_word(uint32_t address, uint32_t value, AddressWord from, uint16_t from_port)
{
    if ((address & 3u) != 0 || (uint64_t { address } + 4 > kMemoryBase && uint64_t { address } < memory_.size())) {
        return kStatusInvalidAddress;
    }
    if (uint64_t { address } >= memory_.size()) {
        beyond_[address] = value;
        return 0;
    }
    if (address == reg::Ccp) {
        // The owner is an address and port pair, so a second socket on the same host counts as a
        // stranger.
        const bool owner = from == owner_ip_ && from_port == owner_port_;
        if (owner_port_ != 0 && !owner) {
            return kStatusAccessDenied;
        }
        // Either low bit claims control, but handle() locks others out just for bit 0. With value
        // 2, other hosts can still read and write registers but get access denied on Ccp.
        if (value & 3u) {
            owner_ip_ = from;
            owner_port_ = from_port;
            owner_seen_us_ = getTick();
        } else {
            owner_ip_ = 0;
            owner_port_ = 0;
        }
    }
    put_be32(memory_.data() + address, value);
    return 0;
}

// Called without the mutex, on the simulator's thread.
void GevSimulator::discovery_answer(uint16_t id, AddressWord to, uint16_t to_port)
{
    uint8_t p[248] = {};
    put_be32(p + 0, 0x00020000);
    std::memcpy(p + 10, config_.mac.data(), 6);
    put_be32(p + 16, 0x7);
    put_be32(p + 20, 0x4);
    // Copied without conversion, since an AddressWord already has its bytes in wire order; the
    // registers need address_number() because put_be32() takes a number.
    std::memcpy(p + 36, &config_.ip, 4);
    std::memcpy(p + 52, &config_.mask, 4);
    std::memcpy(p + 68, &config_.gateway, 4);
    // The texts come from register memory, not config_, so a user name a host has written shows up
    // in the next discovery.
    std::memcpy(p + 72, memory_.data() + 0x0048, 32);
    std::memcpy(p + 104, memory_.data() + 0x0068, 32);
    std::memcpy(p + 136, memory_.data() + reg::DeviceVersion, 32);
    std::memcpy(p + 216, memory_.data() + 0x00D8, 16);
    std::memcpy(p + 232, memory_.data() + 0x00E8, 16);
    answer(0, ack_code_of(Gvcp::Discovery), id, p, sizeof p, to, to_port);
}

// Runs on the simulator's thread for datagrams of at least 8 bytes. State is read and changed
// under the mutex, which is released before anything is sent.
void GevSimulator::handle(const uint8_t* data, int size, AddressWord from, uint16_t from_port)
{
    if (data[0] != kGvcpKey) {
        return;
    }
    ReceivedCommand c;
    c.flags = data[1];
    c.command = get_be16(data + 2);
    c.length = get_be16(data + 4);
    c.id = get_be16(data + 6);
    // Trusts the shorter of the two lengths: a header claiming 100 in a 20-byte datagram leaves 12
    // payload bytes. The log keeps the claimed length.
    const int length = std::min<int>(c.length, size - 8);
    c.payload.assign(data + 8, data + 8 + length);
    const uint8_t* p = data + 8;

    std::unique_lock guard(mutex_);
    log_.push_back(c);
    if (faults_.silent) {
        return;
    }
    const bool from_owner = from == owner_ip_ && from_port == owner_port_;
    // Normally any command from the owner counts as a heartbeat; with heartbeat_by_ccp_read, it
    // takes a ReadReg of Ccp or a new claim.
    if (from_owner && !config_.heartbeat_by_ccp_read) {
        owner_seen_us_ = getTick();
    }
    const uint32_t ccp = get_be32(memory_.data() + reg::Ccp);
    const bool locked_out = owner_port_ != 0 && !from_owner && (ccp & 1u);
    // Releases the mutex, so guarded state must not be used after it. A command without the ack
    // flag has been carried out by then and just gets no answer.
    const auto reply = [&](uint16_t status, Gvcp command, const uint8_t* payload, int n) {
        guard.unlock();
        if (c.flags & kFlagAckRequired) {
            answer(status, ack_code_of(command), c.id, payload, n, from, from_port);
        }
    };

    switch (static_cast<Gvcp>(c.command)) {
    case Gvcp::Discovery:
        guard.unlock();
        discovery_answer(c.id, from, from_port);
        return;
    case Gvcp::ForceIp: {
        // A device with another MAC stays silent. The 56 bytes reach to the end of the gateway at
        // offset 52.
        if (length < 56 || std::memcmp(p + 2, config_.mac.data(), 6) != 0) {
            return;
        }
        AddressWord ip, mask, gateway;
        std::memcpy(&ip, p + 20, 4);
        std::memcpy(&mask, p + 36, 4);
        std::memcpy(&gateway, p + 52, 4);
        // Copied under the mutex and called after its release, so a hook that calls back into the
        // simulator does not deadlock. The ack waits for the hook to return.
        auto hook = force_ip_hook_;
        config_.ip = ip;
        config_.mask = mask;
        config_.gateway = gateway;
        put_be32(memory_.data() + 0x0024, address_number(ip));
        guard.unlock();
        if (hook) {
            hook(ip, mask, gateway);
        }
        answer(0, ack_code_of(Gvcp::ForceIp), c.id, nullptr, 0, from, from_port);
        return;
    }
    case Gvcp::ReadReg: {
        uint8_t out[kGvcpBufferSize];
        int n = 0;
        uint16_t status = locked_out ? kStatusAccessDenied : 0;
        // Stops at the first bad address but keeps the values before it: if the second of three
        // fails, the answer has the error status and one value.
        for (int i = 0; status == 0 && i + 4 <= length; i += 4) {
            uint32_t value = 0;
            const uint32_t address = get_be32(p + i);
            if (address == faults_.fail_address || !read_word(address, value)) {
                status = static_cast<uint16_t>(
                    address == faults_.fail_address ? faults_.fail_status.load() : kStatusInvalidAddress);
                break;
            }
            if (address == reg::Ccp && from_owner) {
                owner_seen_us_ = getTick();
            }
            put_be32(out + n, value);
            n += 4;
        }
        for (int extra = 0; status == 0 && extra < faults_.extra_register_values && n + 4 <= 540; ++extra) {
            put_be32(out + n, 0x5A5A5A5A);
            n += 4;
        }
        reply(status, Gvcp::ReadReg, out, n);
        return;
    }
    // Pairs of address and value are written in order up to the first failure, and earlier ones
    // stay written: if the second of three fails, the answer has the error status and a count of
    // 1.
    case Gvcp::WriteReg: {
        uint16_t status = locked_out ? kStatusAccessDenied : 0;
        uint16_t written = 0;
        // Further pairs are ignored without an error, so the host can tell from the count alone.
        const int last = config_.one_register_per_write ? std::min(length, 8) : length;
        for (int i = 0; status == 0 && i + 8 <= last; i += 8) {
            const uint32_t address = get_be32(p + i);
            status = static_cast<uint16_t>(address == faults_.fail_address
                    ? faults_.fail_status.load()
                    : write_word(address, get_be32(p + i + 4), from, from_port));
            written = static_cast<uint16_t>(written + (status == 0));
        }
        std::vector<std::pair<uint32_t, uint32_t>> changed;
        for (int i = 0; i < written * 8; i += 8) {
            changed.emplace_back(get_be32(p + i), get_be32(p + i + 4));
        }
        uint8_t out[4] = {};
        put_be16(out + 2, written);
        reply(status, Gvcp::WriteReg, out, 4);
        // Runs after the ack has been sent and without the mutex. Just pairs that were stored are
        // passed on.
        for (const auto& [address, value] : changed) {
            on_register_written(address, value);
        }
        return;
    }
    case Gvcp::ReadMem: {
        if (length < 8) {
            return;
        }
        const uint32_t address = get_be32(p);
        const uint16_t count = get_be16(p + 6);
        uint8_t out[kGvcpBufferSize];
        put_be32(out, address);
        // 536 data bytes and the 4-byte address make 540. Unlike ReadReg, a range past the end of
        // memory is refused.
        if (locked_out || count > 536 || uint64_t { address } + count > memory_.size()) {
            reply(locked_out ? kStatusAccessDenied : kStatusInvalidAddress, Gvcp::ReadMem, out, 4);
            return;
        }
        std::memcpy(out + 4, memory_.data() + address, count);
        // Shifts just the address echoed in the answer; the data is still from the requested one.
        put_be32(out, address + faults_.memory_answer_shift);
        const int bytes = faults_.memory_answer_bytes;
        // A negative memory_answer_bytes means the full count; other values can shorten the data
        // but not extend it.
        reply(0, Gvcp::ReadMem, out, 4 + (bytes >= 0 ? std::min<int>(bytes, count) : count));
        return;
    }
    case Gvcp::WriteMem: {
        if (length < 4) {
            return;
        }
        const uint32_t address = get_be32(p);
        const int count = length - 4;
        uint8_t out[4] = {};
        // Refuses a block that reaches into the description, even in part, and then writes
        // nothing.
        if (locked_out || uint64_t { address } + count > kMemoryBase) {
            reply(locked_out ? kStatusAccessDenied : kStatusInvalidAddress, Gvcp::WriteMem, out, 4);
            return;
        }
        std::memcpy(memory_.data() + address, p + 4, static_cast<size_t>(count));
        reply(0, Gvcp::WriteMem, out, 4);
        return;
    }
    // Passes on the logged copy of the command; no ack is sent from here.
    case Gvcp::PacketResend:
        guard.unlock();
        on_packet_resend(c);
        return;
    default:
        return;
    }
}

// Returns false if the host has set no message port. True means the datagram was sent whole, not
// that it was acknowledged; run() records the acks. The mutex is held just for reading the
// registers.
bool GevSimulator::send_event(int entries, bool with_data, bool extended)
{
    uint32_t mcp = 0, mcda = 0;
    {
        std::lock_guard guard(mutex_);
        read_word(reg::Mcp, mcp);
        read_word(reg::Mcda, mcda);
    }
    if (mcp == 0) {
        return false;
    }
    const int base = extended ? 24 : 16;
    const int data_bytes = with_data ? 8 : 0;
    // Two extended entries with data take 2 * (24 + 8) = 64 bytes, 72 with the header.
    std::vector<uint8_t> datagram(8 + static_cast<size_t>(entries * (base + data_bytes)), 0);
    datagram[0] = kGvcpKey;
    datagram[1] = static_cast<uint8_t>(kFlagAckRequired | (extended ? kFlagExtended : 0));
    put_be16(datagram.data() + 2, static_cast<uint16_t>(with_data ? Gvcp::EventData : Gvcp::Event));
    put_be16(datagram.data() + 4, static_cast<uint16_t>(datagram.size() - 8));
    // Goes from 0xFFFF to 1, so 0 is never sent as an event id.
    event_id_ = static_cast<uint16_t>(event_id_ == 0xFFFF ? 1 : event_id_ + 1);
    put_be16(datagram.data() + 6, event_id_);
    for (int i = 0; i < entries; ++i) {
        uint8_t* e = datagram.data() + 8 + i * (base + data_bytes);
        // The entry size is filled in just for events with data; plain ones carry 0. Event numbers
        // count up from 0x9000, so the third entry is 0x9002.
        put_be16(e, static_cast<uint16_t>(with_data ? base + data_bytes : 0));
        put_be16(e + 2, static_cast<uint16_t>(0x9000 + i));
    }
    // The port is the low 16 bits of Mcp, so a value with just higher bits set passes the zero
    // check above but gives port 0.
    return message_.Send(datagram.data(), static_cast<int>(datagram.size()), address_word(mcda),
               port_word(static_cast<uint16_t>(mcp)))
        == static_cast<int>(datagram.size());
}

} // namespace gev::sim
