// A GigE Vision device simulator for tests: bootstrap registers, a register description, privilege, faults.
#pragma once

#include "gev/address.h"
#include "gev/gvcp.h"
#include "gev/udp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace gev::sim {

struct SimConfig {
    AddressWord bind_ip = 0x0100007Fu; // 127.0.0.1
    uint16_t port = 0; // host order; 0 lets the system choose
    std::array<uint8_t, 6> mac { 0x00, 0x0c, 0x4c, 0x10, 0x20, 0x30 };
    std::string manufacturer = "Lyx";
    std::string model = "SimCam";
    std::string version = "V2.1.0";
    std::string serial = "SIM0001";
    std::string user_name = "bench";
    AddressWord ip = 0; // reported address; 0 = bind_ip
    AddressWord mask = 0x00FFFFFFu;
    AddressWord gateway = 0;
    std::string description; // served through READMEM; the default is the area-scan camera description
    // File name in the first URL; a name ending in ".zip" tells the host that `description` is zipped.
    std::string description_name = "simcam.xml";
    // Clear kGvcpCapPacketResend for a device that declares no resend (it still answers requests sent anyway).
    uint32_t gvcp_capability = kGvcpCapPacketResend | kGvcpCapEvent | kGvcpCapEventData;
    uint32_t message_channels = 1;
    // Behaviours of devices written by others.
    bool no_source_port = false; // SCSP reads 0: the device has no stream source port
    bool one_register_per_write = false; // WRITEREG writes only its first register and acknowledges index 1
    bool no_test_packets = false; // a test-packet request in SCPS is ignored
    bool heartbeat_by_ccp_read = false; // only a read of CCP by the owner resets the heartbeat timer
};

// Faults the tests switch on while the simulator runs.
struct Faults {
    std::atomic<bool> silent { false }; // answer nothing
    std::atomic<int> pending_ack_ms { 0 }; // send one PENDING_ACK before every answer
    std::atomic<int> pending_ack_repeats { 1 }; // how many PENDING_ACKs precede the answer
    std::atomic<bool> wrong_id_first { false }; // send an answer with a foreign id before the real one
    std::atomic<int> answer_delay_ms { 0 }; // wait this long before the real answer
    std::atomic<bool> withhold_answer { false }; // send the PENDING_ACKs but never the answer
    std::atomic<int> reannounce_ms { 0 }; // during the answer's delay, another PENDING_ACK this often
    std::atomic<uint16_t> delay_only { 0 }; // the PENDING_ACKs, delay and withholding for this command alone
    std::atomic<bool> stray_flood { false }; // foreign-id answers every 10 ms during that wait
    // Before every answer, another port of this host sends a stream packet and a forged copy of the answer,
    // both with the request's id.
    std::atomic<bool> interloper { false };
    std::atomic<bool> overstate_length { false }; // answers claim more payload than they carry
    std::atomic<int> memory_answer_bytes { -1 }; // READMEM answers carry this many data bytes (-1: as asked)
    std::atomic<uint32_t> memory_answer_shift { 0 }; // ... and echo an address this far from the one asked
    std::atomic<int> extra_register_values { 0 }; // READREG answers carry this many values more than asked
    std::atomic<uint32_t> fail_address { 0xFFFFFFFFu };
    std::atomic<int> fail_status { 0x8003 };
    std::atomic<bool> ignore_event_acks { false };
    std::atomic<bool> hold_privilege { false }; // the owner keeps the privilege whatever its heartbeat
};

// The stream the simulator sends, and the faults it puts into it.
struct StreamConfig {
    uint32_t width = 1024;
    uint32_t height = 1024;
    uint32_t pixel_format = 0x01080001; // Mono8
    bool extended_ids = false;
    double loss = 0.0; // share of first transmissions dropped
    double reorder = 0.0; // share of packets swapped with their successor
    double duplicate = 0.0; // share of packets sent twice
    bool late_trailer = false;
    bool refuse_resend = false; // answer resend requests with status 0x8012
    // Payload type 0x4001: zero image bytes closed by one chunk tag (kChunkId, length), the whole
    // payload declared as chunk data in the trailer.
    bool chunk_frames = false;
    uint64_t withheld_block = 0; // this block's payload packet `withheld_packet` is never sent,
    uint32_t withheld_packet = 0; // not even when asked again
    unsigned max_packet_size = 9000;
    // A lying device: the frame ends after this many payload packets, its trailer counting only them (0: all).
    uint32_t payload_packets = 0;
    // ... packets built for this size instead of the negotiated one (0: the negotiated one) ...
    unsigned sent_packet_size = 0;
    // ... and a leader that declares other sizes or another format (0: the true ones).
    uint32_t leader_width = 0;
    uint32_t leader_height = 0;
    uint32_t leader_format = 0;
    uint32_t seed = 1;
    // Fills `size` image bytes of block `block_id` from byte `offset` on; empty: the built-in noise pattern.
    // Called on the sending thread and on the simulator's own thread (resends).
    std::function<void(uint64_t block_id, size_t offset, uint8_t* out, size_t size)> pattern;
};

struct ReceivedCommand {
    uint16_t command;
    uint16_t id;
    uint16_t length;
    uint8_t flags;
    std::vector<uint8_t> payload;
};

class GevSimulator {
public:
    static constexpr uint32_t kChunkId = 0x0A0B0C0D;
    static constexpr uint32_t kChunkLayoutId = 7;
    // Where READMEM finds the register description (the first URL says so too).
    static constexpr uint32_t kDescriptionAddress = 0x100000;

    explicit GevSimulator(SimConfig config = {});
    ~GevSimulator();
    GevSimulator(const GevSimulator&) = delete;
    GevSimulator& operator=(const GevSimulator&) = delete;

    uint16_t port() const; // host order
    AddressWord ip() const;
    Faults& faults() { return faults_; }

    uint32_t reg(uint32_t address) const;
    void set_reg(uint32_t address, uint32_t value);
    std::vector<ReceivedCommand> commands() const;
    int count(Gvcp command) const;
    void clear_log();

    // Sends one EVENT (or EVENTDATA) datagram with `entries` entries to the message channel destination.
    bool send_event(int entries, bool with_data = false, bool extended = false);
    int event_acks() const { return event_acks_; }
    uint16_t last_event_id() const { return last_event_id_; }

    void set_stream(const StreamConfig& config);
    // Sends one frame to the stream destination with the configured faults; returns the datagrams sent.
    // `after_leader` runs once the leader is out, so a test can pace frames like a real link would.
    int send_frame(uint64_t block_id, const std::function<void()>& after_leader = {});
    // Sends a trailer held back by late_trailer.
    void flush_stream();
    int resend_requests() const { return resend_requests_; }
    int test_packets() const { return test_packets_; }
    // The payload byte pattern of a block, so tests can check frames bit for bit.
    static void fill_pattern(uint64_t block_id, size_t offset, uint8_t* out, size_t size);
    size_t payload_size() const;

    // Called when a FORCEIP for this device arrives, before the answer goes out.
    void on_force_ip(std::function<void(AddressWord ip, AddressWord mask, AddressWord gateway)> hook);
    // Built-in register description text.
    static std::string default_description();

private:
    void run();
    void handle(const uint8_t* data, int size, AddressWord from, uint16_t from_port);
    void answer(uint16_t status, uint16_t ack, uint16_t id, const uint8_t* payload, int length, AddressWord to,
        uint16_t to_port);
    void discovery_answer(uint16_t id, AddressWord to, uint16_t to_port);
    bool read_word(uint32_t address, uint32_t& value) const;
    int write_word(uint32_t address, uint32_t value, AddressWord from, uint16_t from_port);
    void write_bytes(uint32_t address, const std::string& text, size_t field);
    void load_feature_defaults(const std::string& text);
    void expire_privilege();

    void on_register_written(uint32_t address, uint32_t value);
    void on_packet_resend(const ReceivedCommand& c);
    // Builds datagram `id` of a block into `out`; returns its length.
    int build_packet(uint64_t block_id, uint32_t id, uint16_t status, uint8_t* out) const;
    int send_datagrams(const std::vector<std::vector<uint8_t>>& datagrams);
    uint32_t last_packet_id() const;
    unsigned packet_size() const; // what packets are built for
    bool withheld(uint64_t block_id, uint32_t id) const;
    size_t frame_bytes() const;

    SimConfig config_;
    Faults faults_;
    CUdp control_ { true };
    CUdp message_;
    CUdp stream_;
    CUdp interloper_;
    StreamConfig stream_config_;
    mutable std::mutex stream_mutex_;
    std::vector<uint8_t> held_trailer_;
    std::vector<uint64_t> recent_blocks_;
    std::atomic<int> resend_requests_ { 0 };
    std::atomic<int> test_packets_ { 0 };
    uint32_t rng_state_ = 1;
    mutable std::mutex mutex_;
    std::vector<uint8_t> memory_;
    // Registers above the description that a served description names: they read zero until written.
    std::unordered_map<uint32_t, uint32_t> beyond_;
    std::vector<ReceivedCommand> log_;
    AddressWord owner_ip_ = 0;
    uint16_t owner_port_ = 0;
    uint64_t owner_seen_us_ = 0;
    uint16_t event_id_ = 0;
    std::atomic<int> event_acks_ { 0 };
    std::atomic<uint16_t> last_event_id_ { 0 };
    std::function<void(AddressWord, AddressWord, AddressWord)> force_ip_hook_;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

} // namespace gev::sim
