// Reference-counted records behind the image handles: pixel images, colour arrays and range images.
#pragma once

#include "byte_buffer.h"

#include <LYXSDK/LyxImage.h>
#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace LYXSDK {

// Intrusive reference count; a record starts with one reference and deletes itself at zero.
class CRef {
public:
    CRef() = default;
    virtual ~CRef() = default;
    CRef(const CRef&) = delete;
    CRef& operator=(const CRef&) = delete;

    std::int64_t Ref() { return m_count.fetch_add(1); }
    void UnRef()
    {
        if (m_count.fetch_sub(1) == 1) {
            delete this;
        }
    }

private:
    std::atomic<std::int64_t> m_count { 1 };
};

// Bytes per element of an image or range-image type; 0 for a code outside 0..6.
int BytesPerElement(std::int32_t type);
bool IsImageType(std::int32_t type);

// Writes 0D F0 AD BA repeatedly over the whole buffer.
void InitMatData(std::uint8_t* bytes, std::size_t size);
inline void InitMatData(std::string& bytes)
{
    InitMatData(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
}

// Pixels that never change after construction; step x height bytes.
class Img final : public CRef {
public:
    Img() = default;
    Img(const void* data, std::int32_t step, std::int32_t height, std::int32_t width, std::int32_t channels,
        LyxImageType type);
    // The frame's pixels as 8 bits per channel. The image takes the frame over and holds it, with its buffer,
    // until it is released, while `held` (the frames its camera's images hold) stays below `limit`; past that,
    // or without a counter, the pixels are copied and the frame is released at once.
    Img(RODIDEZORI::IImage* frame, std::shared_ptr<std::atomic<int>> held, int limit);
    ~Img() override;
    // Takes over pixels the SDK already holds, without a copy; the buffer holds step x height bytes.
    Img(ByteBuffer pixels, std::int32_t step, std::int32_t height, std::int32_t width, std::int32_t channels,
        LyxImageType type);

    Img* Clone() const;
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t Step() const { return m_step; }
    std::int32_t Channels() const { return m_channels; }
    LyxImageType BitDepth() const { return m_type; }
    void* ImageData() const { return m_frame != nullptr ? m_framePixels : m_pixels.data(); }
    bool SaveImage(const char*, std::int32_t) { return false; }
    bool SaveImage(const wchar_t*, std::int32_t) { return false; }

private:
    // Fills the image from the frame; true when it keeps the frame.
    bool Take(RODIDEZORI::IImage* frame, std::shared_ptr<std::atomic<int>> held, int limit);

    ByteBuffer m_pixels;
    // A frame held instead of a copy, and its converted pixels.
    RODIDEZORI::IImage* m_frame = nullptr;
    void* m_framePixels = nullptr;
    std::shared_ptr<std::atomic<int>> m_held;
    std::int32_t m_step = 0;
    std::int32_t m_height = 0;
    std::int32_t m_width = 0;
    std::int32_t m_channels = 0;
    LyxImageType m_type = LyxImageType_8U;
};

class ColorArray final : public CRef {
public:
    ColorArray();
    ColorArray(const void* data, std::int32_t size, std::int32_t channel);
    ColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel);
    ~ColorArray() override;

    void Clear();
    bool CreateColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel);
    void Create(std::int32_t width, std::int32_t channel) { SetSize(width, 1, channel); }
    void SetSize(std::int32_t width, std::int32_t height, std::int32_t channel);
    bool SetValue(const void* data, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow);
    void SetColor(std::int32_t value);
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t Channel() const { return m_channel; }
    std::int32_t Length() const { return m_width * m_height; }
    void* Data() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    void Append(const ColorArray& other);
    void Replace(std::int32_t index, const LyxColor& color);
    void Select(std::int32_t index, LyxColor* color) const;
    LyxColor operator[](std::int32_t index) const;

private:
    std::string m_bytes;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_channel = 1;
};

// A height map: width x height elements of one type, row after row, with optional colours.
class RangeImage final : public CRef {
public:
    RangeImage() = default;

    RangeImage* Clone() const;
    bool CreateRangeImage(const void* data, std::int32_t width, std::int32_t height, std::int32_t step,
        std::int32_t type, double minValue, double maxValue, double resolutionZ, double offsetZ, double resolutionX,
        double offsetX, double resolutionY, double offsetY);
    void SetSize(std::int32_t width, std::int32_t height, std::int32_t type);
    void SetInfo(
        double resolutionZ, double offsetZ, double resolutionX, double offsetX, double resolutionY, double offsetY);
    bool SetValue(const void* data, std::int32_t type, double minValue, double maxValue, std::int32_t firstRow,
        std::int32_t lastRow);
    // Takes over values the SDK already holds, without a copy: width x height elements of the type.
    bool AdoptValues(ByteBuffer values, std::int32_t width, std::int32_t height, std::int32_t type, double minValue,
        double maxValue);
    void SetColorSize(std::int32_t width, std::int32_t height, std::int32_t channel);
    bool SetColorValue(const void* data, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow);
    void Clear();

    void* Data() const { return m_values.data(); }
    void* ColorData() const { return m_colors.Data(); }
    std::int32_t DataType() const { return m_type; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    double MinValue() const { return m_min; }
    double MaxValue() const { return m_max; }
    double ResolutionX() const { return m_resolutionX; }
    double ResolutionY() const { return m_resolutionY; }
    double ResolutionZ() const { return m_resolutionZ; }
    double OffsetX() const { return m_offsetX; }
    double OffsetY() const { return m_offsetY; }
    double OffsetZ() const { return m_offsetZ; }
    bool IsValidColor() const { return m_colors.Data() != nullptr; }
    double GetValue(std::int32_t row, std::int32_t column) const;
    LyxColor GetColor(std::int32_t row, std::int32_t column) const;
    LyxImage DeepCopyValues() const;
    LyxColorArray DeepCopyColors() const { return m_colors.DeepCopy(); }

private:
    ByteBuffer m_values;
    LyxColorArray m_colors;
    std::int32_t m_type = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    double m_min = 0;
    double m_max = 0;
    double m_resolutionX = 1;
    double m_resolutionY = 1;
    double m_resolutionZ = 1;
    double m_offsetX = 0;
    double m_offsetY = 0;
    double m_offsetZ = 0;
    std::int32_t m_bytesPerElement = 1;
};

} // namespace LYXSDK
