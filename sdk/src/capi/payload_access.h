// Payload attributes, image address, chunk list and conversion through the pixel converter.
#pragma once

#include <LYXSDK/LyxCamApi.h>
#include <RODIDEZORI/interfaces.h>

namespace LYXSDK::capi {

unsigned int GetAttribute(RODIDEZORI::IImage* payload, _LYX_CAM_IMAGE_ATTRIBUTE_* attribute);
unsigned int GetImage(RODIDEZORI::IImage* payload, void** image);
unsigned int GetChunkList(RODIDEZORI::IImage* payload, _LYX_CAM_CHUNK_LIST_* chunks);
// mode < 0 converts as LyxCam_Img_Convert, 0..2 as LyxCam_Img_ConvertEx with that demosaic.
unsigned int ConvertImage(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source, std::uint32_t target,
    void* buffer, std::uint64_t* size, bool highBits, int mode);
bool IsMonoSource(std::uint64_t pixelType);

} // namespace LYXSDK::capi
