// CFilterDrv over the IOKit layer: connection, structure calls, shared buffers and the start-grab block.
#include "gev/filter_drv.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <lyx/iokit.h>
#include <unordered_map>

namespace gev {

namespace io = lyx::iokit;

namespace {

// Copies the bytes instead of casting the pointer, so the offset needs no alignment for T; the
// value is taken in host byte order.
template <typename T> T header_field(const uint8_t* header, size_t offset)
{
    T v;
    std::memcpy(&v, header + offset, sizeof v);
    return v;
}

// A view of the header at the start of a mapped buffer. Each getter reads the mapping at the
// moment of the call and nothing is cached. It does not own the mapping and must be gone before
// the memory is unmapped.
class CFilterDrvBuf final : public IBufHeader {
public:
    explicit CFilterDrvBuf(uint8_t* header)
        : h_(header)
    {
    }
    uint8_t* header() const { return h_; }
    // Handed to us by a grab and not queued since: the service is sure to take it back.
    std::atomic<bool> held { false };

    // The counts alone would not do: a header with no packets expected and none received has equal
    // counts too.
    bool IsComplete() override { return HasLeader() && HasTrailer() && RcvPackCount() == TotalPackCount(); }
    uint32_t ErrorCode() override { return get<uint32_t>(header::Result); }
    uint64_t BlockId() override { return get<uint64_t>(header::BlockId); }
    bool HasLeader() override { return get<uint32_t>(header::LeaderReceived) != 0; }
    bool HasTrailer() override { return get<uint32_t>(header::TrailerReceived) != 0; }
    uint32_t RcvPackCount() override { return get<uint32_t>(header::PacketsReceived); }
    uint32_t TotalPackCount() override { return get<uint32_t>(header::PacketsExpected); }
    uint32_t ResendPackCount() override { return get<uint32_t>(header::PacketsRequested); }
    uint32_t ResendTimeCount() override { return get<uint32_t>(header::ResendRequests); }
    uint64_t FirstPackTick() override { return get<uint64_t>(header::FirstTick); }
    uint64_t LastPackTick() override { return get<uint64_t>(header::LastTick); }
    uint16_t PayloadType() override { return get<uint16_t>(header::PayloadType); }
    uint32_t PixelType() override { return get<uint32_t>(header::PixelFormat); }
    uint64_t TimeStamp() override { return get<uint64_t>(header::Timestamp); }
    uint32_t SizeX() override { return get<uint32_t>(header::SizeX); }
    uint32_t SizeY() override { return get<uint32_t>(header::SizeY); }
    uint32_t OffsetX() override { return get<uint32_t>(header::OffsetX); }
    uint32_t OffsetY() override { return get<uint32_t>(header::OffsetY); }
    uint16_t PaddingX() override { return get<uint16_t>(header::PaddingX); }
    uint16_t PaddingY() override { return get<uint16_t>(header::PaddingY); }
    uint32_t TailerY() override { return get<uint32_t>(header::TrailerSizeY); }
    uint32_t ChunkDataPayloadLength() override { return get<uint32_t>(header::ChunkLength); }
    uint32_t ChunkId() override { return get<uint32_t>(header::ChunkLayoutId); }
    uint32_t PayloadBytesFilled() override { return get<uint32_t>(header::PayloadBytesFilled); }

private:
    template <typename T> T get(size_t offset) const { return header_field<T>(h_, offset); }
    uint8_t* h_;
};

void say(const char* text)
{
    std::puts(text);
}

} // namespace

// State behind CFilterDrv: the service connection, the parameters for the next grab and the known
// buffers. Service calls report their result through noted(), so that a vanished service is seen
// wherever it shows first.
class CFilterDrvImp {
public:
    CFilterDrvImp()
    {
        // Defaults for a client that sets nothing; StartGrab sends the block as a whole.
        param = {};
        param.grabTimeout = 10000;
        param.blf = 0xFFFFFFFFu;
        param.rrs = 2;
        param.rrsi = 20;
        param.rrsmax = 5;
        param.rst = 1;
        param.rsti = 40;
        param.ovd = 3000;
        param.cws = 1;
        const io::io_service_t service
            = io::IOServiceGetMatchingService(io::kIOMainPortDefault, io::IOServiceMatching(kFilterServiceName));
        if (service == io::IO_OBJECT_NULL) {
            return;
        }
        open = io::IOServiceOpen(service, io::mach_task_self(), 0, &connection) == io::kIOReturnSuccess;
        // The reference to the service was needed only for the open; the connection lives on
        // without it.
        io::IOObjectRelease(service);
        // A service that has no room for this client closes the connection unanswered: seen here, at the open,
        // so that the caller takes the socket path instead of failing at its first buffer.
        uint16_t version = 0;
        size_t size = sizeof version;
        // Only the success of the call counts here; the version itself is not kept.
        if (open
            && io::IOConnectCallStructMethod(
                   connection, static_cast<uint32_t>(FilterSelector::GetVer), nullptr, 0, &version, &size)
                != io::kIOReturnSuccess) {
            io::IOServiceClose(connection);
            open = false;
        }
    }
    virtual ~CFilterDrvImp()
    {
        if (open) {
            io::IOServiceClose(connection);
        }
    }

    // Open and not lost: a call can reach the service.
    bool usable() const { return open && !lost; }
    // The connection answers "not open" only once the service at its other end has gone.
    bool noted(io::kern_return_t kr)
    {
        // Nothing resets this flag: once lost, the object stays unusable and a new connection
        // needs a new object.
        if (kr == io::kIOReturnNotOpen) {
            lost = true;
        }
        return kr == io::kIOReturnSuccess;
    }

    // Returns false without reaching the service when the connection is not open or is lost.
    bool call(FilterSelector selector, const void* in, size_t in_size, void* out = nullptr, size_t out_size = 0)
    {
        if (!usable()) {
            return false;
        }
        // The call takes the room in `out` and writes back the size it filled. That size is not
        // passed on, so callers see only success or failure.
        size_t size = out_size;
        return noted(io::IOConnectCallStructMethod(
            connection, static_cast<uint32_t>(selector), in, in_size, out, out ? &size : nullptr));
    }
    // One half of a buffer handshake: allocation and release each send ShmStart, change the
    // mapping, then send ShmEnd with the same type.
    bool shm(FilterSelector selector, uint64_t type, uint64_t value)
    {
        const ShmRequest request { type, value };
        return call(selector, &request, sizeof request);
    }

    _grab_param_ param;
    // A negative value means no socket, and StartGrab then uses the call without a descriptor.
    int stream_socket = -1;
    // Keyed by the data address that clients hold, which lies kPayloadHeaderSize behind the mapped
    // header.
    std::unordered_map<void*, std::unique_ptr<CFilterDrvBuf>> buffers;
    bool open = false;
    // The service went away: the connection is kept (its mappings with it) until the buffers are released.
    std::atomic<bool> lost { false };
    io::io_connect_t connection = 0;
    // Refusal count already reported by QueueBuf, so that the same refusal is not reported twice.
    uint64_t post_refusals = 0;

    // A new or ended grab takes every buffer back: none is ours to hand back alone.
    void forget_held()
    {
        for (auto& [data, buffer] : buffers) {
            buffer->held = false;
        }
    }
};

CFilterDrv::CFilterDrv()
    : imp_(std::make_unique<CFilterDrvImp>())
{
}
// Defined here, where CFilterDrvImp is a complete type, as the unique_ptr needs for deleting it.
CFilterDrv::~CFilterDrv() = default;

bool CFilterDrv::IsOpen() const
{
    return imp_->usable();
}

uint16_t CFilterDrv::GetVer()
{
    // Version 0 stands for no answer.
    uint16_t version = 0;
    return imp_->call(FilterSelector::GetVer, nullptr, 0, &version, sizeof version) ? version : 0;
}

// Takes three steps in fixed order: the service allocates, the memory is mapped into this process,
// and ShmEnd tells the service the mapped address. The buffer is recorded only after all three, so
// a failed one is never known to the other methods.
void* CFilterDrv::NewBuf(unsigned long size)
{
    // The sum is made in 64 bits and includes the header that sits in front of the data.
    const uint64_t total = kPayloadHeaderSize + uint64_t { size };
    if (!imp_->shm(FilterSelector::ShmStart, kShmAllocate, total)) {
        say("allocate kbuf error!");
        return nullptr;
    }
    uint64_t address = 0, mapped_size = 0;
    if (!imp_->noted(io::IOConnectMapMemory(
            imp_->connection, 0, io::mach_task_self(), &address, &mapped_size, io::kIOMapAnywhere))) {
        say("mmap error!");
        return nullptr;
    }
    if (!imp_->shm(FilterSelector::ShmEnd, kShmAllocate, address)) {
        if (io::IOConnectUnmapMemory(imp_->connection, 0, io::mach_task_self(), address) != io::kIOReturnSuccess) {
            say("new_buf unmap error!");
            return nullptr;
        }
        if (!imp_->shm(FilterSelector::ShmEnd, kShmAllocate, address)) {
            say("release memory error!");
        }
        return nullptr;
    }
    auto* header = reinterpret_cast<uint8_t*>(address);
    // There is one size for the whole grab: StartGrab sends that of the buffer allocated last.
    imp_->param.sz = size;
    // The client gets the address behind the header; Grab does the same sum to find the buffer
    // again.
    void* data = header + kPayloadHeaderSize;
    imp_->buffers[data] = std::make_unique<CFilterDrvBuf>(header);
    return data;
}

// Undoes NewBuf with the same handshake: ShmStart with the descriptor handle, unmapping, then
// ShmEnd with the buffer handle. An address that is not known, or was already released, gives
// false.
bool CFilterDrv::ReleaseBuf(void* data)
{
    auto it = imp_->buffers.find(data);
    if (it == imp_->buffers.end()) {
        return false;
    }
    uint8_t* header = it->second->header();
    // Both handles lie in the mapped header, so they must be read before the memory is unmapped.
    const auto buffer_handle = header_field<uint64_t>(header, header::BufferHandle);
    const auto descriptor_handle = header_field<uint64_t>(header, header::DescriptorHandle);
    // The flag is tested twice because the call itself may be what discovers the loss. A loss is
    // no refusal, and the release goes on.
    if (!imp_->lost && !imp_->shm(FilterSelector::ShmStart, kShmRelease, descriptor_handle) && !imp_->lost) {
        // Nothing changed in the kernel: the buffer stays usable and known, and the caller learns of the refusal.
        say("set iobod error!");
        return false;
    }
    // The view goes before the memory it reads. From here on the buffer is forgotten, so a false
    // result further down cannot be retried with the same address.
    imp_->buffers.erase(it);
    // Once the service has gone it took its side of the buffer with it: only our mapping is left to drop.
    const bool unmapped
        = io::IOConnectUnmapMemory(imp_->connection, 0, io::mach_task_self(), reinterpret_cast<uint64_t>(header))
        == io::kIOReturnSuccess;
    if (imp_->lost) {
        return true;
    }
    if (!unmapped) {
        say("unmap error!");
        return false;
    }
    // A service lost during this last step counts as released, since only the mapping was left to
    // drop.
    if (!imp_->shm(FilterSelector::ShmEnd, kShmRelease, buffer_handle) && !imp_->lost) {
        say("relase kbuf error!");
        return false;
    }
    return true;
}

// Gives a buffer to the service for filling, in one of two ways: a buffer from the last grabs is
// posted, any other is queued with an answered call.
bool CFilterDrv::QueueBuf(void* data)
{
    auto it = imp_->buffers.find(data);
    if (it == imp_->buffers.end() || !imp_->usable()) {
        return false;
    }
    const auto handle = header_field<uint64_t>(it->second->header(), header::BufferHandle);
    // The exchange reads and clears the flag in one step, so of two calls for the same buffer only
    // one can take the posted path. A buffer not held may be refused, so its caller waits for the
    // real answer.
    if (!it->second->held.exchange(false)) {
        return imp_->call(FilterSelector::QueueBuf, &handle, sizeof handle);
    }
    // A buffer the last grabs handed out goes back without waiting for the answer: one round trip a frame
    // instead of two keeps a busy consumer from leaving every buffer in the filled queue.
    const bool sent = imp_->noted(io::IOConnectPostStructMethod(
        imp_->connection, static_cast<uint32_t>(FilterSelector::QueueBuf), &handle, sizeof handle));
    // Refusals of posted buffers show up only in this counter, possibly at a later call and for an
    // earlier buffer. If it goes from 2 to 3, one message is printed, and the next call that still
    // reads 3 stays silent. The return value says only that the post was sent.
    if (const uint64_t refused = io::IOConnectPostRefusals(imp_->connection); refused != imp_->post_refusals) {
        imp_->post_refusals = refused;
        say("queue buf error: the service refused a returned buffer!");
    }
    return sent;
}

// The returned object belongs to the buffer and ends with ReleaseBuf; an unknown address gives
// null.
IBufHeader* CFilterDrv::GetBufHeader(void* data)
{
    auto it = imp_->buffers.find(data);
    return it == imp_->buffers.end() ? nullptr : it->second.get();
}

bool CFilterDrv::StartGrab()
{
    if (!imp_->usable()) {
        return false;
    }
    imp_->forget_held();
    // Called directly rather than through call(), because the descriptor needs its own variant and
    // the messages below need the exact code.
    const io::kern_return_t kr = imp_->stream_socket < 0
        ? io::IOConnectCallStructMethod(imp_->connection, static_cast<uint32_t>(FilterSelector::StartGrab),
            &imp_->param, sizeof imp_->param, nullptr, nullptr)
        : io::IOConnectCallStructMethodWithDescriptor(imp_->connection,
            static_cast<uint32_t>(FilterSelector::StartGrab), imp_->stream_socket, &imp_->param, sizeof imp_->param,
            nullptr, nullptr);
    if (kr == io::kIOReturnExclusiveAccess) {
        say("start grab error: another client receives this host port!");
    } else if (kr == io::kIOReturnNotPermitted) {
        say("start grab error: the host port is not bound by this client!");
    }
    // The messages do not change the outcome: any code but success returns false, and a closed
    // connection is noted as lost.
    return imp_->noted(kr);
}
bool CFilterDrv::StopGrab()
{
    // Cleared before the call and whatever it returns, so later QueueBuf calls take the answered
    // path.
    imp_->forget_held();
    return imp_->call(FilterSelector::StopGrab, nullptr, 0);
}

void* CFilterDrv::Grab()
{
    uint64_t header = 0;
    // An address of 0 means that the service had no buffer to give, and is reported as null like a
    // failed call.
    if (!imp_->call(FilterSelector::Grab, nullptr, 0, &header, sizeof header) || header == 0) {
        return nullptr;
    }
    void* data = reinterpret_cast<uint8_t*>(header) + kPayloadHeaderSize;
    if (auto it = imp_->buffers.find(data); it != imp_->buffers.end()) {
        // Lets the next QueueBuf post this buffer without waiting for an answer.
        it->second->held = true;
    }
    return data;
}

// Like most setters below, this only stores the value; the service gets it with the next
// StartGrab, so a change during a grab has no effect on that grab.
void CFilterDrv::SetHostAddr(uint32_t ip, uint32_t port)
{
    imp_->param.hostIp = ip;
    imp_->param.hostPort = port;
}
void CFilterDrv::SetCamAddr(uint32_t ip, uint32_t port)
{
    imp_->param.camIp = ip;
    imp_->param.camPort = port;
}
void CFilterDrv::SetStreamSocket(int fd)
{
    // Only the number is stored: the descriptor is neither duplicated nor closed here, so the
    // caller must keep it open until StartGrab has been called.
    imp_->stream_socket = fd;
}
void CFilterDrv::SetPacketSize(uint32_t size)
{
    imp_->param.pksz = size;
}
void CFilterDrv::SetRefreshPayload(bool on)
{
    imp_->param.refreshPayload = on ? 1 : 0;
}
void CFilterDrv::SetRefreshVal(uint8_t value)
{
    imp_->param.refreshVal = value;
}
void CFilterDrv::SetBlfSize(uint32_t value)
{
    imp_->param.blf = value;
}
void CFilterDrv::SetResendType(uint32_t value)
{
    imp_->param.rrs = value;
}
void CFilterDrv::SetRrsInterval(uint32_t ms)
{
    imp_->param.rrsi = ms;
}
void CFilterDrv::SetRrsMaxTimes(uint32_t times)
{
    imp_->param.rrsmax = times;
}
void CFilterDrv::SetTrailerCheck(bool on)
{
    imp_->param.rst = on ? 1 : 0;
}
void CFilterDrv::SetTrailerInterval(uint32_t ms)
{
    imp_->param.rsti = ms;
}
void CFilterDrv::SetOverdueInterval(uint32_t ms)
{
    imp_->param.ovd = ms;
}

// Unlike the other parameters, the timeout is also sent at once and so can reach a running grab.
// The result of the call is ignored, as the stored value goes out again with the next StartGrab.
void CFilterDrv::SetGrabTimeout(uint32_t ms)
{
    imp_->param.grabTimeout = ms;
    imp_->call(FilterSelector::SetGrabTimeout, &ms, sizeof ms);
}

uint32_t CFilterDrv::GetGrabTimeout() const
{
    return imp_->param.grabTimeout;
}

void CFilterDrv::SetLogLevel(uint32_t level)
{
    // The level is not stored, so a call made without a usable connection leaves no trace.
    imp_->call(FilterSelector::SetLogLevel, &level, sizeof level);
}

const _grab_param_& CFilterDrv::GrabParam() const
{
    // A reference to the live block: later setter calls show through it, and it ends with this
    // object.
    return imp_->param;
}

uint32_t map_kernel_result(uint32_t kernel_result)
{
    switch (kernel_result) {
#define GEV_X(kernel, ours)                                                                                            \
    case kernel:                                                                                                       \
        return ours;
        // The table expands to one case per pair, so a kernel code listed twice does not compile.
        GEV_KERNEL_RESULTS(GEV_X)
#undef GEV_X
    }
    // Codes outside the table all map to this one value.
    return 3;
}

} // namespace gev
