// Enumerations, camera handles and camera-event callbacks of the SDK's C++ API.
#pragma once

#include "LyxData.h"
#include "LyxImage.h"
#include "LyxNode.h"
#include "LyxString.h"
#include "camsdk_export.h"

#include <cstdint>
#include <vector>

// Selects one of a camera's five register descriptions; the C API numbers them alike.
enum LyxXmlSource : std::int32_t {
    LyxXmlSource_RemoteDevice = 0,
    LyxXmlSource_LocalDevice = 1,
    LyxXmlSource_System = 2,
    LyxXmlSource_Interface = 3,
    LyxXmlSource_DataStream = 4,
};

namespace GenApi_3_4 {
struct INodeMap;
}

namespace LYXSDK {

class LogicCamera;

enum LyxCameraEventType : std::int32_t {
    LyxCameraEvent_Online = 1,
    LyxCameraEvent_Offline = 2,
};

// The access layer's transport-type bits.
enum LyxProtocolType : std::int32_t {
    LyxProtocol_Unknown = 0,
    LyxProtocol_GigE = 1,
    LyxProtocol_Usb3 = 2,
    LyxProtocol_CameraLink = 4,
    LyxProtocol_CoaXPress = 8,
};

enum LyxCameraStatus : std::int32_t {
    LyxCameraStatus_Available = 0,
    LyxCameraStatus_InUse = 1,
    // GigE Vision only: the camera sits in another subnet than its adapter.
    LyxCameraStatus_OtherSubnet = 2,
    LyxCameraStatus_Unavailable = 3,
};

enum LyxNodeType : std::int32_t {
    LyxNode_Unknown = 0,
    LyxNode_Boolean = 1,
    LyxNode_Integer = 2,
    LyxNode_Float = 3,
    LyxNode_Enumeration = 4,
    LyxNode_Command = 5,
    LyxNode_String = 6,
    LyxNode_Category = 7,
    LyxNode_Register = 8,
};

// How acquired buffers are handed out: the access layer's grab strategies.
enum LyxGrabStrategy : std::int32_t {
    LyxGrabStrategy_OneByOne = 0,
    LyxGrabStrategy_LatestImage = 1,
    LyxGrabStrategy_UpcomingImage = 2,
};

// What a 3D line-profile camera sends while it grabs.
enum Lyx3DGrabType : std::int32_t {
    Lyx3DGrab_None = 0,
    // Profile with the camera image.
    Lyx3DGrab_Data = 1,
    // Calibrated profile.
    Lyx3DGrab_Contour = 2,
    // Batches of calibrated profiles, assembled into range images.
    Lyx3DGrab_Batch = 3,
};

// Accuracy of 3D samples.
enum LyxDataType : std::int32_t {
    LyxDataType_Uint16 = 2,
    LyxDataType_Uint32 = 4,
};

class IImageHandler;
class IRawImageHandler;
class I3DRawImageHandler;

// A handle of an area-scan camera; copies address the same camera, which the SDK keeps.
class CAMSDK_EXPORT LyxCamera {
public:
    LyxCamera() = default;
    LyxCamera(const LyxCamera&) = default;
    LyxCamera& operator=(const LyxCamera&) = default;
    virtual ~LyxCamera() = default;

    LogicCamera* Impl() const { return m_impl; }

    // A handle without its camera answers 100100001 (false, null).
    LyxCameraAttribute* Attribute();
    std::int64_t Open(const char* cardFile = nullptr);
    std::int64_t Close();
    bool IsOpen();
    bool IsGrabbing();
    std::int64_t StartGrab(LyxGrabStrategy grabStrategy, std::int32_t acqCount);
    std::int64_t StopGrab();
    std::int64_t SetGrabTimeout(std::int32_t timeout);
    std::int64_t ClearPayloadBuffer();
    std::int64_t GetGrabBufferCount(std::uint32_t* count);
    std::int64_t SetGrabBufferCount(std::uint32_t count);
    // The image holds the frame's buffer, its pixels valid whatever the camera does, until its last copy is
    // released; while it holds a buffer of a closed connection, Open answers 100100013. Beyond half of the
    // stream's buffers held, images get a copy of the pixels instead, so the stream never runs dry.
    std::int64_t GrabImage(LyxImage* image, LyxChunkData* chunk);
    std::int64_t GetRawImage(void** raw);
    // A raw image given back already, or never handed out, is refused (100100002 in the call log): nothing is
    // freed twice. The same holds for ReleaseIimage, which answers 100100002.
    void ReleaseRawImage(void* raw);
    std::int64_t GetRemoteNode(const char* name, LyxNode* node);
    std::int64_t GetDevNode(const char* name, LyxNode* node);
    std::int64_t GetTLNode(const char* name, LyxNode* node);
    std::int64_t GetIFNode(const char* name, LyxNode* node);
    std::int64_t GetDSNode(const char* name, LyxNode* node);
    std::int64_t GetRemoteNodes(LyxNodeArray* nodes);
    std::int64_t GetDevNodes(LyxNodeArray* nodes);
    std::int64_t GetTLNodes(LyxNodeArray* nodes);
    std::int64_t GetIFNodes(LyxNodeArray* nodes);
    std::int64_t GetDSNodes(LyxNodeArray* nodes);
    // The Camera Link protocol and serial port of the camera's frame grabber.
    std::int64_t SetCLCameraParam(const char* protocol, const char* serialPort);
    // Each buffer must hold at least 256 characters; longer texts are cut.
    std::int64_t GetCLCameraParam(char* protocol, char* serialPort);
    std::int64_t RegisterImageHandler(IImageHandler* handler);
    std::int64_t RegisterRawImageHandler(IRawImageHandler* handler);
    std::int64_t GetIimage(void** image);
    std::int64_t ReleaseIimage(void* image);

private:
    friend void SetWrapperValue(LyxCamera* handle, LogicCamera* impl);
    LogicCamera* m_impl = nullptr;
};

// A handle of a 3D line-profile camera; same rules as LyxCamera.
class CAMSDK_EXPORT Lyx3DCamera {
public:
    Lyx3DCamera() = default;
    Lyx3DCamera(const Lyx3DCamera&) = default;
    Lyx3DCamera& operator=(const Lyx3DCamera&) = default;
    virtual ~Lyx3DCamera() = default;

    LogicCamera* Impl() const { return m_impl; }

    LyxCameraAttribute* Attribute();
    std::int64_t RegisterRawImageHandler(I3DRawImageHandler* handler);
    std::int64_t Open();
    std::int64_t Close();
    bool IsOpen();
    std::int64_t StartGrab(Lyx3DGrabType grabType);
    std::int64_t StopGrab();
    Lyx3DGrabType GetGrabType();
    bool IsGrabbing();
    // 3 asks for 16-bit samples and LyxDataType_Uint32 for 32-bit ones; any other value, LyxDataType_Uint16
    // included, changes nothing and answers 100100030. The getter reports 16-bit samples as LyxDataType_Uint16.
    std::int64_t SetGrabDataAccuracy(LyxDataType type);
    std::int64_t GetGrabDataAccuracy(LyxDataType* type);
    std::int64_t SetGrabTimeout(std::int32_t timeout);
    std::int64_t GrabData(LyxImage* image, Lyx3DIntArray* profile, LyxImage* gray);
    std::int64_t GrabContour(Lyx3DIntArray* profile, LyxImage* gray);
    std::int64_t GrabBatchData(LyxRangeImage* profiles, LyxImage* intensitys);
    std::int64_t SetBatchCount(std::int32_t count);
    std::int64_t GetBatchCount(std::int32_t* count);
    std::int64_t GetNode(const char* name, LyxNode* node);
    std::int64_t GetNodes(LyxNodeArray* nodes);
    std::int64_t ClearPayloadBuffer();
    std::int64_t GetGrabBufferCount(std::uint32_t* count);
    std::int64_t SetGrabBufferCount(std::uint32_t count);
    std::int64_t GetRawImage(void** raw);
    void ReleaseRawImage(void* raw);
    std::int64_t GetIimage(void** image);
    std::int64_t ReleaseIimage(void* image);

private:
    friend void SetWrapperValue(Lyx3DCamera* handle, LogicCamera* impl);
    LogicCamera* m_impl = nullptr;
};

// Stores an SDK pointer into a handle: with secondWord true behind the handle's table pointer (the handle
// classes LyxCamera, Lyx3DCamera, LyxCameraAttribute and LyxNode), otherwise in its first word. A null
// handle is ignored.
CAMSDK_EXPORT void SetWrapperValue(void* handle, void* impl, bool secondWord);

// Points a handle at a logical camera; a null handle is ignored.
CAMSDK_EXPORT void SetWrapperValue(LyxCamera* handle, LogicCamera* impl);
CAMSDK_EXPORT void SetWrapperValue(Lyx3DCamera* handle, LogicCamera* impl);

// Called on the SDK's scan thread when an area-scan camera comes online or goes offline.
class ICameraEventHandler {
public:
    virtual void OnCameraEvent(LyxCamera camera, LyxCameraEventType event) = 0;

protected:
    virtual ~ICameraEventHandler() = default;
};

// Called on the SDK's scan thread when a 3D camera comes online or goes offline.
class I3DCameraEventHandler {
public:
    virtual void On3DCameraEvent(Lyx3DCamera camera, LyxCameraEventType event) = 0;

protected:
    virtual ~I3DCameraEventHandler() = default;
};

// Called on the camera's image thread for every grabbed frame; image and chunk are refilled by the next
// frame, so a handler that keeps a frame copies the image. An exception a handler throws is logged and
// delivery goes on with the next frame (this holds for every handler below, camera-event handlers included).
// Handlers that stop each other's cameras at once: one of the stops answers 100100006.
class IImageHandler {
public:
    virtual void OnImage(LyxCamera camera, LyxImage* image, LyxChunkData* chunk) = 0;

protected:
    virtual ~IImageHandler() = default;
};

// Called on the camera's image thread with a raw image, which the handler returns with ReleaseRawImage.
class IRawImageHandler {
public:
    virtual void OnRawImage(LyxCamera camera, void* rawImage) = 0;

protected:
    virtual ~IRawImageHandler() = default;
};

class I3DRawImageHandler {
public:
    virtual void On3DRawImage(Lyx3DCamera camera, void* rawImage) = 0;

protected:
    virtual ~I3DRawImageHandler() = default;
};

// Entry functions of the SDK; discovery finds nothing before LyxSDKInit.
CAMSDK_EXPORT LyxString LyxGetSDKVersion();
CAMSDK_EXPORT std::int64_t LyxSDKInit();
// May be called while other threads still use the SDK: it waits for discoveries and opens in progress, then
// stops every camera's grabs and image handlers (a handler's current call ends first), closes the cameras and
// waits for the calls still running on them. Until the next LyxSDKInit, discovery finds nothing; the handles
// of those cameras answer 100100001 (false, or nothing) from then on, even after a new LyxSDKInit, whose
// discovery gives new handles. Images, raw images and frames already handed out keep their pixels until they
// are released, and may still be released through the old handle. From an image handler or a camera-event
// handler, which it would have to wait for, it answers 100100006 and changes nothing (LyxSDKInit too). The C
// API's devices are not affected.
CAMSDK_EXPORT std::int64_t LyxSDKUnInit();
CAMSDK_EXPORT std::int64_t DiscoveryCameras(LyxCameraArray* cameras);
CAMSDK_EXPORT std::int64_t DiscoveryCamera(const char* serialNumber, LyxCamera* camera);
CAMSDK_EXPORT std::int64_t Discovery3DCameras(Lyx3DCameraArray* cameras);
CAMSDK_EXPORT std::int64_t Discovery3DCamera(const char* serialNumber, Lyx3DCamera* camera);
CAMSDK_EXPORT std::int64_t RegisterCameraEventHandler(ICameraEventHandler* handler);
CAMSDK_EXPORT std::int64_t Register3DCameraEventHandler(I3DCameraEventHandler* handler);
// Cameras of the transport types in the mask (the access layer's bits), 3D ones as LyxCamera handles too.
CAMSDK_EXPORT std::int64_t DiscoveryCamerasByProtocolType(std::uint64_t mask, LyxCameraArray* cameras);
// Appends every camera to the vector of its kind; the vectors are not emptied first.
CAMSDK_EXPORT std::int64_t DiscoveryAllCameras(std::vector<LyxCamera>* cameras, std::vector<Lyx3DCamera>* cameras3D);
CAMSDK_EXPORT LyxStringArray GetCLCameraProtocols();
CAMSDK_EXPORT LyxStringArray GetCLCameraSerials();
// One of the camera's register descriptions' node maps; null for a null or empty handle.
CAMSDK_EXPORT GenApi_3_4::INodeMap* Get2DCameraNodeMap(LyxCamera* camera, LyxXmlSource source);
CAMSDK_EXPORT GenApi_3_4::INodeMap* Get3DCameraNodeMap(Lyx3DCamera* camera, LyxXmlSource source);

} // namespace LYXSDK
