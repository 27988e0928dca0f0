// Stream channel: destination setup, firewall traversal, packet-size search, receive thread and buffer rings.
#include "stream_channel.h"

#include "gather_pause.h"
#include "gev/gvcp.h"
#include "gev/log.h"
#include "landing_slots.h"
#include "result_codes.h"

#include <algorithm>
#include <chrono>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace gev {

namespace {

constexpr unsigned kReceiveBatch = 64;
constexpr unsigned kReceiveSlack = 2048;
// A stop wakes the receive thread at once; this only bounds a wait that nothing ends.
constexpr int kIdleWaitMs = 1000;
// Frames further apart than this are not paced: a frame that comes early waits at most this long.
constexpr uint64_t kPaceMaxUs = 50'000;
// Frames in a row whose trailers kept the period before the next may be slept through.
constexpr unsigned kPaceSteady = 1;

// When a steady stream's next frame is expected whole, from the kernel's times of its trailers: sleeping
// until then takes a frame in one wake-up instead of one for its first packet and more while it arrives.
// A frame that comes early waits until then (at most a period); one that breaks the pace ends the pacing.
struct FramePace {
    uint64_t last = 0; // time of the last trailer; 0 after a frame without one
    uint64_t period = 0; // smoothed
    unsigned steady = 0;
    uint64_t target = 0; // when to drain next without waiting on the socket; 0: wait on the socket

    void trailer(uint64_t stamp, bool may_sleep)
    {
        target = 0;
        if (stamp == 0 || stamp <= last || stamp - last > kPaceMaxUs) {
            steady = 0;
            last = stamp;
            return;
        }
        const uint64_t gap = stamp - last;
        last = stamp;
        if (period == 0) {
            period = gap;
            return;
        }
        const uint64_t tolerance = period / 8;
        steady = (gap + tolerance >= period && gap <= period + tolerance) ? steady + 1 : 0;
        period = period - period / 8 + gap / 8;
        if (steady >= kPaceSteady && may_sleep) {
            target = stamp + period + std::clamp<uint64_t>(period / 32, 200, 1000);
        }
    }
    void broken()
    {
        last = 0;
        steady = 0;
        target = 0;
    }
};

} // namespace

CStreamChannel::CStreamChannel(IControlChannel& device, AddressWord adapter_ip, AddressWord device_ip,
    unsigned receive_buffer, std::function<void()> on_filled)
    : device_(device)
    , socket_(false, receive_buffer)
    , adapter_ip_(adapter_ip)
    , device_ip_(device_ip)
    , on_filled_(std::move(on_filled))
    , page_size_(static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)))
    , stop_event_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CStreamChannel::~CStreamChannel()
{
    EndReceive();
}

void CStreamChannel::EndReceive()
{
    grabbing_ = false;
    if (!receive_.joinable()) {
        return;
    }
    const uint64_t one = 1;
    sleep_.stop();
    if (stop_event_) {
        (void)!::write(stop_event_.get(), &one, sizeof one);
    }
    receive_.join();
    sleep_.reset();
    uint64_t count = 0;
    if (stop_event_) {
        (void)!::read(stop_event_.get(), &count, sizeof count);
    }
}

int CStreamChannel::Open(int manufacture_type, bool takes_resend)
{
    if (socket_.IsOpen()) {
        return 0;
    }
    if (!socket_.Open(adapter_ip_, 0, device_ip_, 0)) {
        return result::kChannelNoSocket;
    }
    manufacture_type_ = static_cast<unsigned>(manufacture_type);
    takes_resend_ = takes_resend;
    unsigned addresses[2] = { reg::Scda, reg::Scp };
    unsigned values[2] = { address_number(socket_.GetLip()), host_port(socket_.GetLPort()) };
    if (device_.WriteRegisterBatch(addresses, values, nullptr, 2) != 2) {
        Close();
        return result::kChannelNoDestination;
    }
    unsigned source_port = 0;
    // A source port of 0 means the device has none: connecting to it would fail.
    if (device_.ReadRegister(reg::Scsp, source_port) != 0 || (source_port & 0xFFFFu) == 0) {
        Log("Firewall Traversal not supported! \n");
        return 0;
    }
    if (!socket_.Connect(device_ip_, port_word(static_cast<uint16_t>(source_port)))) {
        return result::kChannelNoSourcePort;
    }
    const uint8_t opener[4] = {};
    socket_.Send(opener, sizeof opener);
    return 0;
}

int CStreamChannel::Start()
{
    if (!socket_.IsOpen()) {
        return result::kStartNotOpen;
    }
    if (grabbing_ && receive_.joinable()) {
        return 0;
    }
    unsigned scps = 0;
    if (device_.ReadRegister(reg::Scps, scps) != 0) {
        return result::kStartScpsNotRead;
    }
    EndReceive();
    grabbing_ = true;
    receive_ = std::thread([this, size = scps & 0xFFFFu] { AcqusitionThread(size); });
    return 0;
}

bool CStreamChannel::Stop()
{
    if (!socket_.IsOpen()) {
        return false;
    }
    EndReceive();
    return true;
}

bool CStreamChannel::Close()
{
    if (!Stop()) {
        return false;
    }
    device_.WriteRegister(reg::Scp, 0);
    socket_.Close();
    return true;
}

void CStreamChannel::AcqusitionThread(unsigned packet_size)
{
    ReceiveTrace(__FILE_NAME__, __func__, __LINE__, "AcqusitionThread start!");
    CAcquisition2* acquisition = nullptr;
    {
        std::lock_guard guard(stream_lock_);
        // This thread checks for resends itself, between batches: no second thread to wake and lock against.
        acquisition_ = std::make_unique<CAcquisition2>(packet_size, this, false);
        acquisition = acquisition_.get();
    }
    // Datagrams are taken in batches, their payloads straight into their frames where the assembly expects them;
    // each is handed to the assembly with its own length.
    CLandingSlots slots(kReceiveBatch, packet_size + kReceiveSlack);
    if (device_ip_ != 0xFFFFFFFFu) {
        slots.OnlyFrom(device_ip_);
    }
    pollfd waits[2] = { { socket_.GetSock(), POLLIN, 0 }, { stop_event_.get(), POLLIN, 0 } };
    const nfds_t count = stop_event_ ? 2 : 1;
    GatherPause gather(GatherPause::packets_for(socket_.GetReceiveBuffer(), packet_size));
    // Frames of at most as many datagrams as a gather may leave queued may wait whole in the socket's buffer;
    // larger ones are drained while they arrive, warm in the cache.
    const unsigned ahead_packets = gather.packets();
    uint64_t due = acquisition->CheckIfDue(getTick());
    FramePace pace;
    unsigned frame_datagrams = 0;
    {
        timeval stamp {}; // turns on the kernel's receive times, which the pacing reads
        (void)::ioctl(socket_.GetSock(), SIOCGSTAMP, &stamp);
    }
    bool frame_waits = false;
    while (grabbing_) {
        // Wakes for packets, a stop, or the next resend check; without a stop event (none could be made)
        // the flag is looked at every 20 ms, as it always was.
        const uint64_t now = getTick();
        const uint64_t idle_us = stop_event_ ? kIdleWaitMs * 1000ull : 20'000ull;
        uint64_t wait_us = due <= now ? 0 : std::min(due - now, idle_us);
        if (pace.target > now + 2 * kPaceMaxUs) {
            pace.broken(); // the wall clock stepped back: never sleep past the socket for long
        }
        if (pace.target != 0 && stop_event_) {
            // Between frames of a steady stream the socket is not waited on: its first packet would wake
            // this thread while the rest of the frame is still on its way. It sleeps until the frame is
            // expected whole instead (or a resend check falls due), and then takes it in one drain.
            // A check that falls due within the resend thread's period of the frame is made in the frame's
            // drain: one wake-up for both, the check no later than a thread waking every period would make it.
            const uint64_t until = due <= now + wait_us && due + CAcquisition2::kCheckPeriodUs >= pace.target
                    && pace.target + CAcquisition2::kCheckPeriodUs >= due
                ? std::max(due, pace.target)
                : std::min(now + wait_us, pace.target);
            const bool reached = until >= pace.target;
            wait_us = until > now ? until - now : 0;
            sleep_.sleep_for(wait_us);
            if (reached) {
                pace.target = 0;
                frame_waits = true;
            }
        } else {
            const timespec timeout { static_cast<time_t>(wait_us / 1'000'000),
                static_cast<long>(wait_us % 1'000'000) * 1000 };
            const int ready = ::ppoll(waits, count, &timeout, nullptr);
            if (ready <= 0 || waits[0].revents == 0) {
                due = acquisition->CheckIfDue(getTick(), ready == 0);
                continue;
            }
        }
        // A burst is drained batch by batch; while its packets still arrive, a pause (which a stop ends) lets
        // them gather instead of waking once for every few packets. The requests of one drain leave together,
        // before the thread sleeps.
        uint64_t drained_at = 0;
        while (grabbing_) {
            unsigned got = 0;
            int n = 0;
            unsigned asked = 0;
            do {
                asked = slots.Aim(*acquisition, frame_waits);
                frame_waits = false;
                n = ::recvmmsg(socket_.GetSock(), slots.msgs(), asked, MSG_DONTWAIT, nullptr);
                if (n > 0) {
                    due = slots.Hand(*acquisition, n, true);
                    got += static_cast<unsigned>(n);
                }
            } while (n == static_cast<int>(asked) && grabbing_);
            const uint64_t drained = getTick();
            frame_datagrams += got;
            if (got == 0) {
                due = acquisition->CheckIfDue(drained, true);
                if (drained_at != 0) {
                    pace.broken(); // a frame ended without its trailer
                    frame_datagrams = 0;
                }
                break;
            }
            if (drained_at != 0 && drained > drained_at) {
                gather.drained(drained - drained_at, got);
            }
            acquisition->SendHeld();
            if (acquisition->ended_on_trailer()) {
                // The frame is in: the next packets are the next frame's. The kernel's time of its trailer
                // paces the next wait, which may sleep through that frame only when it fits the socket's
                // buffer whole and nothing asked for may arrive meanwhile.
                timeval stamp {};
                const bool stamped = ::ioctl(socket_.GetSock(), SIOCGSTAMP, &stamp) == 0;
                pace.trailer(stamped
                        ? static_cast<uint64_t>(stamp.tv_sec) * 1'000'000u + static_cast<uint64_t>(stamp.tv_usec)
                        : 0,
                    frame_datagrams <= ahead_packets && !acquisition->awaits_late_packets());
                frame_datagrams = 0;
                break;
            }
            sleep_.sleep_for(gather.pause_us());
            drained_at = drained;
        }
    }
    acquisition->SendHeld();
    {
        std::lock_guard guard(stream_lock_);
        acquisition_.reset();
    }
    free_.clear();
    {
        std::lock_guard guard(filled_.lock());
        filled_changed_.notify_all();
    }
    filled_.clear();
    ReceiveTrace(__FILE_NAME__, __func__, __LINE__, "AcqusitionThread finish!");
}

bool CStreamChannel::DataFlowing()
{
    std::lock_guard guard(stream_lock_);
    if (!acquisition_) {
        return false;
    }
    const uint64_t last = acquisition_->last_packet_time();
    const uint64_t now = getTick();
    return now <= last || now - last < 20 * CAcquisition2::kResendIntervalUs;
}

int CStreamChannel::FindMaxPacketSize(unsigned lower, unsigned upper, unsigned step, unsigned timeout_ms)
{
    // SCPS carries the size in 16 bits: past them a probe would set the register's flags and outgrow its buffer.
    constexpr unsigned kLargestSize = 0xFFFF;
    if (upper < lower || step == 0 || lower > kLargestSize) {
        return result::kSearchBadBounds;
    }
    upper = std::min(upper, kLargestSize);
    if (socket_.IsOpen()) {
        return result::kSearchStreamOpen;
    }
    const unsigned wait_ms = std::clamp(timeout_ms, 10u, 999u);
    // A failed search must not leave the last probe, test bits set, as the device's packet size.
    unsigned before = 0;
    const bool have_before = device_.ReadRegister(reg::Scps, before) == 0;
    if (Open(0) != 0) {
        return result::kSearchStreamNotOpened;
    }
    const unsigned n = (upper - lower) / step;
    const unsigned k = std::min(n, 8u);
    std::vector<char> buffer(upper + kReceiveSlack);
    int result = result::kSearchNoTestPacket;
    for (unsigned i = 0; i <= k; ++i) {
        const unsigned size = lower + (n - (k == 0 ? 0 : i * n / k)) * step;
        const int r = CheckPacketSize(size, buffer.data(), wait_ms * 1000);
        if (r < 0) {
            result = result::kSearchScpsNotWritten;
            break;
        }
        if (r == 1) {
            device_.WriteRegister(reg::Scps, size | kScpsDontFragment);
            Log("Packsize Is: %d\n", size);
            result = 0;
            break;
        }
    }
    if (result != 0 && have_before) {
        device_.WriteRegister(reg::Scps, before);
    }
    Close();
    return result;
}

int CStreamChannel::CheckPacketSize(unsigned size, char* buffer, unsigned wait_us)
{
    if (device_.WriteRegister(reg::Scps, size | kScpsFireTestPacket | kScpsDontFragment) != 0) {
        return result::kCheckScpsNotWritten;
    }
    // Only the device's own datagram answers: anything else reaching the port within the wait is passed over.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(wait_us);
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || socket_.Wait(static_cast<int>(left)) != 1) {
            return 0;
        }
        AddressWord from = 0;
        if (socket_.Recv(buffer, static_cast<int>(size), &from) >= 0
            && (from == device_ip_ || device_ip_ == 0xFFFFFFFFu)) {
            return 1;
        }
    }
}

bool CStreamChannel::PopFromPool(void*& descriptor)
{
    // The assembly asks once for each new block.
    const bool got = free_.pop(descriptor);
    ++(got ? started_frames_ : underruns_);
    return got;
}

StreamCounts CStreamChannel::Counts()
{
    return { free_.size(), filled_.size(), started_frames_.load(), underruns_.load() };
}

void CStreamChannel::PushToQueue(void* descriptor)
{
    const auto* filled = static_cast<const PayloadBuffer*>(descriptor);
    const uint64_t reached = std::min<uint64_t>(filled->bytes_copied, filled->size);
    if (reached > touch_limit_.load(std::memory_order_relaxed)) {
        touch_limit_.store(reached, std::memory_order_relaxed);
    }
    {
        std::lock_guard guard(filled_.lock());
        filled_.push_locked(descriptor);
    }
    filled_changed_.notify_one();
    if (on_filled_) {
        on_filled_();
    }
}

int CStreamChannel::PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended)
{
    return device_.PacketResend(block_id, first, last, extended);
}

bool CStreamChannel::QueueFreeBuffer(PayloadBuffer* buffer)
{
    if (buffer == nullptr || buffer->buffer == nullptr) {
        return false;
    }
    // Only as far as frames have reached: a buffer far larger than its frames keeps the rest of its pages unused.
    TouchOnce(buffer->buffer, std::min(buffer->size, touch_limit_.load(std::memory_order_relaxed)));
    return free_.push(buffer);
}

void CStreamChannel::TouchOnce(void* memory, uint64_t size)
{
    std::lock_guard guard(touched_lock_);
    uint64_t& done = touched_[memory];
    if (size <= done) {
        return;
    }
    // Read and written back: the memory is the caller's and keeps what it holds.
    auto* bytes = static_cast<volatile unsigned char*>(memory);
    for (uint64_t i = done; i < size; i += page_size_) {
        bytes[i] = bytes[i];
    }
    bytes[size - 1] = bytes[size - 1];
    done = size;
}

bool CStreamChannel::GetFilledBuffer(PayloadBuffer** out, unsigned timeout_ms)
{
    if (out == nullptr) {
        return false;
    }
    std::unique_lock lock(filled_.lock());
    void* next = nullptr;
    if (!filled_.pop_locked(next)) {
        if (timeout_ms == 0) {
            return false;
        }
        void* probe = nullptr;
        filled_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            if (filled_.pop_locked(probe)) {
                return true;
            }
            if (interrupts_ > 0) {
                --interrupts_;
                return true;
            }
            return !grabbing_.load();
        });
        next = probe;
        if (next == nullptr || !grabbing_) {
            return false;
        }
    }
    *out = static_cast<PayloadBuffer*>(next);
    return true;
}

void CStreamChannel::InterruptFilledWait()
{
    {
        std::lock_guard guard(filled_.lock());
        ++interrupts_;
    }
    filled_changed_.notify_all();
}

bool CStreamChannel::DiscardFilledBuffer()
{
    std::lock_guard guard(stream_lock_);
    if (acquisition_) {
        acquisition_->RequestDiscard();
    }
    // Both locks, so the receive thread's pushes and the callers' queues cannot interleave with the move.
    std::scoped_lock rings(filled_.lock(), free_.lock());
    void* descriptor = nullptr;
    while (filled_.pop_locked(descriptor)) {
        free_.push_locked(descriptor);
    }
    return true;
}

void CStreamChannel::EmptyRings()
{
    free_.clear();
    filled_.clear();
    // Buffers are released after this: memory at the same address later may be fresh again.
    std::lock_guard guard(touched_lock_);
    touched_.clear();
}

} // namespace gev
