// LyxCamera and Lyx3DCamera: forwarding to the logical camera; a handle without one answers 100100001.
#include "logic_camera.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxTypes.h>

namespace LYXSDK {
namespace {

template <class Result, class Operation> Result Forward(LogicCamera* camera, Result empty, Operation operation)
{
    return camera != nullptr ? operation(*camera) : empty;
}

template <class Operation> std::int64_t ForwardCode(LogicCamera* camera, Operation operation)
{
    return Forward<std::int64_t>(camera, kInvalidHandle, operation);
}

LyxCameraAttribute* NewAttribute(LogicCamera* camera)
{
    return camera != nullptr ? new LyxCameraAttribute(camera->getCurrentCamAttribute().get()) : nullptr;
}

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

} // namespace

LyxCameraAttribute* LyxCamera::Attribute()
{
    return NewAttribute(m_impl);
}
std::int64_t LyxCamera::Open(const char* cardFile)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.Open(cardFile); });
}
std::int64_t LyxCamera::Close()
{
    return ForwardCode(m_impl, [](LogicCamera& c) { return c.Close2D(); });
}
bool LyxCamera::IsOpen()
{
    return Forward(m_impl, false, [](LogicCamera& c) { return c.IsOpen(); });
}
bool LyxCamera::IsGrabbing()
{
    return Forward(m_impl, false, [](LogicCamera& c) { return c.IsGrabbing(); });
}
std::int64_t LyxCamera::StartGrab(LyxGrabStrategy grabStrategy, std::int32_t acqCount)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.StartGrab(grabStrategy, acqCount); });
}
std::int64_t LyxCamera::StopGrab()
{
    return ForwardCode(m_impl, [](LogicCamera& c) { return c.StopGrab(); });
}
std::int64_t LyxCamera::SetGrabTimeout(std::int32_t timeout)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabTimeout(timeout); });
}
std::int64_t LyxCamera::ClearPayloadBuffer()
{
    return ForwardCode(m_impl, [](LogicCamera& c) { return c.ClearPayloadBuffer(); });
}
std::int64_t LyxCamera::GetGrabBufferCount(std::uint32_t* count)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetGrabBufferCount(count); });
}
std::int64_t LyxCamera::SetGrabBufferCount(std::uint32_t count)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabBufferCount(count); });
}
std::int64_t LyxCamera::GrabImage(LyxImage* image, LyxChunkData* chunk)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab(image, chunk); });
}
std::int64_t LyxCamera::GetRawImage(void** raw)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetRawImage(raw, false); });
}
void LyxCamera::ReleaseRawImage(void* raw)
{
    ForwardCode(m_impl, [&](LogicCamera& c) { return c.ReleaseRawImage(raw); });
}
std::int64_t LyxCamera::GetRemoteNode(const char* name, LyxNode* node)
{
    return NodeOf(m_impl, name, node, LyxXmlSource_RemoteDevice);
}
std::int64_t LyxCamera::GetDevNode(const char* name, LyxNode* node)
{
    return NodeOf(m_impl, name, node, LyxXmlSource_LocalDevice);
}
std::int64_t LyxCamera::GetTLNode(const char* name, LyxNode* node)
{
    return NodeOf(m_impl, name, node, LyxXmlSource_System);
}
std::int64_t LyxCamera::GetIFNode(const char* name, LyxNode* node)
{
    return NodeOf(m_impl, name, node, LyxXmlSource_Interface);
}
std::int64_t LyxCamera::GetDSNode(const char* name, LyxNode* node)
{
    return NodeOf(m_impl, name, node, LyxXmlSource_DataStream);
}
std::int64_t LyxCamera::GetRemoteNodes(LyxNodeArray* nodes)
{
    return NodesOf(m_impl, nodes, LyxXmlSource_RemoteDevice);
}
std::int64_t LyxCamera::RegisterImageHandler(IImageHandler* handler)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.RegisterImageHandler(handler); });
}
std::int64_t LyxCamera::RegisterRawImageHandler(IRawImageHandler* handler)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.RegisterRawImageHandler(handler); });
}
std::int64_t LyxCamera::GetIimage(void** image)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetIimage(image); });
}
std::int64_t LyxCamera::ReleaseIimage(void* image)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.ReleaseIimage(image); });
}

LyxCameraAttribute* Lyx3DCamera::Attribute()
{
    return NewAttribute(m_impl);
}
std::int64_t Lyx3DCamera::RegisterRawImageHandler(I3DRawImageHandler* handler)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.RegisterRawImageHandler(handler); });
}
std::int64_t Lyx3DCamera::Open()
{
    return ForwardCode(m_impl, [](LogicCamera& c) { return c.Open3D(); });
}
std::int64_t Lyx3DCamera::Close()
{
    return ForwardCode(m_impl, [](LogicCamera& c) { return c.Close3D(); });
}
bool Lyx3DCamera::IsOpen()
{
    return Forward(m_impl, false, [](LogicCamera& c) { return c.IsOpen(); });
}
std::int64_t Lyx3DCamera::StartGrab(Lyx3DGrabType grabType)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.Start3DGrab(grabType); });
}
std::int64_t Lyx3DCamera::StopGrab()
{
    return ForwardCode(m_impl, [](LogicCamera& c) { return c.Stop3DGrab(); });
}
Lyx3DGrabType Lyx3DCamera::GetGrabType()
{
    return Forward(m_impl, Lyx3DGrab_None, [](LogicCamera& c) { return c.GetGrabType(); });
}
bool Lyx3DCamera::IsGrabbing()
{
    return Forward(m_impl, false, [](LogicCamera& c) { return c.IsGrabbing(); });
}
std::int64_t Lyx3DCamera::SetGrabDataAccuracy(LyxDataType type)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabDataAccuracy(type); });
}
std::int64_t Lyx3DCamera::GetGrabDataAccuracy(LyxDataType* type)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetGrabDataAccuracy(type); });
}
std::int64_t Lyx3DCamera::SetGrabTimeout(std::int32_t timeout)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetGrabTimeout(timeout); });
}
std::int64_t Lyx3DCamera::GrabData(LyxImage* image, Lyx3DIntArray* profile, LyxImage* gray)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab3DData(image, profile, gray); });
}
std::int64_t Lyx3DCamera::GrabContour(Lyx3DIntArray* profile, LyxImage* gray)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab3DContour(profile, gray); });
}
std::int64_t Lyx3DCamera::GrabBatchData(LyxRangeImage* profiles, LyxImage* intensitys)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.Grab3DBatchData(profiles, intensitys); });
}
std::int64_t Lyx3DCamera::SetBatchCount(std::int32_t count)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.SetBatchCount(LyxXmlSource_RemoteDevice, count); });
}
std::int64_t Lyx3DCamera::GetBatchCount(std::int32_t* count)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetBatchCount(LyxXmlSource_RemoteDevice, count); });
}
std::int64_t Lyx3DCamera::GetNode(const char* name, LyxNode* node)
{
    return NodeOf(m_impl, name, node, LyxXmlSource_RemoteDevice);
}
std::int64_t Lyx3DCamera::GetNodes(LyxNodeArray* nodes)
{
    return NodesOf(m_impl, nodes, LyxXmlSource_RemoteDevice);
}
std::int64_t Lyx3DCamera::GetRawImage(void** raw)
{
    return ForwardCode(m_impl, [&](LogicCamera& c) { return c.GetRawImage(raw, true); });
}
void Lyx3DCamera::ReleaseRawImage(void* raw)
{
    ForwardCode(m_impl, [&](LogicCamera& c) { return c.ReleaseRawImage(raw); });
}

} // namespace LYXSDK
