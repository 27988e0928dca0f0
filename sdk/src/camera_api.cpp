// LyxCamera and Lyx3DCamera: forwarding to the logical camera; a handle without one answers 100100001.
#include "log_system.h"
#include "logic_camera.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxTypes.h>
#include <string>
#include <string_view>
#include <type_traits>

namespace LYXSDK {
namespace {

// The room GetCLCameraParam's callers give each text: the interface carries no size.
constexpr std::size_t kClParamSize = 256;

// A camera ended by LyxSDKUnInit answers as a handle without one.
template <class Result, class Operation> Result Forward(LogicCamera* camera, Result empty, Operation operation)
{
    // The operation does not run at all without a usable camera; the caller's `empty` value is the
    // answer. The camera pointer is tested first because IsRetired needs an object.
    return camera != nullptr && !camera->IsRetired() ? operation(*camera) : empty;
}

// Giving back a frame works on any handle that had a camera: its pixels were the customer's until now.
template <class Operation> std::int64_t ForwardRelease(LogicCamera* camera, Operation operation)
{
    // Leaves out the IsRetired test that Forward makes, so frames can still be given back after
    // the SDK has been shut down. Only a handle that has no camera gets kInvalidHandle.
    return camera != nullptr ? operation(*camera) : std::int64_t { kInvalidHandle };
}

// Naming std::int64_t as the result type converts both the constant and the operation's answer to
// it.
template <class Operation> std::int64_t ForwardCode(LogicCamera* camera, Operation operation)
{
    return Forward<std::int64_t>(camera, kInvalidHandle, operation);
}

// Each call makes a new object and nothing here keeps it, so it belongs to the caller. There is no
// IsRetired test: a retired camera still gives its attributes, and null means that the handle has
// no camera.
LyxCameraAttribute* NewAttribute(LogicCamera* camera)
{
    return camera != nullptr ? new LyxCameraAttribute(camera->getCurrentCamAttribute().get()) : nullptr;
}

// The shared body of the single-node getters, which differ in the XML source they pass. The handle
// is tested before the arguments, so a missing camera and a null node together give
// kInvalidHandle. The customer's node is written on success alone and keeps its old value
// otherwise.
std::int64_t NodeOf(LogicCamera* camera, const char* name, LyxNode* node, LyxXmlSource source)
{
    return ForwardCode(camera, [&](LogicCamera& c) {
        if (node == nullptr) {
            return std::int64_t { kInvalidParameter };
        }
        CameraNode* found = nullptr;
        const std::int64_t code = c.GetNodeByXmlType(name, &found, source);
        if (code == kSuccess) {
            *node = LyxNode(found);
        }
        return code;
    });
}

// The shared body of the node-list getters. Once the camera and the array pass their tests, the
// old content is replaced even if the lookup fails, then by whatever was found up to that point.
// An invalid handle leaves the array untouched.
std::int64_t NodesOf(LogicCamera* camera, LyxNodeArray* nodes, LyxXmlSource source)
{
    return ForwardCode(camera, [&](LogicCamera& c) {
        if (nodes == nullptr) {
            return std::int64_t { kInvalidParameter };
        }
        std::vector<CameraNode*> found;
        const std::int64_t code = c.GetNodesByXmlType(&found, source);
        nodes->clear();
        for (CameraNode* node : found) {
            nodes->push_back(LyxNode(node));
        }
        return code;
    });
}

// The API call log's request of one handle operation: the camera's serial number, the arguments, the result.
template <class... Values>
std::int64_t Logged(const char* handle, const char* operation, LogicCamera* camera, std::int64_t code,
    const char* arguments = "", const Values&... values)
{
    // The fragment in `arguments` must hold one placeholder for each entry of `values`, in the
    // same order, as the serial goes before them and the code after. For SetGrabTimeout the format
    // becomes "[%s] API: LyxCamera::SetGrabTimeout, [in]timeout: %d, return: %d .". Customer texts
    // such as node names must be passed as values and not be built into the fragment, where a
    // percent sign would act as a placeholder.
    const std::string format
        = std::string("[%s] API: ") + handle + "::" + operation + ", " + arguments + "return: %d .";
    const std::string serial = camera != nullptr ? camera->GetCurrentCameraSN() : "NULL";
    // Success is logged with level 1 and any other code with level 3. The code then goes back
    // unchanged, so a method can return this call directly.
    m_logSystem.writeLog(code == kSuccess ? 1 : 3, format.c_str(), serial, values..., code);
    return code;
}

// Sizes of the objects a grab filled, 0 for an object not given.
template <class Sized> std::int32_t WidthOf(const Sized* object)
{
    return object != nullptr ? object->Width() : 0;
}
template <class Sized> std::int32_t HeightOf(const Sized* object)
{
    return object != nullptr ? object->Height() : 0;
}
std::int32_t LengthOf(const Lyx3DIntArray* array)
{
    return array != nullptr ? array->Length() : 0;
}

// The same for the operations with a bool or grab-type result.
template <class Result>
Result LoggedValue(const char* handle, const char* operation, LogicCamera* camera, Result result)
{
    // Lyx3DCamera::IsGrabbing is the one query whose false answer is logged with level 1; for
    // LyxCamera::IsGrabbing false gives level 3. The string views compare the texts, where plain
    // pointers would compare addresses. Renaming either text at the call changes the level.
    const bool always = std::is_same_v<Result, bool> && std::string_view(handle) == "Lyx3DCamera"
        && std::string_view(operation) == "IsGrabbing";
    // The condition groups as (always or result) ? 1 : 3, so false or a grab type of zero counts
    // as a failure for the log.
    const int level = always || static_cast<bool>(result) ? 1 : 3;
    const std::string serial = camera != nullptr ? camera->GetCurrentCameraSN() : "NULL";
    // Decided at compile time: a bool is written as a word, a grab type as a number. Each branch
    // needs its own placeholder to match.
    if constexpr (std::is_same_v<Result, bool>) {
        const std::string format = std::string("[%s] API: ") + handle + "::" + operation + ", return: %s .";
        m_logSystem.writeLog(level, format.c_str(), serial, result ? "true" : "false");
    } else {
        const std::string format = std::string("[%s] API: ") + handle + "::" + operation + ", return: %d .";
        m_logSystem.writeLog(level, format.c_str(), serial, result);
    }
    return result;
}

// Accepts a null handle as well as a handle without a camera, and answers null for both. Unlike
// the methods below it neither tests for a retired camera nor writes to the log.
template <class Handle> GenApi::INodeMap* NodeMapOf(Handle* camera, LyxXmlSource source)
{
    return camera != nullptr && camera->Impl() != nullptr ? camera->Impl()->GetNodesMap(source) : nullptr;
}

} // namespace

GenApi::INodeMap* Get2DCameraNodeMap(LyxCamera* camera, LyxXmlSource source)
{
    return NodeMapOf(camera, source);
}

GenApi::INodeMap* Get3DCameraNodeMap(Lyx3DCamera* camera, LyxXmlSource source)
{
    return NodeMapOf(camera, source);
}

LyxCameraAttribute* LyxCamera::Attribute()
{
    return NewAttribute(m_impl);
}
std::int64_t LyxCamera::Open(const char* cardFile)
{
    // The log shows a missing card file as an empty text, since %s needs a valid string; the
    // camera itself still receives the null pointer.
    return Logged("LyxCamera", "Open", m_impl, ForwardCode(m_impl, [&](LogicCamera& c) { return c.Open(cardFile); }),
        "file: %s, ", cardFile != nullptr ? cardFile : "");
}
std::int64_t LyxCamera::Close()
{
    // Both handle classes share LogicCamera, so each has to call its own variant: Close2D here,
    // Close3D in Lyx3DCamera.
    return Logged("LyxCamera", "Close", m_impl, ForwardCode(m_impl, [](LogicCamera& c) { return c.Close2D(); }));
}
// Without a usable camera the answer is false, which is logged with level 3 like a closed camera.
// With no camera at all the serial number reads "NULL".
bool LyxCamera::IsOpen()
{
    return LoggedValue(
        "LyxCamera", "IsOpen", m_impl, Forward(m_impl, false, [](LogicCamera& c) { return c.IsOpen(); }));
}
bool LyxCamera::IsGrabbing()
{
    return LoggedValue(
        "LyxCamera", "IsGrabbing", m_impl, Forward(m_impl, false, [](LogicCamera& c) { return c.IsGrabbing(); }));
}
std::int64_t LyxCamera::StartGrab(LyxGrabStrategy grabStrategy, std::int32_t acqCount)
{
    return Logged("LyxCamera", "StartGrab", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.StartGrab(grabStrategy, acqCount); }),
        "[in]grabStrategy: %d, [in] acqCount: %d, ", grabStrategy, acqCount);
}
std::int64_t LyxCamera::StopGrab()
{
    // Stops what StartGrab began; the 3D handle pairs Start3DGrab with Stop3DGrab instead.
    return Logged("LyxCamera", "StopGrab", m_impl, ForwardCode(m_impl, [](LogicCamera& c) { return c.StopGrab(); }));
}
std::int64_t LyxCamera::SetGrabTimeout(std::int32_t timeout)
{
    return Logged("LyxCamera", "SetGrabTimeout", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabTimeout(timeout); }), "[in]timeout: %d, ", timeout);
}
std::int64_t LyxCamera::ClearPayloadBuffer()
{
    return Logged("LyxCamera", "ClearPayloadBuffer", m_impl,
        ForwardCode(m_impl, [](LogicCamera& c) { return c.ClearPayloadBuffer(); }));
}
std::int64_t LyxCamera::GetGrabBufferCount(std::uint32_t* count)
{
    // The call stands in a statement of its own because C++ does not fix the order in which
    // arguments are evaluated. Inside the Logged call, *count might be read before the camera has
    // filled it. The other methods that log an output value are built the same way.
    const std::int64_t code = ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetGrabBufferCount(count); });
    return Logged(
        "LyxCamera", "GetGrabBufferCount", m_impl, code, "[out]pBufferCount: %d, ", count != nullptr ? *count : 0u);
}
std::int64_t LyxCamera::SetGrabBufferCount(std::uint32_t count)
{
    return Logged("LyxCamera", "SetGrabBufferCount", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabBufferCount(count); }), "[in]bufferCount: %d, ",
        count);
}
std::int64_t LyxCamera::GrabImage(LyxImage* image, LyxChunkData* chunk)
{
    return Logged(
        "LyxCamera", "GrabImage", m_impl, ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab(image, chunk); }));
}
std::int64_t LyxCamera::GetRawImage(void** raw)
{
    // The second argument is false for this handle and true for Lyx3DCamera; ReleaseRawImage is
    // the same call for both.
    return Logged("LyxCamera", "GetRawImage", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetRawImage(raw, false); }));
}
void LyxCamera::ReleaseRawImage(void* raw)
{
    // The method returns nothing, so a failed release shows up in the log alone. ForwardRelease
    // lets it work on a retired camera.
    Logged("LyxCamera", "ReleaseRawImage", m_impl,
        ForwardRelease(m_impl, [&](LogicCamera& c) { return c.ReleaseRawImage(raw); }));
}
std::int64_t LyxCamera::GetRemoteNode(const char* name, LyxNode* node)
{
    // The five node getters from here on differ in the source given to NodeOf: remote device,
    // local device, system, interface and data stream. A null name is replaced for the log line
    // only.
    return Logged("LyxCamera", "GetRemoteNode", m_impl, NodeOf(m_impl, name, node, LyxXmlSource_RemoteDevice),
        "[in]nodename: %s, ", name != nullptr ? name : "");
}
std::int64_t LyxCamera::GetDevNode(const char* name, LyxNode* node)
{
    return Logged("LyxCamera", "GetDevNode", m_impl, NodeOf(m_impl, name, node, LyxXmlSource_LocalDevice),
        "[in]nodeName: %s, ", name != nullptr ? name : "");
}
std::int64_t LyxCamera::GetTLNode(const char* name, LyxNode* node)
{
    return Logged("LyxCamera", "GetTLNode", m_impl, NodeOf(m_impl, name, node, LyxXmlSource_System),
        "[in]nodeName: %s, ", name != nullptr ? name : "");
}
std::int64_t LyxCamera::GetIFNode(const char* name, LyxNode* node)
{
    return Logged("LyxCamera", "GetIFNode", m_impl, NodeOf(m_impl, name, node, LyxXmlSource_Interface),
        "[in]nodeName: %s, ", name != nullptr ? name : "");
}
std::int64_t LyxCamera::GetDSNode(const char* name, LyxNode* node)
{
    return Logged("LyxCamera", "GetDSNode", m_impl, NodeOf(m_impl, name, node, LyxXmlSource_DataStream),
        "[in]nodename: %s, ", name != nullptr ? name : "");
}
std::int64_t LyxCamera::GetRemoteNodes(LyxNodeArray* nodes)
{
    // The list getters use the same five sources. They log the code without the number of nodes,
    // which Lyx3DCamera::GetNodes does report.
    return Logged("LyxCamera", "GetRemoteNodes", m_impl, NodesOf(m_impl, nodes, LyxXmlSource_RemoteDevice));
}
std::int64_t LyxCamera::GetDevNodes(LyxNodeArray* nodes)
{
    return Logged("LyxCamera", "GetDevNodes", m_impl, NodesOf(m_impl, nodes, LyxXmlSource_LocalDevice));
}
std::int64_t LyxCamera::GetTLNodes(LyxNodeArray* nodes)
{
    return Logged("LyxCamera", "GetTLNodes", m_impl, NodesOf(m_impl, nodes, LyxXmlSource_System));
}
std::int64_t LyxCamera::GetIFNodes(LyxNodeArray* nodes)
{
    return Logged("LyxCamera", "GetIFNodes", m_impl, NodesOf(m_impl, nodes, LyxXmlSource_Interface));
}
std::int64_t LyxCamera::GetDSNodes(LyxNodeArray* nodes)
{
    return Logged("LyxCamera", "GetDSNodes", m_impl, NodesOf(m_impl, nodes, LyxXmlSource_DataStream));
}
std::int64_t LyxCamera::SetCLCameraParam(const char* protocol, const char* serialPort)
{
    return Logged("LyxCamera", "SetCLCameraParam", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetCLCameraParam(protocol, serialPort); }));
}
std::int64_t LyxCamera::GetCLCameraParam(char* protocol, char* serialPort)
{
    // Both buffers must hold at least 256 bytes, as that size is passed on whatever the caller
    // really provides.
    return Logged("LyxCamera", "GetCLCameraParam", m_impl, ForwardCode(m_impl, [&](LogicCamera& c) {
        return c.GetCLCameraParam(protocol, kClParamSize, serialPort, kClParamSize);
    }));
}
std::int64_t LyxCamera::RegisterImageHandler(IImageHandler* handler)
{
    return Logged("LyxCamera", "RegisterImageHandler", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.RegisterImageHandler(handler); }));
}
std::int64_t LyxCamera::RegisterRawImageHandler(IRawImageHandler* handler)
{
    // LogicCamera has overloads of this name, and the handler's type picks one: IRawImageHandler
    // here, I3DRawImageHandler in Lyx3DCamera.
    return Logged("LyxCamera", "RegisterRawImageHandler", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.RegisterRawImageHandler(handler); }));
}
std::int64_t LyxCamera::GetIimage(void** image)
{
    // This call and ReleaseIimage go straight to the camera and leave no line in the API call log.
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetIimage(image); });
}
std::int64_t LyxCamera::ReleaseIimage(void* image)
{
    // Uses ForwardRelease, so an image fetched before the shutdown can still be handed back
    // afterwards.
    return ForwardRelease(m_impl, [&](LogicCamera& c) { return c.ReleaseIimage(image); });
}

LyxCameraAttribute* Lyx3DCamera::Attribute()
{
    return NewAttribute(m_impl);
}
std::int64_t Lyx3DCamera::RegisterRawImageHandler(I3DRawImageHandler* handler)
{
    return Logged("Lyx3DCamera", "RegisterRawImageHandler", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.RegisterRawImageHandler(handler); }));
}
std::int64_t Lyx3DCamera::Open()
{
    // The 3D open takes no card file, so there is nothing to log besides the code.
    return Logged("Lyx3DCamera", "Open", m_impl, ForwardCode(m_impl, [](LogicCamera& c) { return c.Open3D(); }));
}
std::int64_t Lyx3DCamera::Close()
{
    return Logged("Lyx3DCamera", "Close", m_impl, ForwardCode(m_impl, [](LogicCamera& c) { return c.Close3D(); }));
}
bool Lyx3DCamera::IsOpen()
{
    return LoggedValue(
        "Lyx3DCamera", "IsOpen", m_impl, Forward(m_impl, false, [](LogicCamera& c) { return c.IsOpen(); }));
}
std::int64_t Lyx3DCamera::StartGrab(Lyx3DGrabType grabType)
{
    return Logged("Lyx3DCamera", "StartGrab", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.Start3DGrab(grabType); }), "[in]grabType: %d, ", grabType);
}
std::int64_t Lyx3DCamera::StopGrab()
{
    return Logged(
        "Lyx3DCamera", "StopGrab", m_impl, ForwardCode(m_impl, [](LogicCamera& c) { return c.Stop3DGrab(); }));
}
Lyx3DGrabType Lyx3DCamera::GetGrabType()
{
    // Lyx3DGrab_None is the answer for a missing or retired camera, so it does not tell such a
    // handle from a camera that is not grabbing.
    return LoggedValue("Lyx3DCamera", "GetGrabType", m_impl,
        Forward(m_impl, Lyx3DGrab_None, [](LogicCamera& c) { return c.GetGrabType(); }));
}
bool Lyx3DCamera::IsGrabbing()
{
    // A false answer is logged with level 1 here, through the special case in LoggedValue that
    // looks for exactly these two texts.
    return LoggedValue(
        "Lyx3DCamera", "IsGrabbing", m_impl, Forward(m_impl, false, [](LogicCamera& c) { return c.IsGrabbing(); }));
}
std::int64_t Lyx3DCamera::SetGrabDataAccuracy(LyxDataType type)
{
    return Logged("Lyx3DCamera", "SetGrabDataAccuracy", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabDataAccuracy(type); }), "[in]type: %d, ", type);
}
std::int64_t Lyx3DCamera::GetGrabDataAccuracy(LyxDataType* type)
{
    // Fetched first, as in GetGrabBufferCount, so that the log line shows the type just read. For
    // a null pointer it shows the enumeration's zero value.
    const std::int64_t code = ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetGrabDataAccuracy(type); });
    return Logged("Lyx3DCamera", "GetGrabDataAccuracy", m_impl, code, "[out]type: %d, ",
        type != nullptr ? *type : LyxDataType {});
}
std::int64_t Lyx3DCamera::SetGrabTimeout(std::int32_t timeout)
{
    return Logged("Lyx3DCamera", "SetGrabTimeout", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabTimeout(timeout); }), "[in]timeout: %d, ", timeout);
}
std::int64_t Lyx3DCamera::GrabData(LyxImage* image, Lyx3DIntArray* profile, LyxImage* gray)
{
    // The grab must be finished before WidthOf, HeightOf and LengthOf look at the objects, or the
    // log could show their sizes from before. An object that was not given is logged as 0.
    const std::int64_t code = ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab3DData(image, profile, gray); });
    return Logged("Lyx3DCamera", "GrabData", m_impl, code,
        "[out]imgW: %d, imgH: %d, [out]profile len: %d, [out]grayW: %d, grayH: %d, ", WidthOf(image), HeightOf(image),
        LengthOf(profile), WidthOf(gray), HeightOf(gray));
}
std::int64_t Lyx3DCamera::GrabContour(Lyx3DIntArray* profile, LyxImage* gray)
{
    // The contour grab takes no range or intensity image, just the profile and the grey image; the
    // sizes are again read after the grab.
    const std::int64_t code = ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab3DContour(profile, gray); });
    return Logged("Lyx3DCamera", "GrabContour", m_impl, code, "[out]profile len: %d, [out]grayW: %d, grayH: %d, ",
        LengthOf(profile), WidthOf(gray), HeightOf(gray));
}
std::int64_t Lyx3DCamera::GrabBatchData(LyxRangeImage* profiles, LyxImage* intensitys)
{
    // The sizes logged below belong to the customer's two handles after the call, so a failed grab
    // logs whatever they hold then.
    const std::int64_t code
        = ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab3DBatchData(profiles, intensitys); });
    return Logged("Lyx3DCamera", "GrabBatchData", m_impl, code,
        "[out]profilesW: %d, profilesH: %d, [out]intensitysW: %d, intensitysH: %d, ", WidthOf(profiles),
        HeightOf(profiles), WidthOf(intensitys), HeightOf(intensitys));
}
std::int64_t Lyx3DCamera::SetBatchCount(std::int32_t count)
{
    // The batch count is written through the remote device's nodes; GetBatchCount names the same
    // source, so both work on one value.
    return Logged("Lyx3DCamera", "SetBatchCount", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetBatchCount(LyxXmlSource_RemoteDevice, count); }),
        "[in]count: %d, ", count);
}
std::int64_t Lyx3DCamera::GetBatchCount(std::int32_t* count)
{
    // Kept apart from the log call so that *count is read after the camera has answered; a null
    // pointer is logged as 0.
    const std::int64_t code
        = ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetBatchCount(LyxXmlSource_RemoteDevice, count); });
    return Logged("Lyx3DCamera", "GetBatchCount", m_impl, code, "[out]count: %d, ", count != nullptr ? *count : 0);
}
std::int64_t Lyx3DCamera::GetNode(const char* name, LyxNode* node)
{
    // This handle offers the remote device's nodes alone, the counterpart of
    // LyxCamera::GetRemoteNode; the other sources have no getter here.
    return Logged("Lyx3DCamera", "GetNode", m_impl, NodeOf(m_impl, name, node, LyxXmlSource_RemoteDevice),
        "[in]name: %s, ", name != nullptr ? name : "");
}
std::int64_t Lyx3DCamera::GetNodes(LyxNodeArray* nodes)
{
    // The list is filled before its length is read for the log. A null array gives length 0 there
    // and, with a usable camera, kInvalidParameter as the code.
    const std::int64_t code = NodesOf(m_impl, nodes, LyxXmlSource_RemoteDevice);
    return Logged(
        "Lyx3DCamera", "GetNodes", m_impl, code, "[out]nodes len: %d, ", nodes != nullptr ? nodes->length() : 0);
}
std::int64_t Lyx3DCamera::GetRawImage(void** raw)
{
    // The true marks the request as coming from the 3D handle, the one difference from
    // LyxCamera::GetRawImage apart from the logged name.
    return Logged("Lyx3DCamera", "GetRawImage", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetRawImage(raw, true); }));
}
std::int64_t Lyx3DCamera::ClearPayloadBuffer()
{
    return Logged("Lyx3DCamera", "ClearPayloadBuffer", m_impl,
        ForwardCode(m_impl, [](LogicCamera& c) { return c.ClearPayloadBuffer(); }));
}
std::int64_t Lyx3DCamera::GetGrabBufferCount(std::uint32_t* count)
{
    // The same two steps as in LyxCamera::GetGrabBufferCount, for the same reason.
    const std::int64_t code = ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetGrabBufferCount(count); });
    return Logged(
        "Lyx3DCamera", "GetGrabBufferCount", m_impl, code, "[out]pBufferCount: %d, ", count != nullptr ? *count : 0u);
}
std::int64_t Lyx3DCamera::SetGrabBufferCount(std::uint32_t count)
{
    return Logged("Lyx3DCamera", "SetGrabBufferCount", m_impl,
        ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabBufferCount(count); }), "[in]bufferCount: %d, ",
        count);
}
std::int64_t Lyx3DCamera::GetIimage(void** image)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetIimage(image); });
}
std::int64_t Lyx3DCamera::ReleaseIimage(void* image)
{
    // Works on a retired camera too, and like GetIimage it is not logged.
    return ForwardRelease(m_impl, [&](LogicCamera& c) { return c.ReleaseIimage(image); });
}
void Lyx3DCamera::ReleaseRawImage(void* raw)
{
    // No flag tells the camera which handle class fetched the frame. As the result is not
    // returned, the log is the one place where a failure can be seen.
    Logged("Lyx3DCamera", "ReleaseRawImage", m_impl,
        ForwardRelease(m_impl, [&](LogicCamera& c) { return c.ReleaseRawImage(raw); }));
}

} // namespace LYXSDK
