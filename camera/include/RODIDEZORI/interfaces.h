// The abstract interfaces through which users reach cameras, devices, images, chunks and register descriptions.
// The order of the virtual operations is part of the binary contract between deliverables: never reorder.
#pragma once

#include <RODIDEZORI/camera_types.h>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

namespace GenApi_3_4 {
struct INodeMap;
}
namespace GenApi = GenApi_3_4;

namespace RODIDEZORI {

// Objects end only through Release (or with their owner), so the interfaces have no virtual destructor.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// One chunk of an image's chunk data; ends with its image.
class IChunk {
public:
    virtual std::uint64_t GetID() = 0;
    virtual void* GetData() = 0;
    virtual std::size_t GetLength() = 0;

protected:
    ~IChunk() = default;
};

// One acquired buffer; Release gives the buffer back to the stream.
class IImage {
public:
    virtual bool IsComplete() = 0;
    virtual std::size_t GetPayloadType() = 0;
    virtual void* GetPayloadBuf() = 0;
    virtual std::size_t GetPayloadSize() = 0;
    virtual bool IsImagePresent() = 0;
    virtual std::uint64_t GetImageFrameId() = 0;
    virtual std::size_t GetImageOffset() = 0;
    virtual std::size_t GetImageWidth() = 0;
    virtual std::size_t GetImageHeight() = 0;
    virtual std::uint64_t GetPixelFormat() = 0;
    virtual std::size_t GetOffsetX() = 0;
    virtual std::size_t GetOffsetY() = 0;
    virtual std::size_t GetPaddingX() = 0;
    virtual std::size_t GetPaddingY() = 0;
    virtual std::list<IChunk*> GetChunks() = 0;
    virtual std::uint64_t GetTimeStamp() = 0;
    virtual std::uint64_t GetImageDepth() = 0;
    virtual std::uint64_t GetImageChannel() = 0;
    virtual std::uint64_t GetImageStep() = 0;
    virtual void* GetImageData() = 0;
    virtual void SetTag(void* tag) = 0;
    virtual void* GetTag() = 0;
    virtual void Release() = 0;

protected:
    ~IImage() = default;
};

// One discovered device; strings are owned by the object. Reference counted.
class ICameraInfo {
public:
    virtual TL_TYPE GetTLType() = 0;
    virtual DEVICE_STATUS GetAccessStatus() = 0;
    virtual const char* GetID() = 0;
    virtual const char* GetSN() = 0;
    virtual const char* GetManufacture() = 0;
    virtual const char* GetModel() = 0;
    virtual const char* GetDisplayName() = 0;
    virtual const char* GetUserDefineName() = 0;
    virtual const char* GetVersion() = 0;
    virtual std::int64_t GetTimestampFrequency() = 0;
    virtual const char* GetExInfo(EX_INFOID id) = 0;
    virtual void Release() = 0;

protected:
    ~ICameraInfo() = default;
};

// The register description and node map of one GenTL module; owned by the camera or producer.
class IXml {
public:
    virtual std::string GetFileName() = 0;
    virtual std::string GetFileSuffix() = 0;
    virtual std::string GetFileContent() = 0;
    virtual GenApi::INodeMap* GetNodeMap() = 0;

protected:
    ~IXml() = default;
};

// Implemented by users; accepted and never called back.
class IEvent {
public:
    virtual void OnEvent(std::uint64_t id, void* data, std::uint64_t value) = 0;

protected:
    ~IEvent() = default;
};

// Opaque listener type stored with a GenTL event registration; none of it is invoked.
class INotify {
protected:
    ~INotify() = default;
};

// One device connection.
class ICamera {
public:
    virtual int Open(DEVICE_OPEN_MODE mode) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual bool IsOnline() = 0;
    virtual void SetAnnounceBufCount(std::uint64_t count) = 0;
    virtual std::uint64_t GetAnnounceBufCount() = 0;
    virtual int StartGrab(GRAB_STRATEGY strategy, std::uint64_t imageCount) = 0;
    virtual void StopGrab() = 0;
    virtual bool IsGrabbing() = 0;
    virtual int GrabImage(IImage** image, std::uint64_t timeoutMs) = 0;
    virtual void ClearImageBuffer() = 0;
    virtual ICameraInfo* GetCameraInfo() = 0;
    virtual IXml* GetTLXml() = 0;
    virtual IXml* GetIFXml() = 0;
    virtual IXml* GetDEVXml() = 0;
    virtual IXml* GetRMXml() = 0;
    virtual IXml* GetDSXml() = 0;
    virtual bool IsCLCamOnline() = 0;
    virtual int SetCLParam(const char* name, const char* value) = 0;
    virtual int RegisterNotify(NOTIFY_SRC source, NOTIFY_TYPE type, INotify* listener) = 0;
    virtual void RegisterEventListener(IEvent* listener) = 0;
    virtual void Release() = 0;

protected:
    ~ICamera() = default;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace RODIDEZORI
