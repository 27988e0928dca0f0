// CDevice: open with privilege, close, heartbeat with loss detection, and the control-channel operations.
#include "device.h"

#include "gev/byte_order.h"
#include "gev/gvcp.h"
#include "gev/log.h"
#include "result_codes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace gev {

// Keeps one device's control connection: takes the privilege through CCP, holds it with a
// heartbeat thread and gives it back on close. Stream work goes to the kernel path or, when
// kernel_ is null, to stream_. Register and memory operations take no device lock, so the caller
// must hold it. Their answers move last_activity_, which together with last_ccp_read_ decides when
// the heartbeat next has to read CCP. Where both locks are needed, device_lock_ is taken before
// path_lock_, and one thread must not take either of them twice.
uint64_t CDevice::getTickNow()
{
    return getTick();
}

CDevice::CDevice(AddressWord adapter_ip, AddressWord device_ip, std::string adapter_name, const DeviceOptions& options)
    : options_(options)
    , read_reg_(&control_, options.command)
    , write_reg_(&control_, options.command)
    , read_mem_(&control_, options.command)
    , write_mem_(&control_, options.command)
    , resend_(&control_, options.command)
    , adapter_name_(std::move(adapter_name))
    , adapter_ip_(adapter_ip)
    , device_ip_(device_ip)
{
    // resend_ gets no hook: it is sent under resend_lock_, without the device lock that the other
    // four commands run under.
    for (CCmd* command : std::initializer_list<CCmd*> { &read_reg_, &write_reg_, &read_mem_, &write_mem_ }) {
        command->SetWaitHook([this] { HeartbeatWhileWaiting(); });
    }
    message_ = std::make_unique<CMessageChannel>(*this, adapter_ip_, device_ip_);
    stream_ = std::make_unique<CStreamChannel>(
        *this, adapter_ip_, device_ip_, options_.stream_receive_buffer, options_.on_filled);
    // A null result selects the socket path; the stream operations below branch on this pointer.
    kernel_ = open_kernel_stream();
}

CDevice::~CDevice()
{
    {
        // A heartbeat check may be running: it holds the device lock while it uses the command objects.
        std::lock_guard guard(device_lock_);
        Close();
    }
    // Joined outside the device lock. Destroying a std::thread that is still joinable would
    // terminate the process.
    if (heartbeat_.joinable()) {
        heartbeat_.join();
    }
}

int CDevice::ReadRegister(unsigned int address, unsigned int& value)
{
    // Preset so that a batch which leaves the status untouched reads as a timeout, not as success.
    int status = kTimedOut;
    ReadRegisterBatch(&address, &value, &status, 1);
    return status;
}

int CDevice::WriteRegister(unsigned int address, unsigned int value)
{
    int status = kTimedOut;
    WriteRegisterBatch(&address, &value, &status, 1);
    return status;
}

int CDevice::ReadRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count)
{
    const int n = read_reg_.Read(addresses, values, status, count, request_id_);
    // Register batches report success by a nonzero result, the memory operations below by zero.
    // Only an answered command counts as activity.
    if (n != 0) {
        touch();
    }
    return n;
}

void CDevice::HeartbeatWhileWaiting()
{
    // The waiting command holds the device lock, so the heartbeat thread cannot send: its CCP read goes out
    // from here, with an id of its own; the answer is dropped by the wait as a foreign one.
    if (!heartbeat_running_ || getTickNow() - last_ccp_read_ < options_.heartbeat_period_us) {
        return;
    }
    uint8_t command[kGvcpHeaderSize + 4];
    // The payload is 4 bytes, one register address, so this reads CCP alone.
    put_command_header(command, kFlagAckRequired, static_cast<uint16_t>(Gvcp::ReadReg), 4, request_id_.next());
    put_be32(command + kGvcpHeaderSize, reg::Ccp);
    control_.Send(command, sizeof command);
    // Set on sending, not on an answer, so repeated hook calls in one long wait send at most one
    // read per period. Failures are not counted here.
    last_ccp_read_ = getTickNow();
}

void CDevice::ReadCcpIfDue()
{
    if (!heartbeat_running_ || getTickNow() - last_ccp_read_ < options_.heartbeat_period_us) {
        return;
    }
    unsigned ccp = 0;
    // A failed read leaves the time as it was, so the read stays due for the next write or the
    // heartbeat thread.
    if (ReadRegister(reg::Ccp, ccp) == 0) {
        last_ccp_read_ = getTickNow();
    }
}

int CDevice::WriteRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count)
{
    // A caller that holds the lock through long waits (a packet-size search without test packets) keeps
    // the heartbeat out: the CCP read that some devices need for our control goes out here then.
    ReadCcpIfDue();
    const int n = write_reg_.Write(addresses, values, status, count, request_id_);
    if (n != 0) {
        touch();
    }
    return n;
}

int CDevice::ReadMemory(unsigned int address, unsigned char* data, unsigned int length)
{
    const int r = read_mem_.Read(address, data, length, request_id_);
    if (r == 0) {
        touch();
    }
    return r;
}

int CDevice::WriteMemory(unsigned int address, unsigned char* data, unsigned int length)
{
    const int r = write_mem_.Write(address, data, length, request_id_);
    if (r == 0) {
        touch();
    }
    return r;
}

// Takes resend_lock_ rather than the device lock, so a stream thread can ask for packets while a
// command is waiting for its answer.
int CDevice::PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended)
{
    std::lock_guard guard(resend_lock_);
    return resend_.Send(block_id, first, last, extended, request_id_);
}

unsigned CDevice::PacketResendBatch(const ResendCommand* commands, unsigned count)
{
    std::lock_guard guard(resend_lock_);
    return resend_.SendBatch(commands, count, request_id_);
}

// The low two bits of access_mode choose the privilege, and kAccessStopAfterPrivilege ends the
// call once it is held, with no heartbeat started. A failure after the socket was opened leaves it
// open, so the caller must call Close().
int CDevice::OpenDevice(unsigned int access_mode)
{
    const unsigned privilege = access_mode & 3u;
    if (privilege != kAccessExclusive && privilege != kAccessControl) {
        return result::kOpenBadAccessMode;
    }
    if (!control_.Open(adapter_ip_, 0, device_ip_, port_word(options_.gvcp_port))) {
        return result::kOpenNoControlSocket;
    }
    open_ = true;
    access_mode_ = access_mode;
    // Assume resend until the capability register has been read; the early return below keeps this
    // value.
    takes_resend_ = true;
    if (WriteRegister(reg::Ccp, privilege) != 0) {
        return result::kOpenCcpNotWritten;
    }
    last_ccp_read_ = getTickNow(); // taking the privilege starts the device's timer
    if (access_mode & kAccessStopAfterPrivilege) {
        return 0;
    }
    Log("HeartBeatTimeout:%u\n", options_.heartbeat_timeout_ms);
    if (WriteRegister(reg::HeartbeatTimeout, options_.heartbeat_timeout_ms) != 0) {
        return result::kOpenHeartbeatNotWritten;
    }
    // A heartbeat that lost the device ends by itself but stays joinable, and assigning to a
    // joinable std::thread terminates the process.
    if (heartbeat_.joinable()) {
        heartbeat_.join();
    }
    // Set before the thread starts, because its loop ends as soon as it sees false.
    heartbeat_running_ = true;
    heartbeat_ = std::thread([this, period = options_.heartbeat_period_us, failures = options_.heartbeat_failures] {
        HeartBeatThread(period, failures);
    });

    unsigned addresses[2] = { reg::GvcpCapability, reg::MessageChannels };
    unsigned values[2] = {};
    // Both values count only if both registers were read; a partial answer is treated like none.
    const bool read = ReadRegisterBatch(addresses, values, nullptr, 2) == 2;
    // A device that does not declare resend would only spend time on the requests, and ours with it.
    takes_resend_ = !read || (values[0] & kGvcpCapPacketResend) != 0;
    // The message channel is opened only for a device that declares events and reports a nonzero
    // channel count. Its result is not checked, so the device opens without it too.
    if (read && (values[0] & (kGvcpCapEvent | kGvcpCapEventData)) && values[1] != 0) {
        message_->Open();
    }

    manufacture_type_ = 0;
    // One byte more than the 32 that are read, so the text is terminated even when the device
    // fills them all.
    char version[33] = {};
    if (ReadMemory(reg::DeviceVersion, reinterpret_cast<unsigned char*>(version), 32) == 0 && std::strlen(version) >= 11
        && std::strncmp(version, "V1.000.00.0", 11) == 0) {
        manufacture_type_ = 2;
    }
    return 0;
}

// Needs the device lock. Joining the heartbeat with that lock held works only because the thread
// never blocks on it: it tries the lock and rechecks heartbeat_running_.
int CDevice::Close(bool from_heartbeat)
{
    if (!control_.IsOpen()) {
        // A heartbeat that lost the device closed it and ends without the device lock: joined here, so that
        // a process that closes its devices and exits leaves no thread behind, whether or not the device object
        // is destroyed.
        if (!from_heartbeat && heartbeat_.joinable() && heartbeat_.get_id() != std::this_thread::get_id()) {
            heartbeat_.join();
        }
        return result::kCloseNotOpen;
    }
    // The stream and message channels were built on this object as their control channel, so they
    // are closed while the control socket is still open.
    if (auto kernel = this->kernel()) {
        kernel->Stop();
    }
    stream_->Close();
    message_->Close();
    // Cleared before the CCP write below, which would otherwise send a due CCP read first through
    // ReadCcpIfDue.
    heartbeat_running_ = false;
    wake_.notify_all();
    if (!from_heartbeat && heartbeat_.joinable()) {
        heartbeat_.join();
    }
    // Gives the privilege back, so it must precede closing the socket. The result is ignored
    // because the device may already be gone.
    WriteRegister(reg::Ccp, 0);
    control_.Close();
    open_ = false;
    access_mode_ = 0;
    return 0;
}

// Returns the length copied, or 0 for bad arguments, a failed read, an empty URL or too small a
// buffer. No terminator is written: a 40-character URL fits a capacity of 40 and returns 40, so
// the caller must go by the length.
int CDevice::GetURL(char* text, unsigned capacity)
{
    if (text == nullptr || capacity == 0) {
        return 0;
    }
    unsigned char url[513] = {};
    if (ReadMemory(reg::FirstUrl, url, 512) != 0) {
        return 0;
    }
    const size_t length = strnlen(reinterpret_cast<const char*>(url), 512);
    if (length > capacity) {
        return 0;
    }
    std::memcpy(text, url, length);
    return static_cast<int>(length);
}

void CDevice::HeartBeatThread(unsigned period_us, unsigned allowed_failures)
{
    Log("HeartBeatThread Start!\n");
    unsigned failures = 0;
    while (heartbeat_running_) {
        // Must not block here: Close() joins this thread while holding the device lock, and a
        // blocking lock would deadlock both.
        std::unique_lock device(device_lock_, std::try_to_lock);
        if (!device.owns_lock()) {
            // A CCP read that is due must not wait behind an endless run of commands.
            const bool due = getTickNow() - last_ccp_read_ >= period_us;
            if (due) {
                // Makes new callers of lock() yield until the flag is cleared, so the 1 ms retries
                // find the mutex free once the current holder lets go.
                device_lock_.request_priority();
            }
            std::unique_lock wait(wake_mutex_);
            wake_.wait_for(wait, std::chrono::milliseconds(due ? 1 : 5), [this] { return !heartbeat_running_; });
            continue;
        }
        device_lock_.clear_priority();
        // Close() may have run between the loop test and taking the lock.
        if (!heartbeat_running_) {
            break;
        }
        const bool flowing = stream_->DataFlowing();
        const bool go_on = HeartBeatChecking(period_us, allowed_failures, failures, flowing);
        device.unlock();
        if (!go_on) {
            break;
        }
        // Activity only moves the next check later: sleep until it is due, not in 5 ms steps.
        const uint64_t now = getTickNow();
        // The older of the two times decides. With a period of 1,000,000, activity at 5,000,000
        // and a CCP read at 4,600,000, the check is due at 5,600,000; at 5,000,000 that is a sleep
        // of 600,000 us.
        const uint64_t due = std::min(last_activity_.load(), last_ccp_read_.load()) + period_us;
        const uint64_t sleep_us = std::max<uint64_t>(due > now ? due - now : 0, 5'000);
        std::unique_lock wait(wake_mutex_);
        wake_.wait_for(wait, std::chrono::microseconds(sleep_us), [this] { return !heartbeat_running_; });
    }
    // The loop can end with the priority still requested, and lock() would then spin for good.
    device_lock_.clear_priority();
    Log("HeartBeatThread Finish!\n");
}

// Returns false once it has closed the device, which ends the thread. It runs under the device
// lock. `failures` belongs to the thread's loop and counts failed reads since the last good one.
bool CDevice::HeartBeatChecking(unsigned period_us, unsigned allowed_failures, unsigned& failures, bool stream_data)
{
    const uint64_t now = getTickNow();
    if (now - last_activity_ < period_us && now - last_ccp_read_ < period_us) {
        return true;
    }
    unsigned ccp = 0;
    const int r = ReadRegister(reg::Ccp, ccp);
    // Also after a failed read, so the next attempt comes a full period later and not at once.
    touch();
    last_ccp_read_ = getTickNow();
    if (r != 0) {
        // Arriving stream data shows that the device is alive, so this failure is not counted,
        // though earlier ones are kept.
        if (stream_data) {
            Log("Heartbeat Failed, But Has StreamData! lostCount:%d\n", failures);
            return true;
        }
        ++failures;
        Log("Heartbeat Failed: %d\n", failures);
        // With 3 allowed failures, the fourth counted one closes the device.
        if (failures <= allowed_failures) {
            return true;
        }
        Close(true);
        return false;
    }
    failures = 0;
    // A different privilege in CCP means control is no longer held as it was opened, so the device
    // is closed at once, without any allowance.
    if ((ccp & 3u) == (access_mode_ & 3u)) {
        return true;
    }
    Log("CCP Status Changed: %d\n", ccp & 3u);
    Close(true);
    return false;
}

// Needs the device lock and an open control socket. The kernel path is given the addresses and the
// handle of the socket that stream_ has just opened.
int CDevice::OpenStream()
{
    if (!control_.IsOpen()) {
        return result::kStreamNoControl;
    }
    const int r = stream_->Open(static_cast<int>(manufacture_type_), takes_resend_);
    std::lock_guard path(path_lock_);
    if (r == 0 && kernel_) {
        const CUdp& s = stream_->socket();
        kernel_->SetAddresses(s.GetRip(), s.GetRPort(), s.GetLip(), s.GetLPort(), s.GetSock());
        addresses_due_ = false;
    }
    return r;
}

// Returns a shared copy, so the path stays alive for the caller even if another thread replaces it
// meanwhile. Code already holding path_lock_ must use kernel_ directly.
std::shared_ptr<IKernelStream> CDevice::kernel() const
{
    std::lock_guard guard(path_lock_);
    return kernel_;
}

bool CDevice::StreamLost() const
{
    const auto kernel = this->kernel();
    return kernel && kernel->Lost();
}

// Returns the path to use from now on, null meaning the socket path. A path that is not lost is
// returned unchanged.
std::shared_ptr<IKernelStream> CDevice::ReplaceLostPath(bool with_buffers)
{
    std::lock_guard guard(path_lock_);
    if (!kernel_ || !kernel_->Lost()) {
        return kernel_;
    }
    const bool holds = kernel_->HoldsBuffers();
    if (holds && !with_buffers) {
        return kernel_; // a start with buffers of the lost service fails
    }
    kernel_->Stop(); // its filter off our stream socket
    if (holds) {
        // Buffers handed out by this path can be released only through it, so it is kept until the
        // last one is back.
        lost_paths_.push_back(kernel_);
    }
    kernel_ = open_kernel_stream();
    addresses_due_ = kernel_ != nullptr;
    Log("Kernel Service Lost, Stream Path Now: %s\n", kernel_ ? "kernel" : "socket");
    return kernel_;
}

bool CDevice::ReleaseLostPathBuffer(PayloadBuffer* b)
{
    std::lock_guard guard(path_lock_);
    for (auto it = lost_paths_.begin(); it != lost_paths_.end(); ++it) {
        if ((*it)->Release(b)) {
            if (!(*it)->HoldsBuffers()) {
                // Erasing invalidates the iterator, which is fine only because the function
                // returns right after.
                lost_paths_.erase(it);
            }
            return true;
        }
    }
    return false;
}

int CDevice::FindMaxPacketSizeSafety(unsigned lower, unsigned upper, unsigned step, unsigned timeout_ms)
{
    std::lock_guard guard(device_lock_);
    const int mtu
        = options_.mtu_query ? options_.mtu_query(adapter_ip_, adapter_name_) : GetLocalMtu(adapter_ip_, adapter_name_);
    if (mtu > 3) { // 1 and 3 mean the MTU is unknown
        // Compared as signed values, so an MTU below 18 is rejected here before the cast below
        // could turn it into a huge number. An MTU of 1500 caps `upper` at 1482, and a `lower` of
        // 1490 then fails.
        if (mtu - 18 < static_cast<int>(lower)) {
            return result::kMtuBelowLowerBound;
        }
        upper = std::min(upper, static_cast<unsigned>(mtu - 18));
    }
    return stream_->FindMaxPacketSize(lower, upper, step, timeout_ms);
}

int CDevice::StartStreamSafety()
{
    std::lock_guard guard(device_lock_);
    const auto kernel = ReplaceLostPath(false);
    if (!kernel) {
        return stream_->Start();
    }
    {
        std::lock_guard path(path_lock_);
        // Buffer allocation can replace the path without the device lock, so check that this is
        // still the current one. With the stream closed the addresses stay due, and OpenStream
        // gives them.
        if (addresses_due_ && kernel == kernel_ && stream_->IsOpen()) {
            const CUdp& s = stream_->socket();
            kernel->SetAddresses(s.GetRip(), s.GetRPort(), s.GetLip(), s.GetLPort(), s.GetSock());
            addresses_due_ = false;
        }
    }
    unsigned scps = 0;
    if (ReadRegister(reg::Scps, scps) != 0) {
        return result::kStartScpsNotRead;
    }
    // The path gets only the low 16 bits of the register: 0x400005DC becomes 0x05DC, which is
    // 1500.
    return kernel->Start(scps & 0xFFFFu);
}

int CDevice::StopStreamSafety()
{
    std::lock_guard guard(device_lock_);
    if (const auto kernel = this->kernel()) {
        return kernel->Stop();
    }
    return stream_->Stop() ? 0 : result::kStreamNotStopped;
}

int CDevice::CloseStreamSafety()
{
    std::lock_guard guard(device_lock_);
    // With a kernel path only that path is stopped; stream_ itself is closed by Close().
    if (const auto kernel = this->kernel()) {
        return kernel->Stop();
    }
    return stream_->Close() ? 0 : result::kStreamNotStopped;
}

bool CDevice::AllocateBufferSafety(PayloadBuffer* b)
{
    // `buffer` must be null on entry, so memory that is already attached is not overwritten and
    // lost.
    if (b == nullptr || b->size == 0 || b->buffer != nullptr) {
        return false;
    }
    if (const auto kernel = ReplaceLostPath(true)) {
        return kernel->Allocate(b);
    }
    b->buffer = stream_->pool().AllocateBuffer(static_cast<size_t>(b->size));
    return b->buffer != nullptr;
}

// A buffer may stem from the current path or from one given up earlier, so both are tried. On the
// socket path, true means that no grab was running, not that `b` was found.
bool CDevice::ReleaseBufferSafety(PayloadBuffer* b)
{
    if (b == nullptr) {
        return false;
    }
    if (const auto kernel = this->kernel()) {
        return kernel->Release(b) || ReleaseLostPathBuffer(b);
    }
    if (stream_->IsGrabbing()) {
        return false;
    }
    if (!ReleaseLostPathBuffer(b) && stream_->pool().ReleaseBuffer(b->buffer)) {
        b->buffer = nullptr;
    }
    stream_->EmptyRings();
    return true;
}

bool CDevice::QueueFreeBuffer(PayloadBuffer* b)
{
    if (b == nullptr) {
        return false;
    }
    const auto kernel = this->kernel();
    return kernel ? kernel->Queue(b) : stream_->QueueFreeBuffer(b);
}

// Takes no device lock, because a wait of up to timeout_ms would hold back commands and the
// heartbeat.
bool CDevice::GetFilledBufferSafety(PayloadBuffer** b, unsigned timeout_ms)
{
    const auto kernel = this->kernel();
    return kernel ? kernel->GetFilled(b, timeout_ms) : stream_->GetFilledBuffer(b, timeout_ms);
}

void CDevice::InterruptFilledWait()
{
    if (!kernel()) {
        stream_->InterruptFilledWait();
    }
}

bool CDevice::DiscardFilledBuffer()
{
    std::lock_guard guard(device_lock_);
    if (!kernel()) {
        stream_->DiscardFilledBuffer();
    }
    return true;
}

// Returns false and leaves `counts` untouched on the kernel path; only the socket path counts
// here.
bool CDevice::GetStreamCounts(StreamCounts& counts)
{
    if (kernel()) {
        return false;
    }
    counts = stream_->Counts();
    return true;
}

void CDevice::TakeSocketPath()
{
    std::lock_guard guard(device_lock_);
    std::lock_guard path(path_lock_);
    if (!kernel_) {
        return;
    }
    kernel_->Stop(); // its filter off our stream socket
    if (kernel_->HoldsBuffers()) {
        lost_paths_.push_back(kernel_);
    }
    kernel_.reset();
    addresses_due_ = false;
    Log("Stream Path Now: socket, for buffers of the caller's own\n");
}

} // namespace gev
