// CDevice: the object behind a C API device handle: its camera, grabbing, features, files and recorder.
#pragma once

#include "camera_use.h"
#include "device_services.h"

#include <LYXSDK/LyxCamApi.h>
#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

namespace LYXSDK::capi {

class CDevice final : public RODIDEZORI::IEvent {
public:
    CDevice(const _LYX_DEVICE_INFO_* info, DeviceServices& services);
    ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    void TryCreateCamera();
    unsigned int Open();
    unsigned int Close();
    bool IsOpen();

    unsigned int RegisterEventCallback(LyxCamEventCallback callback, void* user);
    unsigned int RegisterPayloadCallBack(LyxCamPayloadCallback callback, void* user, bool autoRelease);

    unsigned int GetGrabStrategy(unsigned int* strategy);
    unsigned int SetGrabStrategy(unsigned int strategy);
    unsigned int GetGrabTimeout(unsigned int* timeoutMs);
    unsigned int SetGrabTimeout(unsigned int timeoutMs);
    unsigned int GetGrabBufferCount(unsigned int* count);
    unsigned int SetGrabBufferCount(unsigned int count);

    unsigned int StartGrabbing();
    unsigned int StopGrabbing();
    unsigned int Grab(void** payload);
    unsigned int FreePayload(void* payload);
    unsigned int ClearPayloadBuffer();

    const _LYX_DEVICE_INFO_* GetDeviceInfo() const { return &m_info; }
    void OnEvent(std::uint64_t id, void* data, std::uint64_t value) override;
    RODIDEZORI::IXml* GetXML(unsigned int xmlType);
    static bool IsSpecialNode(const char* name);

    // Feature values (the twelve typed operations) and node information.
    unsigned int GetNode(unsigned int xmlType, const char* name, GenApi::INode*& node);
    unsigned int GetIntValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_INT_* value);
    unsigned int SetIntValue(unsigned int xmlType, const char* name, std::int64_t value);
    unsigned int GetFloatValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_FLOAT_* value);
    unsigned int SetFloatValue(unsigned int xmlType, const char* name, double value);
    unsigned int GetBoolValue(unsigned int xmlType, const char* name, bool* value);
    unsigned int SetBoolValue(unsigned int xmlType, const char* name, bool value);
    unsigned int GetStringValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_STRING_* value);
    unsigned int SetStringValue(unsigned int xmlType, const char* name, const char* value);
    unsigned int GetEnumValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_ENUM_* value);
    unsigned int SetEnumValue(unsigned int xmlType, const char* name, std::int64_t value);
    unsigned int SetEnumValueByString(unsigned int xmlType, const char* name, const char* value);
    unsigned int SetCommandValue(unsigned int xmlType, const char* name);
    unsigned int EnumAllNodes(unsigned int xmlType, _LYX_CAM_NODE_* nodes, std::uint32_t* count);
    unsigned int EnumNode(unsigned int xmlType, const char* name, LyxCamNodeType* type, LyxCamNodeNameSpace* nameSpace,
        LyxCamNodeVisibility* visibility, LyxCamNodeAccessMode* accessMode);
    // The export names of the two listings.
    unsigned int GetNodes(unsigned int xmlType, _LYX_CAM_NODE_* nodes, std::uint32_t* count)
    {
        return EnumAllNodes(xmlType, nodes, count);
    }
    unsigned int GetNode(unsigned int xmlType, const char* name, LyxCamNodeType* type, LyxCamNodeNameSpace* nameSpace,
        LyxCamNodeVisibility* visibility, LyxCamNodeAccessMode* accessMode)
    {
        return EnumNode(xmlType, name, type, nameSpace, visibility, accessMode);
    }
    unsigned int GetNodeType(unsigned int xmlType, const char* name, LyxCamNodeType* type);
    unsigned int GetNodeNameSpace(unsigned int xmlType, const char* name, LyxCamNodeNameSpace* nameSpace);
    unsigned int GetNodeVisibility(unsigned int xmlType, const char* name, LyxCamNodeVisibility* visibility);
    unsigned int GetNodeAccessMode(unsigned int xmlType, const char* name, LyxCamNodeAccessMode* accessMode);

    // Feature files, recording, Camera Link and line-profile settings.
    unsigned int FeatureSave(unsigned int xmlType, const char* path);
    unsigned int FeatureLoad(unsigned int xmlType, const char* path);
    unsigned int FileAccessRead(unsigned int xmlType, const char* path);
    unsigned int StartRecord(_LYX_RECORD_INFO_ info);
    unsigned int InputOneFrame(void* payload);
    unsigned int StopRecord();
    unsigned int CL_OpenCam();
    unsigned int CL_CloseCam();
    bool CL_IsCamOpen();
    unsigned int LP3D_SetGrabType(unsigned int mode);
    std::uint8_t GetPayloadMode() const;
    std::int64_t LP3D_GetScaler() const { return m_scaler; }
    std::uint32_t LP3D_GetDepthDataType() const { return m_depthDataType; }
    // How a payload's data is laid out. A payload handed out keeps the layout of its acquisition, so a later
    // change of the grab type or depth type cannot change how many points it has.
    struct PayloadLayout {
        std::uint8_t mode;
        std::uint32_t depthDataType;
        std::int64_t scaler;
    };
    PayloadLayout LayoutOf(RODIDEZORI::IImage* payload) const;

    // Ends acquisition and joins the grab thread; for the library's unload.
    void StopForUnload();
    // True inside this device's payload callback: stopping, closing or deleting the device there would wait for
    // the very thread it runs on, and opening, starting or changing grab settings would wait behind a stop that
    // waits for it; all of these answer 100100006 there and leave the device as it is.
    bool InOwnCallback() const;
    // The node maps of the camera in use for one feature call (nothing without a camera).
    CameraUse::Shared UseNodeMaps() const;

private:
    // Set once, then read by any thread without a lock.
    RODIDEZORI::ICamera* Camera() const { return m_camera.load(std::memory_order_acquire); }
    unsigned int CloseLocked();
    unsigned int StopGrabbingLocked();
    // Ends acquisition and joins the grab thread; the state lock is held.
    void StopLocked();
    // The push delivery of one acquisition, as registered when it started.
    struct Delivery {
        LyxCamPayloadCallback callback;
        void* user;
        bool autoRelease;
    };
    unsigned int GrabAction(RODIDEZORI::IImage** payload);
    void StopGrabAction();
    void GrabbingThread(std::stop_token stop, Delivery delivery);
    void NotifyPayload(RODIDEZORI::IImage* payload, const Delivery& delivery);
    bool IsGrabbing();
    void RefreshLineProfileSettings();
    void ReleaseOutstanding();
    // Releases one payload handed out by this device; false when it is not one of them.
    bool ReleaseOutstanding(RODIDEZORI::IImage* payload);
    PayloadLayout CurrentLayout() const;
    // The node map of a register description, with the codes of feature files and node listing.
    unsigned int NodeMapOf(unsigned int xmlType, GenApi::INodeMap*& map);
    template <class Value, class Work>
    unsigned int Access(unsigned int xmlType, const char* name, bool read, bool write, Work work);

    // Held by the recording calls, so a stop from one thread cannot end the recorder another writes to.
    std::mutex m_recordLock;
    LyxIVideoRecorder* m_recorder = nullptr;
    bool m_recordColor = false;
    std::uint32_t m_recordWidth = 0;
    std::uint32_t m_recordHeight = 0;
    _LYX_DEVICE_INFO_ m_info;
    DeviceServices& m_services;
    std::atomic<RODIDEZORI::ICamera*> m_camera { nullptr };
    std::shared_ptr<CameraUse> m_use; // written before the camera is published
    std::mutex m_createLock;
    std::atomic<LyxCamPayloadCallback> m_payloadCallback { nullptr };
    std::atomic<void*> m_payloadUser { nullptr };
    std::atomic<bool> m_autoRelease { true };
    std::atomic<bool> m_running { false };
    // Set while a stop waits for the grab lock, so pulling threads cannot keep it from the stop.
    std::atomic<bool> m_stopping { false };
    // Whether the last grab brought a frame: until one brings none, the camera is taken as answering.
    std::atomic<bool> m_frameArrived { false };
    std::jthread m_grabThread;
    std::atomic<unsigned int> m_grabStrategy { 0 };
    std::atomic<unsigned int> m_grabTimeout { 5000 };
    std::atomic<std::int64_t> m_scaler { 65536 };
    std::atomic<unsigned int> m_lp3dGrabType { 0 };
    std::atomic<std::uint32_t> m_depthDataType { 2 };
    LyxCamEventCallback m_eventCallback = nullptr;
    void* m_eventUser = nullptr;
    std::recursive_mutex m_eventLock;
    std::mutex m_grabLock;
    // Serialises open, close, start, stop, the grab settings and the grab thread of this handle.
    std::mutex m_stateLock;
    // Payloads handed to the customer and not yet given back, so they can be freed in any state.
    mutable std::mutex m_outstandingLock;
    std::set<RODIDEZORI::IImage*> m_outstanding;
    // The layouts of the payloads outstanding or in a callback.
    std::map<RODIDEZORI::IImage*, PayloadLayout> m_layouts;
};

} // namespace LYXSDK::capi
