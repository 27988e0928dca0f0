// The C API's exports: argument and handle checks, then the device object's operation or a free function.
#include "c_global.h"
#include "c_utils.h"
#include "discovery_records.h"
#include "export_guard.h"
#include "sdk_codes.h"

#include <cstring>

using LYXSDK::capi::CDevice;
using LYXSDK::capi::CUtils;
using LYXSDK::capi::global;

namespace {

using LYXSDK::capi::Guarded;

// Runs one operation on a registered device and returns its code. Call looks the handle up in the
// registry and counts the call there, then the operation gets a reference to the device. A handle
// that is null, unknown or already being deleted gives kInvalidParameter, and the operation does
// not run.
template <class Operation> unsigned int WithDevice(void* handle, Operation operation)
{
    return Guarded([&] {
        // Held for the whole call: a deletion from another thread waits for it.
        const LYXSDK::capi::CGlobal::Call call(global, handle);
        if (call.device() == nullptr) {
            // The cast keeps both returns at unsigned int: a lambda without a declared return type
            // must deduce the same type from each of them.
            return static_cast<unsigned int>(LYXSDK::kInvalidParameter);
        }
        return operation(*call.device());
    });
}

// The counterpart of WithDevice for exports that return bool and so cannot carry an error code. An
// unregistered handle and an exception both come out as false, so a false from LyxCam_IsDeviceOpen
// need not mean that a device exists and is closed.
template <class Query> bool AskDevice(void* handle, Query query)
{
    try {
        const LYXSDK::capi::CGlobal::Call call(global, handle);
        return call.device() != nullptr && query(*call.device());
    } catch (...) {
        return false;
    }
}

// Camera Link and CoaXPress cameras keep their features in the local device module.
unsigned int ImplicitXml(const CDevice& device)
{
    const std::uint32_t layer = device.GetDeviceInfo()->tlType;
    // LyxCamTL_CL_CAM_ONLY is not part of this test, so such a device gets the remote device's XML
    // like the remaining layers.
    return layer == LyxCamTL_CL || layer == LyxCamTL_CXP ? LyxCamDeviceXml_LocalDevice : LyxCamDeviceXml_RemoteDevice;
}

} // namespace

extern "C" {

// Generates two exports per feature operation. The Ex form passes on the caller's xmlType as a
// number; the plain form asks ImplicitXml, inside the guarded call because it reads the device's
// record. CDevice needs a method of the same name that takes the XML number first. params and args
// are parenthesised lists that LYXCAM_UNPACK opens up, and neither may be empty, since a comma
// precedes them.
#define LYXCAM_DEFINE_FEATURE_EXPORTS(name, params, args)                                                              \
    unsigned int LyxCam_##name##Ex(void* device, LyxCamDeviceXmlType xmlType, LYXCAM_UNPACK params)                    \
    {                                                                                                                  \
        const std::uint32_t raw = LYXSDK::capi::RawValue(xmlType);                                                     \
        return WithDevice(device, [&](CDevice& d) { return d.name(raw, LYXCAM_UNPACK args); });                        \
    }                                                                                                                  \
    unsigned int LyxCam_##name(void* device, LYXCAM_UNPACK params)                                                     \
    {                                                                                                                  \
        return WithDevice(device, [&](CDevice& d) { return d.name(ImplicitXml(d), LYXCAM_UNPACK args); });             \
    }
// An entry added to this list gets both exports without further code here; an entry named X
// becomes LyxCam_XEx and LyxCam_X.
LYXCAM_FEATURE_OPERATIONS(LYXCAM_DEFINE_FEATURE_EXPORTS)
#undef LYXCAM_DEFINE_FEATURE_EXPORTS

unsigned int LyxCam_GetSDKVersion(void)
{
    return 0x01060100;
}

unsigned int LyxCam_SetSDKLogPath(const char* path)
{
    return path == nullptr ? LYXSDK::kInvalidParameter : LYXSDK::kSuccess;
}

// Needs no device handle, so it bypasses the registry's call counting and uses the access layer
// directly. DiscoverDevices itself refuses a null list.
unsigned int LyxCam_DiscoveryDevices(_LYX_DEVICE_INFO_LIST_* list, unsigned int tlMask)
{
    return Guarded([&] { return LYXSDK::capi::DiscoverDevices(global.services().access, list, tlMask); });
}

unsigned int LyxCam_CreateDevice(void** device, const _LYX_DEVICE_INFO_* info)
{
    // The record must identify a camera: get_dev_info_sn returns the serial number, or the serial
    // port for LyxCamTL_CL_CAM_ONLY. It returns an empty text for a transport layer it has no case
    // for, so such a record is refused here too.
    if (device == nullptr || info == nullptr || CUtils::get_dev_info_sn(info).empty()) {
        return LYXSDK::kInvalidParameter;
    }
    // The caller's handle is written only after createDevice has returned, so an exception leaves
    // it unchanged.
    return Guarded([&] {
        *device = global.createDevice(info);
        return LYXSDK::kSuccess;
    });
}

// Must not go through WithDevice: its Call would put the handle on this thread's list of devices
// it is inside, and deleteDevice would then answer kCallConflict each time.
unsigned int LyxCam_DeleteDevice(void* device)
{
    if (device == nullptr) {
        return LYXSDK::kInvalidParameter;
    }
    return Guarded([&] { return global.deleteDevice(device); });
}

unsigned int LyxCam_OpenDevice(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.Open(); });
}

unsigned int LyxCam_CloseDevice(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.Close(); });
}

bool LyxCam_IsDeviceOpen(void* device)
{
    return AskDevice(device, [](CDevice& d) { return d.IsOpen(); });
}

unsigned int LyxCam_RegisterEventCallback(void* device, LyxCamEventCallback callback, void* user)
{
    // Capturing by reference is enough here and in the other exports, because WithDevice runs the
    // lambda before the export returns.
    return WithDevice(device, [&](CDevice& d) { return d.RegisterEventCallback(callback, user); });
}

unsigned int LyxCam_RegisterPayloadCallBack(void* device, LyxCamPayloadCallback callback, void* user, bool autoRelease)
{
    return WithDevice(device, [&](CDevice& d) { return d.RegisterPayloadCallBack(callback, user, autoRelease); });
}

unsigned int LyxCam_SetGrabStrategy(void* device, unsigned int strategy)
{
    return WithDevice(device, [&](CDevice& d) { return d.SetGrabStrategy(strategy); });
}

unsigned int LyxCam_GetGrabStrategy(void* device, unsigned int* strategy)
{
    return WithDevice(device, [&](CDevice& d) { return d.GetGrabStrategy(strategy); });
}

unsigned int LyxCam_SetGrabTimeout(void* device, unsigned int timeoutMs)
{
    return WithDevice(device, [&](CDevice& d) { return d.SetGrabTimeout(timeoutMs); });
}

unsigned int LyxCam_GetGrabTimeout(void* device, unsigned int* timeoutMs)
{
    return WithDevice(device, [&](CDevice& d) { return d.GetGrabTimeout(timeoutMs); });
}

unsigned int LyxCam_SetGrabBufferCount(void* device, unsigned int count)
{
    return WithDevice(device, [&](CDevice& d) { return d.SetGrabBufferCount(count); });
}

unsigned int LyxCam_GetGrabBufferCount(void* device, unsigned int* count)
{
    return WithDevice(device, [&](CDevice& d) { return d.GetGrabBufferCount(count); });
}

unsigned int LyxCam_StartGrabbing(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.StartGrabbing(); });
}

unsigned int LyxCam_StopGrabbing(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.StopGrabbing(); });
}

// The device counts as in use until Grab returns, so a deletion from another thread waits at least
// as long as a grab that is still waiting for a payload.
unsigned int LyxCam_Grab(void* device, void** payload)
{
    return WithDevice(device, [&](CDevice& d) { return d.Grab(payload); });
}

unsigned int LyxCam_FreePayload(void* device, void* payload)
{
    return WithDevice(device, [&](CDevice& d) { return d.FreePayload(payload); });
}

unsigned int LyxCam_ClearPayloadBuffer(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.ClearPayloadBuffer(); });
}

// Takes addresses as numbers in network byte order, the form the discovery records hold on a
// little-endian host: there the groups 1, 2, 3, 4 are 0x04030201. A zero ip is refused, while a
// zero mask or gateway passes and is sent as four zero groups.
unsigned int LyxCam_Gige_ModifyCamIp(const char* serial, uint32_t ip, uint32_t subnetMask, uint32_t gateway)
{
    if (serial == nullptr || ip == 0) {
        return LYXSDK::kInvalidParameter;
    }
    return Guarded([&] {
        // The temporary strings live until the end of this full expression, so the c_str pointers
        // stay valid throughout ModifyCamIp but must not be kept after it.
        return LYXSDK::capi::ModifyCamIp(global.services().access, serial, CUtils::ip_n_to_str(ip).c_str(),
            CUtils::ip_n_to_str(subnetMask).c_str(), CUtils::ip_n_to_str(gateway).c_str());
    });
}

// The texts go on as given. The inner ModifyCamIp refuses a null pointer among them, which is why
// no check stands here.
unsigned int LyxCam_Gige_ModifyCamIpEx(const char* serial, const char* ip, const char* subnetMask, const char* gateway)
{
    return Guarded(
        [&] { return LYXSDK::capi::ModifyCamIp(global.services().access, serial, ip, subnetMask, gateway); });
}

unsigned int LyxCam_CL_OpenCam(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.CL_OpenCam(); });
}

unsigned int LyxCam_CL_CloseCam(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.CL_CloseCam(); });
}

bool LyxCam_CL_IsCamOpen(void* device)
{
    return AskDevice(device, [](CDevice& d) { return d.CL_IsCamOpen(); });
}

unsigned int LyxCam_LP3D_SetGrabType(void* device, LyxCamLp3dGrabMode mode)
{
    const std::uint32_t raw = LYXSDK::capi::RawValue(mode);
    return WithDevice(device, [&](CDevice& d) { return d.LP3D_SetGrabType(raw); });
}

unsigned int LyxCam_StartRecord(void* device, _LYX_RECORD_INFO_ info)
{
    return WithDevice(device, [&](CDevice& d) { return d.StartRecord(info); });
}

unsigned int LyxCam_InputOneFrame(void* device, void* payload)
{
    return WithDevice(device, [&](CDevice& d) { return d.InputOneFrame(payload); });
}

unsigned int LyxCam_StopRecord(void* device)
{
    return WithDevice(device, [](CDevice& d) { return d.StopRecord(); });
}

} // extern "C"

// The caller names the XML explicitly; ImplicitXml has no part in this call.
unsigned int LyxCam_FileAccessReadEx(void* device, LyxCamDeviceXmlType xmlType, const char* path)
{
    const std::uint32_t raw = LYXSDK::capi::RawValue(xmlType);
    return WithDevice(device, [&](CDevice& d) { return d.FileAccessRead(raw, path); });
}
