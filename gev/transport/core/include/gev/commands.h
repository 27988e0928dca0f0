// GVCP command objects: one exchange with its acknowledgement wait, retries, register and memory access.
#pragma once

#include "gev/control_channel.h"
#include "gev/gvcp.h"
#include "gev/udp.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace gev {

struct CmdTiming {
    int timeout_ms = 200;
    int attempts = 3;
};

class CCmd {
public:
    CCmd(CUdp* socket, Gvcp command, bool ack_required, CmdTiming timing);
    virtual ~CCmd() = default;
    CCmd(const CCmd&) = delete;
    CCmd& operator=(const CCmd&) = delete;

    // One exchange of the command in the buffer: 0, an engine code, or the device's status.
    int Req();
    // Runs Req again while it times out, at most the attempt count in all.
    int Run();

    void SetSocket(CUdp* socket) { socket_ = socket; }
    void SetTiming(CmdTiming t) { timing_ = t; }
    // Called now and then while an exchange waits (the caller holds the device meanwhile, so the heartbeat
    // goes out from here).
    void SetWaitHook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

    // PENDING_ACK may move the deadline this many times per exchange, no more.
    static constexpr int kMaxPendingExtensions = 16;
    // ... and never past this many timeouts from the operation's start, attempts included.
    static constexpr int kWaitBoundInTimeouts = 10;
    static constexpr int kWaitHookSliceMs = 50;

protected:
    // False when the acknowledgement does not fit the request (length, echoed address): it is not taken.
    virtual bool OnRecvData(const AckView& ack) = 0;
    uint8_t* payload() { return cmd_ + kGvcpHeaderSize; }
    uint8_t* command() { return cmd_; }
    CUdp* socket() const { return socket_; }
    void set_header(uint16_t length, uint16_t id, uint8_t extra_flags = 0);
    bool has_socket() const { return socket_ != nullptr && socket_->IsOpen(); }

private:
    int Exchange(std::chrono::steady_clock::time_point ceiling);
    std::chrono::steady_clock::time_point Ceiling() const;
    bool from_device(AddressWord ip, uint16_t port) const;

    CUdp* socket_;
    std::function<void()> wait_hook_;
    Gvcp command_;
    uint8_t base_flags_;
    CmdTiming timing_;
    uint8_t cmd_[kGvcpBufferSize] = {};
    uint8_t ack_[kGvcpBufferSize] = {};
};

class CReadRegister final : public CCmd {
public:
    CReadRegister(CUdp* socket, CmdTiming timing);
    // Returns the number of registers read; `status` (optional) gets one code per register.
    int Read(const uint32_t* addresses, uint32_t* values, int* status, unsigned count, RequestIdCounter& request_id);

private:
    bool OnRecvData(const AckView& ack) override;
    uint32_t* out_ = nullptr;
    unsigned requested_ = 0;
    unsigned received_ = 0;
};

class CWriteRegister final : public CCmd {
public:
    CWriteRegister(CUdp* socket, CmdTiming timing);
    int Write(
        const uint32_t* addresses, const uint32_t* values, int* status, unsigned count, RequestIdCounter& request_id);

private:
    bool OnRecvData(const AckView& ack) override;
    unsigned index_ = 0;
    unsigned requested_ = 0;
};

class CReadMemory final : public CCmd {
public:
    CReadMemory(CUdp* socket, CmdTiming timing);
    // 0 or the first failing code.
    int Read(uint32_t address, uint8_t* data, unsigned length, RequestIdCounter& request_id);

private:
    bool OnRecvData(const AckView& ack) override;
    uint8_t* out_ = nullptr;
    uint32_t address_ = 0;
    unsigned requested_ = 0;
};

class CWriteMemory final : public CCmd {
public:
    CWriteMemory(CUdp* socket, CmdTiming timing);
    int Write(uint32_t address, const uint8_t* data, unsigned length, RequestIdCounter& request_id);

private:
    bool OnRecvData(const AckView&) override { return true; }
};

class CPacketResend final : public CCmd {
public:
    CPacketResend(CUdp* socket, CmdTiming timing);
    int Send(uint64_t block_id, uint32_t first, uint32_t last, bool extended, RequestIdCounter& request_id);
    // Every command in one system call; the number sent.
    unsigned SendBatch(const ResendCommand* commands, unsigned count, RequestIdCounter& request_id);

private:
    bool OnRecvData(const AckView&) override { return true; }
    // Writes one command into `out`; its length with the header.
    static unsigned build(uint8_t* out, const ResendCommand& c, uint16_t id);
};

} // namespace gev
