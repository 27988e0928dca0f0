// The C API's payload exports: the payload alone, no device handle.
#include "c_global.h"
#include "export_guard.h"
#include "payload_access.h"
#include "payload_lp3d.h"
#include "payload_sl3d.h"
#include "sdk_codes.h"

namespace {

using LYXSDK::capi::Guarded;

using LYXSDK::capi::global;

// Gives C callers the payload operations as plain functions on an opaque pointer, which must have
// started as an RODIDEZORI::IImage pointer because the cast back is unchecked. The work runs
// inside Guarded, so an exception comes back as kCameraException. Attribute, image, chunk and
// conversion calls go to the functions of payload_access, while the LP3D and SL3D calls build a
// temporary decoder for each call.
RODIDEZORI::IImage* ImageOf(void* payload)
{
    return static_cast<RODIDEZORI::IImage*>(payload);
}

} // namespace

extern "C" {

unsigned int LyxCam_Payload_GetAttribute(void* payload, _LYX_CAM_IMAGE_ATTRIBUTE_* attribute)
{
    return Guarded([&] { return LYXSDK::capi::GetAttribute(ImageOf(payload), attribute); });
}

unsigned int LyxCam_Payload_GetImage(void* payload, void** image)
{
    return Guarded([&] { return LYXSDK::capi::GetImage(ImageOf(payload), image); });
}

unsigned int LyxCam_Payload_GetChunkList(void* payload, _LYX_CAM_CHUNK_LIST_* chunks)
{
    return Guarded([&] { return LYXSDK::capi::GetChunkList(ImageOf(payload), chunks); });
}

// The mode of -1 selects the converter's plain form, which takes no demosaic choice.
unsigned int LyxCam_Payload_ConvertImage(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source,
    LyxCamPixelType target, void* targetBuffer, uint64_t* targetSize, bool highBits)
{
    const std::uint32_t raw = LYXSDK::capi::RawValue(target);
    return Guarded(
        [&] { return LYXSDK::capi::ConvertImage(attribute, source, raw, targetBuffer, targetSize, highBits, -1); });
}

unsigned int LyxCam_Payload_ConvertImageEx(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source,
    LyxCamPixelType target, void* targetBuffer, uint64_t* targetSize, bool highBits, int mode)
{
    const std::uint32_t raw = LYXSDK::capi::RawValue(target);
    // Negative modes must stop here, since ConvertImage would take them as a request for the plain
    // conversion.
    if (mode < 0 || mode > 2) {
        return LYXSDK::kInvalidParameter;
    }
    return Guarded(
        [&] { return LYXSDK::capi::ConvertImage(attribute, source, raw, targetBuffer, targetSize, highBits, mode); });
}

unsigned int LyxCam_Payload_SaveImage(
    const char* path, LyxCamPixelType pixelType, const void* data, uint64_t width, uint64_t height)
{
    const std::uint32_t raw = LYXSDK::capi::RawValue(pixelType);
    if (path == nullptr || data == nullptr || width == 0 || height == 0) {
        return LYXSDK::kInvalidParameter;
    }
    return Guarded([&] {
        // Height goes before width here, the reverse of the export's own parameter order.
        return global.services().bridge.SaveImage(
            path, static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width), raw, data);
    });
}

// The decoder is built inside the lambda so that an exception from its constructor, which already
// reads the chunks, is caught as well.
unsigned int LyxCam_Payload_LP3D_GetMeta(void* payload, _LYX_CAM_LP3D_META_* meta)
{
    return Guarded([&] { return LYXSDK::capi::CPayloadLP3D(ImageOf(payload)).GetMeta(meta); });
}

// The image address does not depend on the payload's layout, so the general export serves here
// too.
unsigned int LyxCam_Payload_LP3D_GetImage(void* payload, void** image)
{
    return LyxCam_Payload_GetImage(payload, image);
}

unsigned int LyxCam_Payload_LP3D_GetPointCounts(void* payload, uint32_t* count)
{
    return Guarded([&] { return LYXSDK::capi::CPayloadLP3D(ImageOf(payload)).GetPointCounts(count); });
}

// The type is passed on as a raw integer; GetContour answers kInvalidParameter for a value it does
// not list.
unsigned int LyxCam_Payload_LP3D_GetContour(void* payload, LyxCamPayloadDataType type, void* values, const void* fill)
{
    const std::uint32_t raw = LYXSDK::capi::RawValue(type);
    return Guarded([&] { return LYXSDK::capi::CPayloadLP3D(ImageOf(payload)).GetContour(raw, values, fill); });
}

unsigned int LyxCam_Payload_LP3D_GetGray(void* payload, uint8_t* gray)
{
    return Guarded([&] { return LYXSDK::capi::CPayloadLP3D(ImageOf(payload)).GetGray(gray); });
}

// As with LP3D, construction and decoding both happen under the guard.
unsigned int LyxCam_Payload_SL3D_GetMeta(void* payload, _LYX_CAM_SL3D_META_* meta)
{
    return Guarded([&] { return LYXSDK::capi::CPayloadSL3D(ImageOf(payload)).GetMeta(meta); });
}

unsigned int LyxCam_Payload_SL3D_GetData(void* payload, LyxCamPayloadSL3DTargetDataType type, _LYX_CAM_SL3D_DATA_* data)
{
    return Guarded([&] { return LYXSDK::capi::CPayloadSL3D(ImageOf(payload)).GetData(type, data); });
}

} // extern "C"
