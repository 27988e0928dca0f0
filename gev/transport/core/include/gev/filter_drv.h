// CFilterDrv: the client of the packet-filter kernel service (shared frame buffers, kernel-side grab).
#pragma once

#include "gev/filter_abi.h"

#include <cstdint>
#include <memory>

namespace gev {

// Read-only view of one shared buffer's header as the kernel last wrote it.
class IBufHeader {
public:
    virtual bool IsComplete() = 0;
    virtual uint32_t ErrorCode() = 0;
    virtual uint64_t BlockId() = 0;
    virtual bool HasLeader() = 0;
    virtual bool HasTrailer() = 0;
    virtual uint32_t RcvPackCount() = 0;
    virtual uint32_t TotalPackCount() = 0;
    virtual uint32_t ResendPackCount() = 0;
    virtual uint32_t ResendTimeCount() = 0;
    virtual uint64_t FirstPackTick() = 0;
    virtual uint64_t LastPackTick() = 0;
    virtual uint16_t PayloadType() = 0;
    virtual uint32_t PixelType() = 0;
    virtual uint64_t TimeStamp() = 0;
    virtual uint32_t SizeX() = 0;
    virtual uint32_t SizeY() = 0;
    virtual uint32_t OffsetX() = 0;
    virtual uint32_t OffsetY() = 0;
    virtual uint16_t PaddingX() = 0;
    virtual uint16_t PaddingY() = 0;
    virtual uint32_t TailerY() = 0;
    virtual uint32_t ChunkDataPayloadLength() = 0;
    virtual uint32_t ChunkId() = 0;
    virtual uint32_t PayloadBytesFilled() = 0;
    virtual ~IBufHeader() = default;
};

class CFilterDrvImp;

class CFilterDrv {
public:
    CFilterDrv();
    ~CFilterDrv();
    CFilterDrv(const CFilterDrv&) = delete;
    CFilterDrv& operator=(const CFilterDrv&) = delete;

    bool IsOpen() const;
    uint16_t GetVer();
    // Data address (512 bytes past the shared buffer's start) or null.
    void* NewBuf(unsigned long size);
    // False when the address is unknown or the service refused the release.
    bool ReleaseBuf(void* data);
    bool QueueBuf(void* data);
    IBufHeader* GetBufHeader(void* data);
    bool StartGrab();
    bool StopGrab();
    void* Grab();

    void SetHostAddr(uint32_t ip, uint32_t port);
    void SetCamAddr(uint32_t ip, uint32_t port);
    // The stream socket bound to the host port (not owned); StartGrab hands it over, so the service sees the port
    // is ours. Without one the service refuses the grab.
    void SetStreamSocket(int fd);
    void SetPacketSize(uint32_t size);
    void SetRefreshPayload(bool on);
    void SetRefreshVal(uint8_t value);
    void SetBlfSize(uint32_t value);
    void SetResendType(uint32_t value);
    void SetRrsInterval(uint32_t ms);
    void SetRrsMaxTimes(uint32_t times);
    void SetTrailerCheck(bool on);
    void SetTrailerInterval(uint32_t ms);
    void SetOverdueInterval(uint32_t ms);
    void SetGrabTimeout(uint32_t ms);
    uint32_t GetGrabTimeout() const;
    void SetLogLevel(uint32_t level);
    // The settings StartGrab sends.
    const _grab_param_& GrabParam() const;

private:
    std::unique_ptr<CFilterDrvImp> imp_;
};

} // namespace gev
