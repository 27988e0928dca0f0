// LogicCamera: the SDK's one object per serial number, over its physical camera, attribute and node cache.
#pragma once

#include "batch_pipeline.h"
#include "camera_attribute.h"
#include "device_access.h"
#include "image_thread.h"
#include "node_manager.h"
#include "physic_camera.h"

#include <LYXSDK/LyxTypes.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <lyx/clock.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LYXSDK {

// What GetRawImage hands out; the flags and the scaler are read only for 3D grabs.
struct _RawImageData {
    RODIDEZORI::IImage* image = nullptr;
    std::int32_t scaler = 0;
    bool extraction = false;
    bool imageEnabled = false;
    bool calibration = false;
    bool batch = false;
};

class LogicCamera {
public:
    // Takes over the description's reference.
    explicit LogicCamera(RODIDEZORI::ICameraInfo* info, DeviceAccess& access = DeviceAccess::System(),
        lyx::Clock& clock = lyx::Clock::steady());
    virtual ~LogicCamera();
    LogicCamera(const LogicCamera&) = delete;
    LogicCamera& operator=(const LogicCamera&) = delete;

    std::shared_ptr<CameraAttribute> getCurrentCamAttribute();
    bool Is3DCamera();
    bool IsSLCamera();
    std::string GetCurrentCameraSN();
    // Gives the camera a newly discovered description; the one held so far is released.
    void replaceAttribute(RODIDEZORI::ICameraInfo* info);
    bool SetGevIpAddress(
        RODIDEZORI::ICameraInfo& info, const char* ip, const char* mask, const char* gateway, bool persistent);

    // Written by the camera manager under its map lock; the online flag is also read without it.
    bool IsOnline() const { return m_online.load(); }
    void SetOnline(bool online) { m_online.store(online); }
    bool IsChecking() const { return m_checking; }
    void SetChecking(bool checking) { m_checking = checking; }

    std::shared_ptr<PhysicCamera> GetPhysicCamera();

    // LyxSDKUnInit's end of this camera: closed, its grabs and handlers stopped, the calls on its connection
    // waited for; it cannot be opened again, and its handles answer 100100001.
    void Retire();
    bool IsRetired() const { return m_retired.load(); }
    // Stops on a handler's own thread cannot join it.
    bool OnImageThread() const { return m_imageThread && m_imageThread->IsRunnerThread(); }
    NodeManager& Nodes() { return m_nodes; }

    // Opening and closing. A card file that cannot be read answers 100100034 and leaves the camera open.
    std::int64_t Open(const char* cardFile);
    std::int64_t Open3D();
    std::int64_t Close();
    std::int64_t Close2D();
    std::int64_t Close3D();
    bool IsOpen();
    bool IsGrabbing();

    // 2D acquisition. Starts, stops, closes and registrations from a handler on this camera's image thread
    // answer 100100006: that thread cannot wait for itself; so do those from another camera's handler whose
    // image thread this camera's handler is waiting for.
    std::int64_t StartGrab(LyxGrabStrategy strategy, std::int32_t count);
    std::int64_t StopGrab();
    std::int64_t SetGrabTimeout(std::int32_t ms);
    std::int32_t GrabTimeout() const { return m_grabTimeout.load(); }
    std::int64_t ClearPayloadBuffer();
    std::int64_t GetGrabBufferCount(std::uint32_t* count);
    std::int64_t SetGrabBufferCount(std::uint32_t count);
    std::int64_t Grab(LyxImage* image, LyxChunkData* chunk);
    std::int64_t GetRawImage(void** raw, bool is3D);
    // Through any camera; a raw image or frame given back already, or never handed out, answers 100100002
    // and frees nothing. Null answers 0.
    std::int64_t ReleaseRawImage(void* raw);
    std::int64_t GetIimage(void** image);
    std::int64_t ReleaseIimage(void* image);
    std::int64_t LoopGrab(const std::function<bool(std::int64_t&)>& grab);
    static std::int64_t ErrorCodeTrans(std::int64_t code, RODIDEZORI::IImage* image);

    std::int64_t RegisterImageHandler(IImageHandler* handler);
    std::int64_t RegisterRawImageHandler(IRawImageHandler* handler);
    std::int64_t RegisterRawImageHandler(I3DRawImageHandler* handler);

    // 3D line-profile acquisition.
    std::int64_t Start3DGrab(Lyx3DGrabType type);
    std::int64_t Stop3DGrab();
    Lyx3DGrabType GetGrabType();
    std::int64_t SetGrabDataAccuracy(LyxDataType accuracy);
    std::int64_t GetGrabDataAccuracy(LyxDataType* accuracy);
    std::int64_t SetBatchCount(LyxXmlSource source, std::int32_t count);
    std::int64_t GetBatchCount(LyxXmlSource source, std::int32_t* count);
    std::int64_t Grab3DData(LyxImage* cameraImage, Lyx3DIntArray* profile, LyxImage* grey);
    std::int64_t Grab3DContour(Lyx3DIntArray* profile, LyxImage* grey);
    std::int64_t Grab3DBatchData(LyxRangeImage* range, LyxImage* intensity);
    // The settings the last batch start read.
    const BatchSettings& BatchSettingsRead() const { return m_batch; }

    // Feature nodes by name; the special names try their "Abs" and "Raw" forms.
    static bool IsSpecialNode(const char* name);
    std::int64_t GetNodeByXmlType(const char* name, CameraNode** node, LyxXmlSource source);
    std::int64_t GetNodesByXmlType(std::vector<CameraNode*>* nodes, LyxXmlSource source);
    std::int64_t GetNodeType(const std::string& name, LyxXmlSource source, LyxNodeType& type);
    GenApi::INodeMap* GetNodesMap(LyxXmlSource source);
    std::int64_t SetCLCameraParam(const char* protocol, const char* serialPort);
    std::int64_t GetCLCameraParam(
        char* protocol, std::size_t protocolSize, char* serialPort, std::size_t serialPortSize);
    // Applies "name=value;" lines to the local device module; failed lines are skipped quietly.
    std::int64_t SetClCardConfigFile(const char* path);
    std::int64_t SetDevNodeValue(const std::string& name, const std::string& value);

    // Feature access by node name; an exception below becomes 100100010.
    std::int64_t GetBoolValue(const std::string& name, LyxXmlSource source, bool& value);
    std::int64_t GetIntValue(const std::string& name, LyxXmlSource source, std::int64_t& value, std::int64_t* min,
        std::int64_t* max, std::int64_t* inc);
    std::int64_t GetFloatValue(
        const std::string& name, LyxXmlSource source, double& value, double* min, double* max, double* inc);
    std::int64_t GetEnumValue(
        const std::string& name, LyxXmlSource source, std::string& value, std::vector<std::string>& entries);
    std::int64_t GetStringValue(const std::string& name, LyxXmlSource source, std::string& value);
    std::int64_t GetRegisterValue(const std::string& name, LyxXmlSource source, std::string& value);
    std::int64_t SetBoolValue(const std::string& name, LyxXmlSource source, bool value);
    std::int64_t SetIntValue(const std::string& name, LyxXmlSource source, std::int64_t value);
    std::int64_t SetFloatValue(const std::string& name, LyxXmlSource source, double value);
    std::int64_t SetEnumStringValue(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t SetStringValue(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t SetRegisterValue(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t ExecuteNode(const std::string& name, LyxXmlSource source, int timeoutMs);

private:
    template <class Operation> std::int64_t Guarded(Operation operation);
    static void ReleaseFrame(RODIDEZORI::IImage*& frame)
    {
        if (frame != nullptr) {
            frame->Release();
            frame = nullptr;
        }
    }
    bool GuardedIsOpen();
    bool GuardedIsGrabbing();
    // How many frames images may hold before they copy instead.
    int HeldFrameLimit();
    // One grab through LoopGrab with the grab timeout.
    std::int64_t GrabStep(RODIDEZORI::IImage** frame);
    // 0 when the camera is open and grabs, else 100100016 or 100100021.
    std::int64_t GrabPreconditions();
    // A grab step whose code is translated; a frame handed out with a failure is released.
    std::int64_t GrabTranslated(RODIDEZORI::IImage*& frame);
    // 100100050 without a frame; an incomplete frame is released with the given code.
    std::int64_t CheckFrame(RODIDEZORI::IImage*& frame, std::int64_t incompleteCode);
    std::int64_t Single3DPreconditions(bool argumentsGiven);
    // The frame of a single 3D grab, checked and with its descriptor read, returned with the grab lock held.
    std::int64_t GrabProfileFrame(Lyx3DGrabType type, std::int64_t incompleteCode, RODIDEZORI::IImage*& frame,
        std::unique_lock<std::mutex>& lock);
    std::int64_t Grab3DDataAction(RODIDEZORI::IImage** frame, Lyx3DGrabType type);
    std::int64_t Start3DGrabAction(Lyx3DGrabType type);
    std::int64_t Stop3DGrabAction();
    std::int64_t SetBatchCountAction(std::int32_t count);
    void ReadBatchSettings();

    std::mutex m_cameraMutex;
    std::shared_ptr<PhysicCamera> m_pCamera;
    NodeManager m_nodes;
    std::mutex m_attributeMutex;
    std::shared_ptr<CameraAttribute> m_attribute;
    std::unique_ptr<CImageThread> m_imageThread;
    bool m_checking = false;
    std::atomic<bool> m_online { true };
    std::atomic<bool> m_retired { false };
    // The frames this camera's images hold instead of a copy of their pixels.
    std::shared_ptr<std::atomic<int>> m_heldFrames = std::make_shared<std::atomic<int>>(0);
    // Whether the last grab brought a frame: until one brings none, the camera is taken as answering.
    std::atomic<bool> m_frameArrived { false };
    std::atomic<std::int32_t> m_grabTimeout { 5000 };
    std::mutex m_accuracyMutex;
    BatchPipeline m_pipeline;
    std::mutex m_grabMutex;
    // Serialises starts and stops with the image thread's, across every thread and handle of the camera.
    std::mutex m_runMutex;
    std::atomic<Lyx3DGrabType> m_grabType { Lyx3DGrab_None };
    BatchSettings m_batch;
};

template <class Operation> std::int64_t LogicCamera::Guarded(Operation operation)
{
    // No exception leaves the SDK; GenICam's exceptions and all others alike become 100100010.
    try {
        return operation();
    } catch (...) {
        return 100100010;
    }
}

} // namespace LYXSDK
