// Discovery records: each camera description laid into its transport layer's view of the record.
#include "discovery_records.h"

#include "c_utils.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxErrorCode.h>
#include <cstring>
#include <string_view>

namespace LYXSDK::capi {
namespace {

// Extra description items beyond the GigE addresses, numbered as the access layer numbers them.
enum ExtraItem : int {
    kGuid = 8,
    kExInfo10 = 10,
    kExInfo11 = 11,
    kExInfo21 = 21,
    kSerialLinkFlag = 22,
    // First of five consecutive ids, 23 to 27, that FillCameraLink reaches by adding an index.
    kExInfo23 = 23,
    kProtocol = 28,
    kSerialPort = 29,
    kExInfo30 = 30,
};

// Takes a plain int so that both the ids above and the EX_INFOID names can be passed. The helpers
// that receive the result here accept a null pointer.
const char* Item(RODIDEZORI::ICameraInfo& camera, int id)
{
    return camera.GetExInfo(static_cast<RODIDEZORI::EX_INFOID>(id));
}

// The field's size is deduced from the array, so it cannot disagree with the real capacity. A
// longer text is cut to N - 1 characters.
template <std::size_t N> void Text(char (&field)[N], const char* text)
{
    CUtils::str_cpy(field, N, text);
}

// A serial number that fills its field exactly is kept whole, without the zero: opening by the record
// needs every character, and the record's readers take the field as bounded by its size.
template <std::size_t N> void SerialText(char (&field)[N], const char* text)
{
    // The limit N + 1 tells an exact fit from a longer text; with N both would return N. For a
    // field of 4, "abcd" is kept whole, while "abcde" measures 5 and is cut by Text to "abc" and
    // the zero.
    if (text != nullptr && strnlen(text, N + 1) == N) {
        std::memcpy(field, text, N);
        return;
    }
    Text(field, text);
}

void FillGige(RODIDEZORI::ICameraInfo& camera, _LYX_GIGE_DEVICE_INFO_& view)
{
    CUtils::set_cam_status(&view.status, camera.GetAccessStatus());
    Text(view.displayName, camera.GetDisplayName());
    Text(view.manufacturer, camera.GetManufacture());
    Text(view.model, camera.GetModel());
    Text(view.version, camera.GetVersion());
    Text(view.userDefinedName, camera.GetUserDefineName());
    SerialText(view.serialNumber, camera.GetSN());
    // A missing or malformed MAC text leaves these bytes as they were, which is zero because
    // FillDeviceRecord clears the view first.
    CUtils::mac_addr_sto2(view.mac, Item(camera, RODIDEZORI::EX_INFO_MAC));
    // The addresses are stored with the first group in the lowest byte; a missing or malformed
    // text becomes 0.
    view.ip = CUtils::ip_stoi(Item(camera, RODIDEZORI::EX_INFO_IP));
    view.subnetMask = CUtils::ip_stoi(Item(camera, RODIDEZORI::EX_INFO_SUBNET_MASK));
    view.gateway = CUtils::ip_stoi(Item(camera, RODIDEZORI::EX_INFO_GATEWAY));
    view.adapterIp = CUtils::ip_stoi(Item(camera, RODIDEZORI::EX_INFO_ADAPTER_IP));
    view.adapterMask = CUtils::ip_stoi(Item(camera, RODIDEZORI::EX_INFO_ADAPTER_MASK));
    Text(view.adapterName, Item(camera, RODIDEZORI::EX_INFO_ADAPTER_NAME));
}

// The six texts that the USB3 and Camera Link views share.
template <class View> void FillNames(RODIDEZORI::ICameraInfo& camera, View& view)
{
    Text(view.displayName, camera.GetDisplayName());
    Text(view.manufacturer, camera.GetManufacture());
    Text(view.model, camera.GetModel());
    Text(view.version, camera.GetVersion());
    Text(view.userDefinedName, camera.GetUserDefineName());
    SerialText(view.serialNumber, camera.GetSN());
}

void FillUsb3(RODIDEZORI::ICameraInfo& camera, _LYX_USB3_DEVICE_INFO_& view)
{
    CUtils::set_cam_status(&view.status, camera.GetAccessStatus());
    FillNames(camera, view);
    Text(view.guid, Item(camera, kGuid));
    Text(view.exInfo11, Item(camera, kExInfo11));
    Text(view.exInfo10, Item(camera, kExInfo10));
}

void FillCameraLink(RODIDEZORI::ICameraInfo& camera, _LYX_CL_DEVICE_INFO_& view)
{
    // The number 0, unlike the GigE and USB3 views, where set_cam_status stores one of the
    // characters '0' to '3'.
    view.status = 0;
    FillNames(camera, view);
    // Only the low byte is kept, so 300 would become 44; a text that is not a plain number gives
    // 0.
    view.exInfo21 = static_cast<unsigned char>(CUtils::strtoint(Item(camera, kExInfo21)));
    view.serialLinkFlag = static_cast<unsigned char>(CUtils::strtoint(Item(camera, kSerialLinkFlag)));
    view.exInfo30 = static_cast<std::uint32_t>(CUtils::strtoint(Item(camera, kExInfo30)));
    // Pointers to whole arrays keep the size 64 in the type, so Text can still deduce it. The five
    // fields must keep that size for this to compile, and their order here must follow the ids.
    char(*const extras[])[64] = { &view.exInfo23, &view.exInfo24, &view.exInfo25, &view.exInfo26, &view.exInfo27 };
    for (int i = 0; i < 5; ++i) {
        Text(*extras[i], Item(camera, kExInfo23 + i));
    }
    // get_dev_info_sn reads this field back to identify a LyxCamTL_CL_CAM_ONLY device, so
    // LyxCam_CreateDevice refuses such a record when it is empty.
    Text(view.clSerialPort, Item(camera, kSerialPort));
    Text(view.clProtocol, Item(camera, kProtocol));
}

} // namespace

// Only the start of the model name counts, in exact case, so variants with a longer name keep
// their kind. A name matching no prefix, or a missing one, counts as 2D.
std::uint32_t DeviceKindOf(const char* model)
{
    static constexpr std::string_view kLineProfile[] = { "KX-A1", "KX-E1", "KX-F1" };
    static constexpr std::string_view kStructuredLight[] = { "KX-B1", "KX-C1", "KX-D1" };
    // A string_view must not be built from a null pointer, so an empty text stands in.
    const std::string_view name = model != nullptr ? model : "";
    for (std::string_view prefix : kLineProfile) {
        if (name.starts_with(prefix)) {
            return LyxCamDev_3DLP;
        }
    }
    for (std::string_view prefix : kStructuredLight) {
        if (name.starts_with(prefix)) {
            return LyxCamDev_SL3D;
        }
    }
    return LyxCamDev_2D;
}

void FillDeviceRecord(RODIDEZORI::ICameraInfo& camera, _LYX_DEVICE_INFO_& record)
{
    record.tlType = static_cast<std::uint32_t>(camera.GetTLType());
    record.devType = DeviceKindOf(camera.GetModel());
    // Must come before the fill. The caller may reuse a list, and the fillers skip bytes they have
    // no value for, so remains of an earlier camera would otherwise show through.
    std::memset(&record.info, 0, sizeof record.info);
    switch (record.tlType) {
    case LyxCamTL_GigE:
        FillGige(camera, record.info.gigeInfo);
        break;
    case LyxCamTL_Usb3:
        FillUsb3(camera, record.info.usb3Info);
        break;
    case LyxCamTL_CL:
    case LyxCamTL_CL_CAM_ONLY:
        FillCameraLink(camera, record.info.clInfo);
        break;
    // A camera on another layer is still listed, with its tlType and devType set and the rest of
    // its info zero.
    default:
        break;
    }
}

unsigned int DiscoverDevices(DeviceAccess& access, _LYX_DEVICE_INFO_LIST_* list, unsigned int mask)
{
    if (list == nullptr) {
        return kInvalidParameter;
    }
    // A mask of 0 asks for the layers of all 32 bits.
    const std::uint64_t layers = mask == 0 ? 0xFFFFFFFFu : mask;
    std::list<RODIDEZORI::ICameraInfo*> found = access.DiscoveryByTLType(layers);
    // Reset only after the search, so an exception from DiscoveryByTLType leaves the caller's list
    // as it was.
    list->count = 0;
    for (RODIDEZORI::ICameraInfo* camera : found) {
        // Cameras beyond LYX_MAX_DEVICE_COUNT are left out, and the call still reports success.
        if (list->count < LYX_MAX_DEVICE_COUNT && camera != nullptr) {
            FillDeviceRecord(*camera, list->devices[list->count]);
            ++list->count;
        }
    }
    // A separate pass, so cameras that did not fit in the list are released too. The records hold
    // copies of the texts and do not depend on these objects.
    for (RODIDEZORI::ICameraInfo* camera : found) {
        if (camera != nullptr) {
            camera->Release();
        }
    }
    return kSuccess;
}

unsigned int ModifyCamIp(
    DeviceAccess& access, const char* serial, const char* ip, const char* mask, const char* gateway)
{
    // The IP library takes every text; a missing one is the caller's error, not an empty address.
    if (serial == nullptr || ip == nullptr || mask == nullptr || gateway == nullptr) {
        return kInvalidParameter;
    }
    const long result = access.SetCameraIP(serial, ip, mask, gateway, true);
    // Callers get the mapped code, not SetCameraIP's own result.
    return ErrorCodeValue::SetCameraIPFailedCodeToNormal(static_cast<int>(result));
}

} // namespace LYXSDK::capi
