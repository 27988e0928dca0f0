// CCamera: one device connection (open, close, online probe, module descriptions, event registrations).
#pragma once

#include "image_source.h"
#include "result_codes.h"

#include <GenApi/GenApi.h>
#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <lyx/imgtool/CImgTool.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class CCti;
class CCtiPort;

namespace RODIDEZORI {

class BufferLease;
class CCameraInfo;
class CCameraManager;
class CGrab;
class CNotify;

class CCamera : public ICamera, public IImageSource {
public:
    CCamera(CCameraInfo* info, CCameraManager* manager);

    int Open(DEVICE_OPEN_MODE mode) override;
    void Close() override;
    bool IsOpen() override;
    bool IsOnline() override;
    void SetAnnounceBufCount(std::uint64_t count) override;
    std::uint64_t GetAnnounceBufCount() override { return m_announceCount; }
    int StartGrab(GRAB_STRATEGY strategy, std::uint64_t imageCount) override;
    void StopGrab() override;
    bool IsGrabbing() override;
    int GrabImage(IImage** image, std::uint64_t timeoutMs) override;
    void ClearImageBuffer() override { }
    ICameraInfo* GetCameraInfo() override;
    IXml* GetTLXml() override;
    IXml* GetIFXml() override;
    IXml* GetDEVXml() override;
    IXml* GetRMXml() override;
    IXml* GetDSXml() override;
    bool IsCLCamOnline() override { return false; }
    int SetCLParam(const char*, const char*) override { return result::kCLParamRefused; }
    int RegisterNotify(NOTIFY_SRC source, NOTIFY_TYPE type, INotify* listener) override;
    void RegisterEventListener(IEvent*) override { }
    // Gives back the caller's hold; the last holder closes and destroys the camera.
    void Release() override;
    // Closes and destroys the camera whatever holders are left (the layer's stop).
    void Destroy();

    virtual ~CCamera();

    CCameraInfo* GetInfo() const { return m_info; }

    // The register address behind a remote feature's value node; false when there is none.
    bool GetNodeAddress(const char* feature, std::uint64_t& address);
    CImgTool* GetImgTool() override { return &m_imgTool; }
    // Gives a released image's buffer back to the stream while the acquisition run that delivered it runs.
    // Producers may hand out the same handle again in a later run, so the run is checked, not just the handle.
    void QueueBuf(void* buffer, std::uint64_t run) override;
    // One counted wait for a filled buffer on the caller's thread.
    int GrabImage2(IImage** image, std::uint64_t timeoutMs) override;

    // One announced buffer; memory is set only for buffers the camera allocated itself.
    struct BUFFER {
        void* handle = nullptr;
        std::unique_ptr<std::uint8_t[]> memory;
        const void* base = nullptr; // where its bytes are, when known: a frame elsewhere is not this buffer's
        std::size_t size = 0; // bytes announced: no frame of it reaches further
        std::uint64_t run = 0; // the acquisition run it was announced for
    };

protected:
    friend class CCameraManager;

    virtual int OpenAction(DEVICE_OPEN_MODE mode);
    virtual void CloseAction();
    virtual int RegisterNotifyAction(
        NOTIFY_SRC source, NOTIFY_TYPE type, INotify* listener, std::unique_ptr<CNotify>& registration);
    virtual void UnRegisterNotifyAction(NOTIFY_SRC source, NOTIFY_TYPE type, std::unique_ptr<CNotify> registration);
    virtual int StartGrabAction(std::uint64_t imageCount);
    virtual void StopGrabAction();
    virtual void StopGrabRelease();
    // StopGrab with the run lock held by the caller.
    void StopGrabLocked();
    virtual std::uint64_t GetAnnounceMinAction() { return m_announceCount; }
    // The buffers a start announces: the count asked, within half the machine's memory at `bufferSize` each.
    std::uint64_t AnnounceCountFor(std::uint64_t bufferSize);
    virtual int GrabImageAction(IImage** image, std::uint64_t timeoutMs);
    virtual void ClearBufAction();
    virtual std::int64_t GetPayloadSizeAction();
    virtual bool IsPixelBigEndian() { return true; }

    // The camera family test of Open: Width, Height and PixelFormat at accepted register addresses.
    bool IsServedFamily();
    GenApi::INodeMap* RemoteNodeMap() const;
    // Steps shared with the Camera Link camera: the first data stream (0, -4 to -7), and the new-buffer
    // event with the stream start (0, -7, -8; nothing is left registered on failure).
    int OpenFirstStream(CCti* cti, void* dev);
    // The producer for a new connection, with an earlier connection closed; null without a producer.
    CCti* ProducerForOpen();
    // The producer and handle of the opened data stream: 0, or the start code of what is missing.
    int OpenedStream(CCti*& cti, void*& stream) const;
    int RegisterAndStart(CCti* cti, void* stream, std::uint64_t imageCount);
    void* StreamHandle() const;
    // The port of a new connection: the closed one of the same module when it still fits, else a new one.
    std::unique_ptr<CCtiPort> Reconnect(std::unique_ptr<CCtiPort>& closed, CCti* cti, void* handle);
    // Detaches the open ports and keeps them for the next connection.
    void RetirePorts();

    CCti* Producer() const;
    static int AccessFlagOf(DEVICE_OPEN_MODE mode);

    std::unique_ptr<CCtiPort> m_devPort;
    std::unique_ptr<CCtiPort> m_remotePort;
    std::unique_ptr<CCtiPort> m_streamPort;
    // Ports of the last connection, and ports whose description changed since: kept while the camera lives, as
    // their users may still hold them.
    struct {
        std::unique_ptr<CCtiPort> dev;
        std::unique_ptr<CCtiPort> remote;
        std::unique_ptr<CCtiPort> stream;
    } m_closedPorts;
    std::vector<std::unique_ptr<CCtiPort>> m_stalePorts;
    std::unordered_map<void*, BUFFER> m_buffers;
    void* m_event = nullptr;
    CCameraInfo* m_info;
    CCameraManager* m_manager;
    std::recursive_mutex m_mutex;
    // Serialises open, close, start and stop, so a stop never runs beside another stop or a start.
    std::mutex m_runLock;
    std::uint64_t m_holders = 1; // guarded by the manager's lock
    std::condition_variable_any m_grabEnded;
    int m_grabCount = 0;
    bool m_stopping = false; // a stop waits for the grabs under way; no new one begins
    std::atomic<std::uint64_t> m_announceCount = 8; // set by any thread, read at a start
    // Shared so that a GrabImage call keeps the engine alive while a concurrent StopGrab drops it.
    std::shared_ptr<CGrab> m_grab;
    std::uint64_t m_run = 0; // counts the acquisition runs started
    CImgTool m_imgTool { false };
    std::atomic<bool> m_opened = false;
    std::unordered_map<std::uint64_t, std::unique_ptr<CNotify>> m_notifies;
    // The buffers images hold; shared with them, so a stop or close revokes a buffer only once it is back.
    std::shared_ptr<BufferLease> m_lease;
};

} // namespace RODIDEZORI
