// GVCP exchanges: the acknowledgement wait, attempts, register batches, memory chunks and resend requests.
#include "gev/commands.h"

#include "gev/byte_order.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace gev {

namespace {

using steady = std::chrono::steady_clock;

// Sends GVCP commands and matches each acknowledgement by sender, request id and code. A command
// class fills the payload, then the header, and sets the members its OnRecvData writes through;
// Run then repeats Exchange while it times out. Long register lists and memory ranges are split
// into several commands, each with its own id. Results share one int: 0 is success, negative
// values are engine results, positive ones are device statuses or a bad-acknowledgement code set
// here. Resend requests wait for no answer. An object holds one command and one answer buffer, so
// it can run one exchange at a time.
int remaining_ms(steady::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

// With no remote address or the broadcast address, any sender passes and only the request id ties
// an answer to its command.
bool CCmd::from_device(AddressWord ip, uint16_t port) const
{
    const AddressWord peer = socket_->GetRip();
    if (peer == 0 || peer == 0xFFFFFFFFu) {
        return true; // no single peer to hold the sender to
    }
    return ip == peer && port == socket_->GetRPort();
}

CCmd::CCmd(CUdp* socket, Gvcp command, bool ack_required, CmdTiming timing)
    : socket_(socket)
    , command_(command)
    , base_flags_(ack_required ? kFlagAckRequired : 0)
    , timing_(timing)
{
    put_command_header(cmd_, base_flags_, static_cast<uint16_t>(command), 0, 0);
}

// The length counts the payload only. It must be set before Run, because Exchange derives the
// number of bytes to send from it.
void CCmd::set_header(uint16_t length, uint16_t id, uint8_t extra_flags)
{
    put_command_header(
        cmd_, static_cast<uint8_t>(base_flags_ | extra_flags), static_cast<uint16_t>(command_), length, id);
}

// The latest moment for all attempts together, pending extensions included. The product is formed
// in 64 bits, so a long timeout cannot overflow int.
steady::time_point CCmd::Ceiling() const
{
    const int timeouts = std::max(timing_.attempts, kWaitBoundInTimeouts);
    return steady::now() + std::chrono::milliseconds(int64_t { timing_.timeout_ms } * timeouts);
}

int CCmd::Req()
{
    return Exchange(Ceiling());
}

int CCmd::Exchange(steady::time_point ceiling)
{
    if (socket_ == nullptr) {
        return kNoSocket;
    }
    // The payload length sits in header bytes 4 and 5: reading one register sends 8 + 4 = 12
    // bytes.
    const int length = kGvcpHeaderSize + get_be16(cmd_ + 4);
    if (socket_->Send(cmd_, length) != length) {
        return kSendFailed;
    }
    // Without the acknowledge flag the exchange ends here, and OnRecvData is never called.
    if (!(cmd_[1] & kFlagAckRequired)) {
        return kOk;
    }
    const uint16_t id = get_be16(cmd_ + 6);
    // One absolute deadline: foreign datagrams do not restart it, PENDING_ACK moves it a bounded number of
    // times and never past the ceiling, whatever the device announces.
    const auto bounded = [&](steady::time_point t) { return std::min(t, ceiling); };
    auto deadline = bounded(steady::now() + std::chrono::milliseconds(timing_.timeout_ms));
    const auto slice = std::chrono::milliseconds(kWaitHookSliceMs);
    auto hook_due = steady::now() + slice;
    int extensions = 0;
    for (;;) {
        const int left = remaining_ms(deadline);
        if (left == 0) {
            return kTimedOut;
        }
        // With a hook the wait is cut into slices so that the hook can run in between; without one
        // it lasts until the deadline.
        const int ready = socket_->Wait(wait_hook_ ? std::min(left, kWaitHookSliceMs) : left);
        if (ready == 0) {
            // With a hook, an empty wait may only mean the end of a slice, so the deadline
            // decides.
            if (!wait_hook_ || remaining_ms(deadline) == 0) {
                return kTimedOut;
            }
            // Only once the exchange has waited a whole slice: an early wake-up is no long wait.
            if (steady::now() >= hook_due) {
                wait_hook_();
                hook_due = steady::now() + slice;
            }
            continue;
        }
        if (ready < 0) {
            return kWaitFailed;
        }
        AddressWord from_ip = 0;
        uint16_t from_port = 0;
        const int n = socket_->Recv(ack_, sizeof ack_, &from_ip, &from_port);
        if (n < 0) {
            return kWaitFailed;
        }
        // The control socket is not connected: a datagram from anyone but the device (a stream or a stale
        // peer on a reused port) answers nothing and must not end the exchange.
        if (!from_device(from_ip, from_port)) {
            continue;
        }
        AckView ack;
        if (!parse_ack(ack_, n, ack)) {
            // Ends the whole command, as Run repeats only on kTimedOut.
            return kStatusBadHeader;
        }
        // A late answer to an earlier command carries an older id and is skipped without moving
        // the deadline.
        if (ack.id != id) {
            continue;
        }
        if (ack.ack == kPendingAck) {
            // Bytes 2 and 3 of the payload give the time in milliseconds: 0x01F4 moves the
            // deadline to 500 ms from now, unless the ceiling comes first. A payload too short to
            // hold it counts as 0 and ends the attempt.
            const int ms = ack.length >= 4 ? get_be16(ack.payload + 2) : 0;
            if (ms == 0 || ++extensions > kMaxPendingExtensions) {
                return kTimedOut;
            }
            deadline = bounded(steady::now() + std::chrono::milliseconds(ms));
            continue;
        }
        // Acknowledge codes are the command code plus one: 0x0080 is answered by 0x0081.
        if (ack.ack != static_cast<uint16_t>(static_cast<uint16_t>(command_) + 1)) {
            return kStatusBadAck;
        }
        // Runs for error statuses too, so that a partly answered register command can report how
        // far the device got before the status is returned.
        if (!OnRecvData(ack)) {
            return kStatusBadAck;
        }
        return ack.status;
    }
}

int CCmd::Run()
{
    // Taken once, so retries share one time limit instead of each starting a new one.
    const auto ceiling = Ceiling();
    int result = kTimedOut;
    // A new attempt only with its whole timeout left before the ceiling.
    for (int i = 0;
         i < timing_.attempts && result == kTimedOut && (i == 0 || remaining_ms(ceiling) >= timing_.timeout_ms); ++i) {
        // Sends the same bytes with the same request id, so a late answer to the first attempt
        // also satisfies the second.
        result = Exchange(ceiling);
    }
    return result;
}

namespace {

// The batch walk shared by register reads and writes: `exchange(first, n, answered)` sends one command
// for registers [first, first + n) and reports how many the device answered.
template <typename Exchange>
int register_batch(int* status, unsigned count, unsigned max_per_command, Exchange exchange)
{
    // Goes on after a refused register. With 200 registers and at most 135 per command, an error
    // after 10 answers gives status 0 to registers 0 to 9 and the error to register 10; the next
    // command starts at 11. The return value counts the successes, and status may be null.
    unsigned done = 0;
    int successes = 0;
    while (done < count) {
        const unsigned n = std::min(count - done, max_per_command);
        unsigned answered = 0;
        const int r = exchange(done, n, answered);
        if (r < 0) {
            // An engine failure stops the walk: every register not yet settled gets the code,
            // while earlier results stay.
            for (unsigned i = done; status && i < count; ++i) {
                status[i] = r;
            }
            break;
        }
        answered = std::min(answered, n);
        if (r == 0 && answered == 0) {
            // A success that answers nothing would repeat the same command forever.
            for (unsigned i = done; status && i < count; ++i) {
                status[i] = kStatusBadAck;
            }
            break;
        }
        // On an error, the register after the answered ones is the refused one, and it counts as
        // settled.
        const unsigned processed = r == 0 ? answered : answered + 1;
        // Reached when the device reports an error although it answered all that were left: with 5
        // left and 5 answered, processed is 6. Writing the error to the next status entry would
        // then run past the array.
        if (processed > count - done) {
            for (unsigned i = 0; status && i < count - done; ++i) {
                status[done + i] = i < answered ? 0 : r;
            }
            successes += static_cast<int>(answered);
            break;
        }
        for (unsigned i = 0; status && i < answered; ++i) {
            status[done + i] = 0;
        }
        if (r != 0 && status) {
            status[done + answered] = r;
        }
        successes += static_cast<int>(answered);
        done += processed;
    }
    return successes;
}

} // namespace

CReadRegister::CReadRegister(CUdp* socket, CmdTiming timing)
    : CCmd(socket, Gvcp::ReadReg, true, timing)
{
}

// Returns how many registers were read; null arrays or a zero count give 0 and send nothing.
int CReadRegister::Read(
    const uint32_t* addresses, uint32_t* values, int* status, unsigned count, RequestIdCounter& request_id)
{
    if (addresses == nullptr || values == nullptr || count == 0) {
        return 0;
    }
    return register_batch(status, count, kMaxReadRegs, [&](unsigned first, unsigned n, unsigned& answered) {
        for (unsigned i = 0; i < n; ++i) {
            put_be32(payload() + 4 * i, addresses[first + i]);
        }
        // At most 4 * 135 = 540 payload bytes, 548 with the header, which stays below
        // kGvcpBufferSize.
        set_header(static_cast<uint16_t>(4 * n), request_id.next());
        if (!has_socket()) {
            return static_cast<int>(kNoSocket);
        }
        // Set before Run, as OnRecvData stores the values through out_ while the exchange is still
        // going on.
        out_ = values + first;
        requested_ = n;
        // Cleared so that a command without a valid answer does not report the count of the one
        // before.
        received_ = 0;
        const int r = Run();
        answered = received_;
        return r;
    });
}

bool CReadRegister::OnRecvData(const AckView& ack)
{
    // More values than asked for, or a part of one, answer another question.
    if (ack.length % 4u != 0 || ack.length / 4u > requested_) {
        return false;
    }
    // Values that come with an error status are kept as well; their number tells register_batch
    // which register failed.
    received_ = ack.length / 4u;
    for (unsigned i = 0; i < received_; ++i) {
        out_[i] = get_be32(ack.payload + 4 * i);
    }
    return true;
}

CWriteRegister::CWriteRegister(CUdp* socket, CmdTiming timing)
    : CCmd(socket, Gvcp::WriteReg, true, timing)
{
}

int CWriteRegister::Write(
    const uint32_t* addresses, const uint32_t* values, int* status, unsigned count, RequestIdCounter& request_id)
{
    if (addresses == nullptr || values == nullptr || count == 0) {
        return 0;
    }
    return register_batch(status, count, kMaxWriteRegs, [&](unsigned first, unsigned n, unsigned& answered) {
        for (unsigned i = 0; i < n; ++i) {
            put_be32(payload() + 8 * i, addresses[first + i]);
            put_be32(payload() + 8 * i + 4, values[first + i]);
        }
        // Each register takes 8 bytes, address then value, so 67 of them make 536.
        set_header(static_cast<uint16_t>(8 * n), request_id.next());
        if (!has_socket()) {
            return static_cast<int>(kNoSocket);
        }
        index_ = 0;
        requested_ = n;
        const int r = Run();
        answered = index_;
        return r;
    });
}

bool CWriteRegister::OnRecvData(const AckView& ack)
{
    // The device's count of registers written. An index of 3 with an error means 0 to 2 were
    // written and 3 was refused. A payload too short for it counts as 0, which register_batch
    // rejects when the status is success.
    index_ = ack.length >= 4 ? get_be16(ack.payload + 2) : 0;
    return index_ <= requested_;
}

CReadMemory::CReadMemory(CUdp* socket, CmdTiming timing)
    : CCmd(socket, Gvcp::ReadMem, true, timing)
{
}

namespace {

// Walks a memory transfer in chunks of at most 536 bytes; `exchange(address, data, chunk)` runs one command.
template <typename Data, typename Exchange>
int memory_chunks(uint32_t address, Data* data, unsigned length, Exchange exchange)
{
    // Null data or a zero length returns kNoSocket before anything is sent.
    if (data == nullptr || length == 0) {
        return kNoSocket;
    }
    while (length > 0) {
        // 1200 bytes go as 536, 536 and 128.
        const unsigned chunk = std::min(length, kMemChunk);
        const int r = exchange(address, data, chunk);
        if (r != 0) {
            // Stops at the first failure; chunks transferred before it are not undone.
            return r;
        }
        address += chunk;
        data += chunk;
        length -= chunk;
    }
    return kOk;
}

} // namespace

int CReadMemory::Read(uint32_t address, uint8_t* data, unsigned length, RequestIdCounter& request_id)
{
    return memory_chunks(address, data, length, [&](uint32_t at, uint8_t* into, unsigned chunk) {
        put_be32(payload(), at);
        put_be16(payload() + 4, 0);
        // The count on the wire is rounded up to a multiple of 4: for 5 bytes it asks for 8. As
        // 536 is such a multiple, only the last chunk can be affected.
        put_be16(payload() + 6, static_cast<uint16_t>((chunk + 3) & ~3u));
        set_header(8, request_id.next());
        if (!has_socket()) {
            return static_cast<int>(kNoSocket);
        }
        out_ = into;
        address_ = at;
        requested_ = chunk;
        return Run();
    });
}

bool CReadMemory::OnRecvData(const AckView& ack)
{
    if (ack.status != 0) {
        return true; // the device's own refusal, passed on as it is
    }
    // Taken only whole and for the address asked: the caller's bytes stay as they were otherwise.
    const unsigned asked = (requested_ + 3) & ~3u;
    // The length is checked against 4 first, since the unsigned subtraction would wrap otherwise.
    // For 5 bytes wanted, 5 to 8 data bytes are accepted.
    if (ack.length < 4 || get_be32(ack.payload) != address_ || ack.length - 4u < requested_
        || ack.length - 4u > asked) {
        return false;
    }
    // Copies only what the caller wanted; the bytes added by rounding would overrun the buffer.
    std::memcpy(out_, ack.payload + 4, requested_);
    return true;
}

CWriteMemory::CWriteMemory(CUdp* socket, CmdTiming timing)
    : CCmd(socket, Gvcp::WriteMem, true, timing)
{
}

int CWriteMemory::Write(uint32_t address, const uint8_t* data, unsigned length, RequestIdCounter& request_id)
{
    return memory_chunks(address, data, length, [&](uint32_t at, const uint8_t* from, unsigned chunk) {
        put_be32(payload(), at);
        // The payload is the 4-byte address followed by the data, hence chunk + 4 in the header.
        std::memcpy(payload() + 4, from, chunk);
        set_header(static_cast<uint16_t>(chunk + 4), request_id.next());
        return has_socket() ? Run() : static_cast<int>(kNoSocket);
    });
}

CPacketResend::CPacketResend(CUdp* socket, CmdTiming timing)
    : CCmd(socket, Gvcp::PacketResend, false, timing)
{
}

// Writes a whole datagram and returns its length; out must hold 28 bytes for the extended form and
// 20 for the short one.
unsigned CPacketResend::build(uint8_t* out, const ResendCommand& c, uint16_t id)
{
    uint8_t* p = out + kGvcpHeaderSize;
    put_be16(p, 0);
    if (c.extended) {
        put_be16(p + 2, 0);
        put_be32(p + 4, c.first);
        put_be32(p + 8, c.last);
        // The 64-bit id follows the packet range, high half first: 0x100000002 is sent as 1, then
        // 2.
        put_be32(p + 12, static_cast<uint32_t>(c.block_id >> 32));
        put_be32(p + 16, static_cast<uint32_t>(c.block_id));
        put_command_header(out, kFlagExtended, static_cast<uint16_t>(Gvcp::PacketResend), 20, id);
        return kGvcpHeaderSize + 20;
    }
    // The short form carries only the low 16 bits of the id: 0x12345 goes out as 0x2345.
    put_be16(p + 2, static_cast<uint16_t>(c.block_id));
    put_be32(p + 4, c.first);
    put_be32(p + 8, c.last);
    put_command_header(out, 0, static_cast<uint16_t>(Gvcp::PacketResend), 12, id);
    return kGvcpHeaderSize + 12;
}

int CPacketResend::Send(uint64_t block_id, uint32_t first, uint32_t last, bool extended, RequestIdCounter& request_id)
{
    // Builds straight into the command buffer and replaces the header. No acknowledge flag is set,
    // so Req returns as soon as the datagram is sent.
    build(command(), { block_id, first, last, extended }, request_id.next());
    if (!has_socket()) {
        return kNoSocket;
    }
    return Req();
}

// Goes to the socket directly instead of through Exchange, up to 64 datagrams per call: 150
// requests take calls of 64, 64 and 22.
unsigned CPacketResend::SendBatch(const ResendCommand* commands, unsigned count, RequestIdCounter& request_id)
{
    constexpr unsigned kAtOnce = 64;
    constexpr unsigned kLongest = kGvcpHeaderSize + 20;
    uint8_t storage[kAtOnce][kLongest];
    const uint8_t* data[kAtOnce];
    unsigned lengths[kAtOnce];
    unsigned sent = 0;
    for (unsigned done = 0; done < count && has_socket();) {
        const unsigned n = std::min(count - done, kAtOnce);
        for (unsigned i = 0; i < n; ++i) {
            lengths[i] = build(storage[i], commands[done + i], request_id.next());
            // The pointers refer to the stack storage, which is filled anew for each group once
            // the previous call has returned.
            data[i] = storage[i];
        }
        const int r = socket()->SendBatch(data, lengths, n);
        // A failed call ends the batch; the result still counts the datagrams sent by earlier
        // calls.
        if (r <= 0) {
            break;
        }
        sent += static_cast<unsigned>(r);
        done += n;
    }
    return sent;
}

} // namespace gev
