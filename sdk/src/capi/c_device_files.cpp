// CDevice feature files, video recording, Camera Link serial link and line-profile settings.
#include "c_device.h"
#include "c_utils.h"
#include "payload_access.h"
#include "sdk_codes.h"

#include <cstring>
#include <limits>
#include <pixelconvert/LyxPixelConvert.h>
#include <vector>

namespace LYXSDK::capi {
namespace {

// The recorder's refusal of a frame has a code without a message.
constexpr unsigned int kRecorderRefusedFrame = 100100058;

bool IsCameraLink(const _LYX_DEVICE_INFO_& info)
{
    return info.tlType == LyxCamTL_CL || info.tlType == LyxCamTL_CL_CAM_ONLY;
}

// One row per grab type: the mode number a caller passes and the state of the four device switches
// that LP3D_SetGrabType writes for it.
struct GrabTypeSwitches {
    unsigned int mode;
    bool extraction, image, calibration, batch;
};

constexpr GrabTypeSwitches kGrabTypes[] = {
    { 1, true, true, false, false },
    { 2, true, false, true, false },
    { 3, true, false, true, true },
};

// Whether the payload holds the whole image its frame claims from its offset on: the converter reads that many
// bytes whatever the camera sent. A pixel format's second byte is its bits per pixel.
bool HoldsImage(RODIDEZORI::IImage& image, std::uint64_t pixelType, std::uint64_t width, std::uint64_t height)
{
    // The second byte from the top holds the bits: 0x01080001 gives 8 and 0x02180014 gives 0x18,
    // which is 24.
    const std::uint64_t bits = (pixelType >> 16) & 0xFF;
    // The bit count is at most 0xFF, so dividing the 64-bit maximum by that and by the width
    // shows, before anything is multiplied, whether the product below would wrap to a small
    // number. The zero test comes first to avoid a division by zero.
    if (width != 0 && height > std::numeric_limits<std::uint64_t>::max() / 0xFF / width) {
        return false;
    }
    // Rounds up to whole bytes: 3 pixels of 12 bits are 36 bits and need 5 bytes, not 4.
    const std::uint64_t needed = (width * height * bits + 7) / 8;
    const std::uint64_t size = image.GetPayloadSize();
    const std::uint64_t offset = image.GetImageOffset();
    // The offset is compared first because size - offset is unsigned and would wrap to a huge
    // number if the offset were larger.
    return offset <= size && needed <= size - offset;
}

} // namespace

// Only with a camera: register descriptions exist only through one.
unsigned int CDevice::FeatureSave(unsigned int xmlType, const char* path)
{
    if (path == nullptr) {
        return kInvalidParameter;
    }
    const auto maps = UseNodeMaps();
    RODIDEZORI::IXml* xml = GetXML(xmlType);
    if (xml == nullptr) {
        return kXmlTypeError;
    }
    try {
        GenApi::INodeMap* map = xml->GetNodeMap();
        if (map == nullptr) {
            return kNodeMapFailed;
        }
        GenApi::NodeList_t nodes;
        map->GetNodes(nodes);
        if (nodes.empty()) {
            return kNodeMapFailed;
        }
        // Many real descriptions list a plain feature first: the whole tree hangs below Root.
        GenApi::INode* root = map->GetNode("Root");
        // Export starts from Root, or from the first listed node if the description has none. Any
        // result other than 0 becomes kConfigFileError.
        return m_services.files.Export(root != nullptr ? root : nodes.front(), path) == 0 ? kSuccess : kConfigFileError;
    } catch (...) {
        return kCameraException;
    }
}

// Applies a saved feature file to the selected node map. UseNodeMaps is held here while
// SetIntValue takes it again through Access, so the guard must allow nested use on one thread.
unsigned int CDevice::FeatureLoad(unsigned int xmlType, const char* path)
{
    if (path == nullptr) {
        return kInvalidParameter;
    }
    const auto maps = UseNodeMaps();
    RODIDEZORI::IXml* xml = GetXML(xmlType);
    if (xml == nullptr) {
        return kXmlTypeError;
    }
    try {
        GenApi::INodeMap* map = xml->GetNodeMap();
        // The file is tested before the offsets are touched, so an unreadable path leaves the
        // device settings unchanged.
        if (map == nullptr || !m_services.files.Readable(path)) {
            return kNodeMapFailed;
        }
        // On cameras whose largest width and height shrink as the offsets grow, an old offset
        // could make the import refuse a valid size. The results are ignored, so a description
        // without these features can still be imported.
        SetIntValue(xmlType, "OffsetX", 0);
        SetIntValue(xmlType, "OffsetY", 0);
        return m_services.files.Import(map, path) == 0 ? kSuccess : kSetValueFailed;
    } catch (...) {
        return kCameraException;
    }
}

// Reading files from a device is not available: say so rather than report a read that never happened.
unsigned int CDevice::FileAccessRead(unsigned int, const char* path)
{
    return path == nullptr ? kInvalidParameter : kNotSupported;
}

unsigned int CDevice::StartRecord(_LYX_RECORD_INFO_ info)
{
    // Writing the rate test as a negated comparison also rejects NaN, which compares false with
    // everything.
    if (info.enabled == 0 || !(info.frameRate > 0.0f) || info.width == 0 || info.height == 0 || info.pixelType == 0
        || info.quality == 0) {
        return kInvalidParameter;
    }
    std::lock_guard<std::mutex> lock(m_recordLock);
    // A recorder left from an earlier start is used again; StopRecord is what releases it.
    if (m_recorder == nullptr) {
        m_recorder = m_services.bridge.Create();
        if (m_recorder == nullptr) {
            return kResourceExhausted;
        }
    }
    const bool color = !IsMonoSource(info.pixelType);
    // The fraction is cut off, so 29.97 is recorded as 29 frames per second.
    const auto fps = static_cast<std::uint32_t>(info.frameRate);
    if (!m_recorder->StartRecording(info.path, info.width, info.height, fps, info.quality, color)) {
        return kImageFileFailed;
    }
    // Stored only after a successful start, because InputOneFrame compares each frame with these
    // three values.
    m_recordColor = color;
    m_recordWidth = info.width;
    m_recordHeight = info.height;
    return kSuccess;
}

// Converts one image to the recorder's layout and writes it. The payload must point to an
// RODIDEZORI::IImage, as the cast from void* cannot check that. The record lock is held
// throughout, so StopRecord cannot release the recorder in the middle of a frame.
unsigned int CDevice::InputOneFrame(void* payload)
{
    if (payload == nullptr) {
        return kInvalidParameter;
    }
    std::lock_guard<std::mutex> lock(m_recordLock);
    if (m_recorder == nullptr) {
        return kInvalidHandle;
    }
    try {
        auto* image = static_cast<RODIDEZORI::IImage*>(payload);
        const std::uint64_t pixelType = image->GetPixelFormat();
        const std::size_t width = image->GetImageWidth();
        const std::size_t height = image->GetImageHeight();
        // The recorder writes frames of the size and kind it was started with.
        if (width != m_recordWidth || height != m_recordHeight || IsMonoSource(pixelType) == m_recordColor) {
            return kImageFormatWrong;
        }
        const auto* source = static_cast<const std::uint8_t*>(image->GetPayloadBuf());
        if (source == nullptr || !HoldsImage(*image, pixelType, width, height)) {
            return kImageDataInvalid;
        }
        source += image->GetImageOffset();
        // The target format and the buffer size belong together: 24 bits per pixel need 3 bytes
        // and 8 bits need 1, so a 640 by 480 frame takes 921600 or 307200 bytes. Changing one
        // without the other would make the converter write past the buffer or leave part of it
        // unused.
        const std::uint64_t target = m_recordColor ? 0x02180014 : 0x01080001;
        std::vector<std::uint8_t> frame(width * height * (m_recordColor ? 3 : 1));
        if (!LyxCam_Img_Convert(pixelType, source, width, height, target, frame.data(), true)) {
            return kImageConvertFailed;
        }
        return m_recorder->WriteFrame(frame.data()) ? 0u : kRecorderRefusedFrame;
    } catch (...) {
        return kCameraException;
    }
}

unsigned int CDevice::StopRecord()
{
    std::lock_guard<std::mutex> lock(m_recordLock);
    if (m_recorder == nullptr) {
        return kInvalidHandle;
    }
    // A file that could not be finished is a failed recording; the recorder is done with either way.
    const bool finished = m_recorder->StopRecording();
    // Released and cleared even if finishing failed, so later frames get kInvalidHandle and the
    // next StartRecord creates a new recorder.
    m_services.bridge.Release(m_recorder);
    m_recorder = nullptr;
    return finished ? kSuccess : kImageFileFailed;
}

// Opens the serial link of a Camera Link device, which must have serialLinkFlag set to 1. The
// camera object is created on demand, so this does not depend on an earlier open.
unsigned int CDevice::CL_OpenCam()
{
    if (!IsCameraLink(m_info) || m_info.info.clInfo.serialLinkFlag != 1) {
        return kNotSupported;
    }
    TryCreateCamera();
    if (Camera() == nullptr) {
        return kCameraNotFound;
    }
    if (Camera()->IsCLCamOnline()) {
        return kAlreadyOpen;
    }
    std::string protocol, port;
    // The fields may fill their arrays without a terminator. The length is therefore bounded by
    // the array size, and the string supplies the terminator that c_str needs.
    protocol.assign(
        m_info.info.clInfo.clProtocol, strnlen(m_info.info.clInfo.clProtocol, sizeof m_info.info.clInfo.clProtocol));
    port.assign(m_info.info.clInfo.clSerialPort,
        strnlen(m_info.info.clInfo.clSerialPort, sizeof m_info.info.clInfo.clSerialPort));
    return Camera()->SetCLParam(protocol.c_str(), port.c_str()) == 0 ? kSuccess : kOpenFailed;
}

unsigned int CDevice::CL_CloseCam()
{
    if (!IsCameraLink(m_info)) {
        return kNotSupported;
    }
    if (Camera() == nullptr) {
        return kCameraNotFound;
    }
    if (!CL_IsCamOpen()) {
        return kNotOpen;
    }
    // Null for both parameters closes the link. Only -1 is reported as kNotOpen; other results
    // count as closed.
    return Camera()->SetCLParam(nullptr, nullptr) == -1 ? kNotOpen : kSuccess;
}

bool CDevice::CL_IsCamOpen()
{
    return IsCameraLink(m_info) && Camera() != nullptr && Camera()->IsCLCamOnline();
}

// Selects which data a line-profile device delivers. It is refused while grabbing, since
// GetPayloadMode derives its answer from the type stored here and would change in the middle of a
// stream.
unsigned int CDevice::LP3D_SetGrabType(unsigned int mode)
{
    if (m_info.devType != LyxCamDev_3DLP) {
        return kNotSupported;
    }
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (IsGrabbing()) {
        return kAlreadyGrabbing;
    }
    for (const GrabTypeSwitches& switches : kGrabTypes) {
        if (switches.mode == mode) {
            // Stored before the switches are written, and the results of those writes do not
            // affect the return value: kSuccess says that the mode is in the table.
            m_lp3dGrabType = mode;
            SetBoolValue(LyxCamDeviceXml_RemoteDevice, "EnableExtraction", switches.extraction);
            SetBoolValue(LyxCamDeviceXml_RemoteDevice, "EnableImage", switches.image);
            SetBoolValue(LyxCamDeviceXml_RemoteDevice, "EnableCalibration", switches.calibration);
            SetBoolValue(LyxCamDeviceXml_RemoteDevice, "BatchEnable", switches.batch);
            return kSuccess;
        }
    }
    return kInvalidParameter;
}

// Copies the scaler and the depth data type from the device into members. A value that cannot be
// read or used leaves the member as it was.
void CDevice::RefreshLineProfileSettings()
{
    _LYX_NODE_VAL_INT_ scaler;
    // Payload parsing divides by the scaler; a camera that sends 0 or less keeps the last usable one.
    if (GetIntValue(LyxCamDeviceXml_RemoteDevice, "Scaler", &scaler) == kSuccess && scaler.curValue > 0) {
        m_scaler = scaler.curValue;
    }
    _LYX_NODE_VAL_ENUM_ depth;
    if (GetEnumValue(LyxCamDeviceXml_RemoteDevice, "DepthDataType", &depth) == kSuccess) {
        for (std::uint32_t i = 0; i < depth.entryCount; ++i) {
            // The feature reports a number, so its name is looked up among the entries: a current
            // value of 5 with an entry 5 named Uint32_t sets the type to 2. Other names change
            // nothing.
            if (depth.entries[i].entryValue == depth.curValue) {
                const std::string entry = depth.entries[i].entryName;
                if (entry == "Uint16_t") {
                    m_depthDataType = 1;
                } else if (entry == "Uint32_t") {
                    m_depthDataType = 2;
                }
                break;
            }
        }
    }
}

// Maps the device type to a payload mode number. For a 3DLP device, grab type 2 gives 12, 3 gives
// 13 and anything else 11, so the result follows the last LP3D_SetGrabType.
std::uint8_t CDevice::GetPayloadMode() const
{
    switch (m_info.devType) {
    case LyxCamDev_3DLP:
        return m_lp3dGrabType == 2 ? 12 : m_lp3dGrabType == 3 ? 13 : 11;
    case LyxCamDev_SL3D:
        return 31;
    default:
        return 1;
    }
}

} // namespace LYXSDK::capi
