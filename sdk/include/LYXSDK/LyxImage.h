// Image, colour and range-image handles of the SDK's C++ API: reference-counted views of SDK records.
#pragma once

#include "camsdk_export.h"

#include <cstdint>

namespace LYXSDK {

class Img;
class ColorArray;
class RangeImage;

// Element codes of images and range images.
enum LyxImageType : std::int32_t {
    LyxImageType_8U = 0,
    LyxImageType_8S = 1,
    LyxImageType_16U = 2,
    LyxImageType_16S = 3,
    LyxImageType_32S = 4,
    LyxImageType_32F = 5,
    LyxImageType_64F = 6,
};

// One colour, red first; colour arrays store blue, green, red, alpha.
class CAMSDK_EXPORT LyxColor {
public:
    LyxColor() = default;
    LyxColor(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a)
        : red(r)
        , green(g)
        , blue(b)
        , alpha(a)
    {
    }

    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t alpha = 255;
};

// A 2D image; copies share the pixels, DeepCopy makes independent ones.
class CAMSDK_EXPORT LyxImage {
public:
    LyxImage() = default;
    LyxImage(const LyxImage& other);
    LyxImage(const void* data, std::int32_t step, std::int32_t height, std::int32_t width, std::int32_t channels,
        LyxImageType type);
    LyxImage& operator=(const LyxImage& other);
    ~LyxImage();

    std::int32_t Width() const;
    std::int32_t Height() const;
    std::int32_t Step() const;
    LyxImageType BitDepth() const;
    std::int32_t Channels() const;
    void* ImageData() const;

    LyxImage DeepCopy() const;
    LyxImage ShallowCopy() const;
    // False, keeping the image as it was, for sizes that are not positive or a row (width x channels elements)
    // longer than the step in bytes; the constructor makes an empty image of them.
    bool CreateImage(const void* data, std::int32_t step, std::int32_t height, std::int32_t width,
        std::int32_t channels, LyxImageType type);
    bool SaveImage(const char* path, std::int32_t format);
    bool SaveImage(const wchar_t* path, std::int32_t format);

    // Takes over one reference of a record the SDK made.
    static LyxImage Adopt(Img* record);

private:
    Img* m_img = nullptr;
};

// A grid of colours of 1, 3 or 4 bytes each; copies share the colours.
class CAMSDK_EXPORT LyxColorArray {
public:
    LyxColorArray() = default;
    LyxColorArray(const LyxColorArray& other);
    LyxColorArray(const void* data, std::int32_t size, std::int32_t channel);
    LyxColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel);
    LyxColorArray& operator=(const LyxColorArray& other);
    ~LyxColorArray();

    void SetSize(std::int32_t width, std::int32_t height, std::int32_t channel);
    void Append(const LyxColorArray& other);
    void Create(std::int32_t width, std::int32_t channel);
    bool CreateColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel);
    bool SetValue(const void* data, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow);
    void SetColor(std::int32_t value);
    std::int32_t Width() const;
    std::int32_t Height() const;
    std::int32_t Length() const;
    std::int32_t Channel() const;
    void* Data() const;
    void Replace(std::int32_t index, const LyxColor& color);
    void Select(std::int32_t index, LyxColor* color) const;
    void Clear();
    LyxColor operator[](std::int32_t index) const;
    LyxColorArray DeepCopy() const;

private:
    ColorArray* Record();
    ColorArray* m_array = nullptr;
};

// A height map with optional per-point colours, from a 3D batch grab.
class CAMSDK_EXPORT LyxRangeImage {
public:
    LyxRangeImage() = default;
    LyxRangeImage(const LyxRangeImage& other);
    LyxRangeImage(const void* data, std::int32_t width, std::int32_t height, std::int32_t step, LyxImageType type,
        double minValue, double maxValue, double resolutionZ, double offsetZ, double resolutionX, double offsetX,
        double resolutionY, double offsetY);
    LyxRangeImage& operator=(const LyxRangeImage& other);
    ~LyxRangeImage();

    LyxRangeImage DeepCopy() const;
    bool CreateRangeImage(const void* data, std::int32_t width, std::int32_t height, std::int32_t step,
        LyxImageType type, double minValue, double maxValue, double resolutionZ, double offsetZ, double resolutionX,
        double offsetX, double resolutionY, double offsetY);
    void SetSize(std::int32_t width, std::int32_t height, LyxImageType type);
    void SetInfo(
        double resolutionZ, double offsetZ, double resolutionX, double offsetX, double resolutionY, double offsetY);
    bool SetValue(const void* data, LyxImageType type, double minValue, double maxValue, std::int32_t firstRow,
        std::int32_t lastRow);
    void SetColorSize(std::int32_t width, std::int32_t height, std::int32_t channel);
    bool SetColorValue(
        const void* data, std::int32_t unused, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow);
    void Clear();

    void* Data() const;
    void* ColorData() const;
    LyxImageType DataType() const;
    std::int32_t Width() const;
    std::int32_t Height() const;
    double MinValue() const;
    double MaxValue() const;
    double ResolutionX() const;
    double OffsetX() const;
    double ResolutionY() const;
    double OffsetY() const;
    double ResolutionZ() const;
    double OffsetZ() const;
    bool IsValidColor() const;
    double GetValue(std::int32_t row, std::int32_t column) const;
    LyxColor GetColor(std::int32_t row, std::int32_t column) const;
    LyxImage DeepCopyValues() const;
    LyxColorArray DeepCopyColors() const;
    bool Save(const char* path, std::int32_t format);
    bool Save(const wchar_t* path, std::int32_t format);

    // Takes over one reference of a record the SDK made.
    static LyxRangeImage Adopt(RangeImage* record);

private:
    RangeImage* Record();
    RangeImage* m_range = nullptr;
};

} // namespace LYXSDK
