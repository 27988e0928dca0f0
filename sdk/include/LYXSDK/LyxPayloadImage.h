// CPayloadIMG: one payload image into 8-bit mono, 16-bit mono or 8-bit blue-green-red.
#pragma once

#include "LyxCamApi.h"
#include "camsdk_export.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CAMSDK_EXPORT CPayloadIMG {
public:
    // The source is only read: Bayer sources are reduced to 8 bits in a buffer of the converter's own.
    CPayloadIMG(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source, std::uint32_t targetType, void* target,
        std::uint64_t* targetSize);
    ~CPayloadIMG();
    CPayloadIMG(const CPayloadIMG&) = delete;
    CPayloadIMG& operator=(const CPayloadIMG&) = delete;

    // A null target asks for the size only.
    unsigned int ConvertImage();
    // 1 mono, 2 RGB, 3 Bayer, 4 YUV, 5 YCbCr, 0 anything else.
    static std::uint32_t GetPixelTypeGroup(std::uint32_t pixelType);
    unsigned int GetDstSize(std::uint64_t* size) const;

    static unsigned int Short2Byte(
        std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height, int shift);
    static unsigned int Byte2Short(
        std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height);
    static unsigned int Packed2Byte(
        std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height);
    static unsigned int Packed2Short(
        std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height, int shift);
    static unsigned int P2X(std::uint8_t* target, const std::uint8_t* source, std::uint64_t width, std::uint64_t height,
        int targetBits, int sourceBits);

private:
    using Converter = unsigned int (CPayloadIMG::*)();

    unsigned int Mono2Mono8();
    unsigned int Mono2Mono16();
    unsigned int BGR2BGR8();
    unsigned int Bayer2BGR8();
    unsigned int YUV2BGR8();
    unsigned int YCB2BGR8();
    unsigned int BGR2BGR16();
    unsigned int Bayer2BGR16();
    unsigned int YUV2BGR16();
    unsigned int YCB2BGR16();

    const _LYX_CAM_IMAGE_ATTRIBUTE_* m_attribute;
    const std::uint8_t* m_source;
    std::uint32_t m_targetType;
    std::uint8_t* m_target;
    std::uint64_t* m_targetSize;
    std::unordered_map<std::uint64_t, Converter> m_converters;
};
