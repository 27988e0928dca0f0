// Img, ColorArray and RangeImage: construction, pixel and colour access, range-image values.
#include "image_records.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace LYXSDK {
namespace {

// X(code, element type) of every image and range-image type.
#define LYX_IMAGE_ELEMENTS(X)                                                                                          \
    X(0, std::uint8_t)                                                                                                 \
    X(1, std::int8_t)                                                                                                  \
    X(2, std::uint16_t)                                                                                                \
    X(3, std::int16_t)                                                                                                 \
    X(4, std::int32_t)                                                                                                 \
    X(5, float)                                                                                                        \
    X(6, double)

// T must be the element type that the bytes at this address were stored as. Each type in the
// element list converts to double without loss, since even a 32-bit integer fits in a double's
// mantissa.
template <class T> double ReadElement(const std::uint8_t* at)
{
    T value;
    // The address comes from byte arithmetic in a byte buffer, so copying avoids reading through a
    // cast pointer, which would break the aliasing rules and could be misaligned.
    std::memcpy(&value, at, sizeof value);
    return static_cast<double>(value);
}

// Colour components arrive as 32-bit integers. A plain cast would wrap, turning 300 into 44; here
// 300 becomes 255 and -5 becomes 0.
std::uint8_t Clamped(std::int32_t value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

int BytesPerElement(std::int32_t type)
{
    switch (type) {
#define LYX_IMAGE_ELEMENT_SIZE(code, T)                                                                                \
    case code:                                                                                                         \
        return sizeof(T);
        // The list expands to one case per type, so code 2 returns 2 and code 6 returns 8. A type
        // added to the list is picked up both here and by the switch in RangeImage::GetValue.
        LYX_IMAGE_ELEMENTS(LYX_IMAGE_ELEMENT_SIZE)
#undef LYX_IMAGE_ELEMENT_SIZE
    default:
        return 0;
    }
}

bool IsImageType(std::int32_t type)
{
    return BytesPerElement(type) != 0;
}

// A size that is not a multiple of four ends partway through the pattern: 6 bytes become 0D F0 AD
// BA 0D F0. Size 0 writes nothing.
void InitMatData(std::uint8_t* bytes, std::size_t size)
{
    static constexpr std::uint8_t kPattern[] = { 0x0D, 0xF0, 0xAD, 0xBA };
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = kPattern[i % 4];
    }
}

// Refused arguments do not throw: the members keep their defaults, leaving an image of zero width,
// height and step. For 640 pixels of 3 channels in type 2 a row needs 640 * 3 * 2 = 3840 bytes, so
// a step of 3840 passes and 3839 is refused.
Img::Img(const void* data, std::int32_t step, std::int32_t height, std::int32_t width, std::int32_t channels,
    LyxImageType type)
{
    // The step counts bytes: a row of width pixels of all channels must fit in it, or readers of the rows
    // would run past the pixels copied.
    if (data == nullptr || step <= 0 || height <= 0 || width <= 0 || channels <= 0 || !IsImageType(type)
        || static_cast<std::int64_t>(width) * channels * BytesPerElement(type) > step) {
        return;
    }
    // Both factors are widened before multiplying, because step times height can exceed 32 bits.
    // The product includes any padding at the row ends, so the copy keeps the source's step.
    const auto size = static_cast<std::size_t>(step) * static_cast<std::size_t>(height);
    m_pixels = ByteBuffer::Copy(data, size);
    m_step = step;
    m_height = height;
    m_width = width;
    m_channels = channels;
    m_type = type;
}

Img::Img(ByteBuffer pixels, std::int32_t step, std::int32_t height, std::int32_t width, std::int32_t channels,
    LyxImageType type)
{
    // A negative step or height would turn into a huge size_t, so each is raised to 0 for the size
    // test and then refused by its own test. A buffer larger than step x height is accepted.
    if (pixels.size() < static_cast<std::size_t>(std::max(step, 0)) * static_cast<std::size_t>(std::max(height, 0))
        || pixels.empty() || step <= 0 || height <= 0 || width <= 0 || channels <= 0 || !IsImageType(type)) {
        return;
    }
    m_pixels = std::move(pixels);
    m_step = step;
    m_height = height;
    m_width = width;
    m_channels = channels;
    m_type = type;
}

Img::Img(RODIDEZORI::IImage* frame, std::shared_ptr<std::atomic<int>> held, int limit)
{
    // A frame the image does not keep goes back here; on an exception it is still the caller's.
    if (frame != nullptr && !Take(frame, std::move(held), limit)) {
        frame->Release();
    }
}

// True means the image now owns the frame and its destructor releases it. After false the
// constructor releases the frame at once, so no false path may leave m_frame set or keep a pointer
// into the frame's pixels.
bool Img::Take(RODIDEZORI::IImage* frame, std::shared_ptr<std::atomic<int>> held, int limit)
{
    if (!frame->IsComplete()) {
        return false;
    }
    // The sizes are stored before the pixels are fetched, so an image whose pixels turn out to be
    // unavailable still reports its dimensions. m_type is not set here and keeps its 8-bit
    // default.
    m_height = static_cast<std::int32_t>(frame->GetImageHeight());
    m_width = static_cast<std::int32_t>(frame->GetImageWidth());
    m_channels = static_cast<std::int32_t>(frame->GetImageChannel());
    m_step = static_cast<std::int32_t>(frame->GetImageStep());
    if (m_step <= 0 || m_height <= 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(m_step) * static_cast<std::size_t>(m_height);
    const void* pixels = nullptr;
    // An exception leaves the pointer null, so a throwing conversion takes the same path as one
    // that returns null.
    try {
        pixels = frame->GetImageData();
    } catch (...) {
    }
    if (pixels == nullptr) {
        // Pixels the layer could not convert read as black rather than as old memory.
        m_pixels = ByteBuffer::Zeroed(size);
        return false;
    }
    // Held frames keep buffers from the stream: beyond the limit they are copied, so the stream never runs dry.
    if (held && held->fetch_add(1) < limit) {
        // m_held and m_frame are set together; the destructor relies on this when it uses the
        // counter after testing only the frame.
        m_held = std::move(held);
        m_frame = frame;
        m_framePixels = const_cast<void*>(pixels);
        return true;
    }
    // The failed attempt already raised the counter and must be undone. With a limit of 3 and 2
    // frames held, fetch_add returns 2 and the frame is kept; the next call gets 3, copies, and
    // puts the counter back from 4 to 3.
    if (held) {
        --*held;
    }
    // The copy has to be finished before returning, since false makes the constructor release the
    // frame these pixels belong to.
    m_pixels = ByteBuffer::Copy(pixels, size);
    return false;
}

Img::~Img()
{
    // The frame is released before the counter drops, so another thread cannot see a free place
    // while this frame still occupies its buffer.
    if (m_frame != nullptr) {
        m_frame->Release();
        --*m_held;
    }
}

// The clone goes through the copying constructor, so it has its own pixels even when this image
// holds a frame, and it does not count against the held-frame limit. It starts with one reference,
// which belongs to the caller.
Img* Img::Clone() const
{
    return new Img(ImageData(), m_step, m_height, m_width, m_channels, m_type);
}

ColorArray::ColorArray()
{
    std::cout << "ColorArray()\n";
    Clear();
}

// A one-dimensional array is stored as a single row of size colours, the shape Append can extend.
// Refused data leaves the array empty.
ColorArray::ColorArray(const void* data, std::int32_t size, std::int32_t channel)
{
    std::cout << "ColorArray(void* data, int size, int channel)\n";
    Clear();
    CreateColorArray(data, size, 1, channel);
}

ColorArray::ColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel)
{
    std::cout << "ColorArray(void* data, int width, int height, int channel)\n";
    Clear();
    CreateColorArray(data, width, height, channel);
}

ColorArray::~ColorArray()
{
    std::cout << "~ColorArray()\n";
}

void ColorArray::Clear()
{
    m_width = 0;
    m_height = 0;
    m_channel = 1;
    m_bytes.clear();
}

namespace {
// Two channels are refused. Replace, Select and operator[] depend on this: once they have ruled
// out one channel, they access three bytes without a further check.
bool IsColorChannel(std::int32_t channel)
{
    return channel == 1 || channel == 3 || channel == 4;
}
} // namespace

// The source must be tightly packed, with width * height * channel bytes and no row padding. A
// refused call leaves the previous contents in place.
bool ColorArray::CreateColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel)
{
    if (data == nullptr || width < 1 || height < 1 || !IsColorChannel(channel)) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_channel = channel;
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channel;
    m_bytes.assign(static_cast<const char*>(data), size);
    return true;
}

// Unlike CreateColorArray, this accepts a width or height of 0, which gives an empty array.
// Existing colours are not preserved: the whole buffer is overwritten with the fill pattern.
void ColorArray::SetSize(std::int32_t width, std::int32_t height, std::int32_t channel)
{
    if (width < 0 || height < 0 || !IsColorChannel(channel)) {
        return;
    }
    m_width = width;
    m_height = height;
    m_channel = channel;
    m_bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channel);
    InitMatData(m_bytes);
}

// Both row bounds are inclusive, and data points at the first row to write, not at the start of a
// whole array. With width 4 and 3 channels a row is 12 bytes, so rows 2 to 3 write 24 bytes at
// offset 24.
bool ColorArray::SetValue(const void* data, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow)
{
    if (data == nullptr || firstRow < 0 || firstRow > lastRow || lastRow >= m_height || channel != m_channel) {
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(m_width) * m_channel;
    std::memcpy(m_bytes.data() + firstRow * row, data, (lastRow - firstRow + 1) * row);
    return true;
}

void ColorArray::SetColor(std::int32_t value)
{
    // The value goes into every byte, so with four channels alpha is set as well.
    std::fill(m_bytes.begin(), m_bytes.end(), Clamped(value));
}

// An array without rows takes over the other's shape and bytes. Otherwise only single rows with
// equal channel counts are joined, 5 colours and 3 giving 8; any other combination is silently
// ignored. Width and bytes must grow together, as the index checks use only the dimensions.
void ColorArray::Append(const ColorArray& other)
{
    if (m_height == 0) {
        m_bytes = other.m_bytes;
        m_width = other.m_width;
        m_height = other.m_height;
        m_channel = other.m_channel;
    } else if (m_height == 1 && other.m_height == 1 && m_channel == other.m_channel) {
        m_width += other.m_width;
        m_bytes += other.m_bytes;
    }
}

// The index counts colours row by row, not bytes. Components are stored blue, green, red, then
// alpha, so with 3 channels index 5 writes blue at byte 15 and red at byte 17. A single channel
// stores red alone.
void ColorArray::Replace(std::int32_t index, const LyxColor& color)
{
    if (index < 0 || index >= Length()) {
        return;
    }
    auto* at = reinterpret_cast<std::uint8_t*>(m_bytes.data()) + static_cast<std::size_t>(index) * m_channel;
    if (m_channel == 1) {
        at[0] = Clamped(color.red);
        return;
    }
    at[0] = Clamped(color.blue);
    at[1] = Clamped(color.green);
    at[2] = Clamped(color.red);
    if (m_channel == 4) {
        at[3] = Clamped(color.alpha);
    }
}

// An index out of range leaves the caller's colour untouched, and alpha is written only for four
// channels, so the caller should set it beforehand if it matters.
void ColorArray::Select(std::int32_t index, LyxColor* color) const
{
    if (color == nullptr || index < 0 || index >= Length()) {
        return;
    }
    const auto* at
        = reinterpret_cast<const std::uint8_t*>(m_bytes.data()) + static_cast<std::size_t>(index) * m_channel;
    if (m_channel == 1) {
        color->red = color->green = color->blue = at[0];
        return;
    }
    color->blue = at[0];
    color->green = at[1];
    color->red = at[2];
    if (m_channel == 4) {
        color->alpha = at[3];
    }
}

LyxColor ColorArray::operator[](std::int32_t index) const
{
    LyxColor color;
    if (index < 0 || index >= Length()) {
        return color;
    }
    const auto* at
        = reinterpret_cast<const std::uint8_t*>(m_bytes.data()) + static_cast<std::size_t>(index) * m_channel;
    // A single channel fills red alone here, whereas Select spreads the same byte over red, green
    // and blue.
    if (m_channel == 1) {
        color.red = at[0];
        return color;
    }
    color.blue = at[0];
    color.green = at[1];
    color.red = at[2];
    if (m_channel == 4) {
        color.alpha = at[3];
    }
    return color;
}

// Records cannot be copied by the language, so each field is transferred by hand, and a new field
// must be added here too. Values and colours are both duplicated, so changing the clone does not
// affect this image.
RangeImage* RangeImage::Clone() const
{
    auto* copy = new RangeImage;
    copy->m_values = ByteBuffer::Copy(m_values.data(), m_values.size());
    copy->m_colors = m_colors.DeepCopy();
    copy->m_type = m_type;
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_min = m_min;
    copy->m_max = m_max;
    copy->m_resolutionX = m_resolutionX;
    copy->m_resolutionY = m_resolutionY;
    copy->m_resolutionZ = m_resolutionZ;
    copy->m_offsetX = m_offsetX;
    copy->m_offsetY = m_offsetY;
    copy->m_offsetZ = m_offsetZ;
    copy->m_bytesPerElement = m_bytesPerElement;
    return copy;
}

// Zero sizes are refused and leave the image as it was. The value range, scaling and colours are
// not touched, so callers set those separately.
void RangeImage::SetSize(std::int32_t width, std::int32_t height, std::int32_t type)
{
    if (width <= 0 || height <= 0 || !IsImageType(type)) {
        return;
    }
    m_width = width;
    m_height = height;
    m_type = type;
    // This must change together with m_type: GetValue uses the size to find an element and the
    // type to decode it.
    m_bytesPerElement = BytesPerElement(type);
    m_values = ByteBuffer::Uninitialised(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * m_bytesPerElement);
    InitMatData(m_values.data(), m_values.size());
}

// The arguments run Z, X, Y, each as resolution then offset. All are doubles, so a mixed-up order
// compiles without complaint.
void RangeImage::SetInfo(
    double resolutionZ, double offsetZ, double resolutionX, double offsetX, double resolutionY, double offsetY)
{
    m_resolutionZ = resolutionZ;
    m_offsetZ = offsetZ;
    m_resolutionX = resolutionX;
    m_offsetX = offsetX;
    m_resolutionY = resolutionY;
    m_offsetY = offsetY;
}

bool RangeImage::CreateRangeImage(const void* data, std::int32_t width, std::int32_t height, std::int32_t step,
    std::int32_t type, double minValue, double maxValue, double resolutionZ, double offsetZ, double resolutionX,
    double offsetX, double resolutionY, double offsetY)
{
    // The step counts bytes: a row of width elements must fit in it.
    if (data == nullptr || width < 1 || height < 1 || !IsImageType(type) || minValue > maxValue || minValue < 0
        || static_cast<std::int64_t>(width) * BytesPerElement(type) > step) {
        return false;
    }
    // The range is replaced here, whereas SetValue and AdoptValues can only widen it.
    m_max = maxValue;
    m_min = minValue;
    // This has to precede the copy, as it allocates the destination and sets the element size used
    // for the row length.
    SetSize(width, height, type);
    SetInfo(resolutionZ, offsetZ, resolutionX, offsetX, resolutionY, offsetY);
    const std::size_t row = static_cast<std::size_t>(width) * m_bytesPerElement;
    // Source rows lie step bytes apart, stored rows follow each other without padding. With width
    // 100, type 2 and step 256, 200 bytes are taken per row, and row 2 moves from offset 512 to
    // offset 400.
    for (std::int32_t r = 0; r < height; ++r) {
        std::memcpy(m_values.data() + static_cast<std::size_t>(r) * row,
            static_cast<const char*>(data) + static_cast<std::size_t>(r) * step, row);
    }
    return true;
}

bool RangeImage::SetValue(
    const void* data, std::int32_t type, double minValue, double maxValue, std::int32_t firstRow, std::int32_t lastRow)
{
    if (data == nullptr || type != m_type || firstRow > lastRow || firstRow < 0 || lastRow >= m_height) {
        return false;
    }
    // A negative bound leaves the current one as it is. Starting from 10 to 200, a call with 5 and
    // 150 gives 5 to 200.
    if (minValue >= 0 && minValue < m_min) {
        m_min = minValue;
    }
    if (maxValue >= 0 && maxValue > m_max) {
        m_max = maxValue;
    }
    // Both rows are inclusive, and the source holds just these rows, packed without padding.
    const std::size_t row = static_cast<std::size_t>(m_width) * m_bytesPerElement;
    std::memcpy(m_values.data() + static_cast<std::size_t>(firstRow) * row, data,
        static_cast<std::size_t>(lastRow - firstRow + 1) * row);
    return true;
}

bool RangeImage::AdoptValues(
    ByteBuffer values, std::int32_t width, std::int32_t height, std::int32_t type, double minValue, double maxValue)
{
    const int size = BytesPerElement(type);
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * size;
    // A negative width or height makes the computed size meaningless, so the signs are tested
    // before it is compared. A refusal keeps the old values.
    if (width <= 0 || height <= 0 || size == 0 || values.size() < needed) {
        return false;
    }
    // The buffer may be larger than needed. Reducing it to the exact size matters to Clone, which
    // copies as many bytes as the buffer reports.
    values.Shrink(needed);
    m_values = std::move(values);
    m_width = width;
    m_height = height;
    m_type = type;
    m_bytesPerElement = size;
    if (minValue >= 0 && minValue < m_min) {
        m_min = minValue;
    }
    if (maxValue >= 0 && maxValue > m_max) {
        m_max = maxValue;
    }
    return true;
}

void RangeImage::SetColorSize(std::int32_t width, std::int32_t height, std::int32_t channel)
{
    m_colors.SetSize(width, height, channel);
}

bool RangeImage::SetColorValue(const void* data, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow)
{
    return m_colors.SetValue(data, channel, firstRow, lastRow);
}

void RangeImage::Clear()
{
    m_values.Reset();
    m_colors.Clear();
    m_type = 0;
    // One byte per element matches type 0, set just above; the two must agree even while the image
    // is empty.
    m_bytesPerElement = 1;
    m_width = m_height = 0;
    m_min = m_max = 0;
    m_resolutionX = m_resolutionY = m_resolutionZ = 1;
    m_offsetX = m_offsetY = m_offsetZ = 0;
}

// The result is the stored number, without resolution or offset applied. Positions outside the
// image give 0.0, which a caller cannot tell from a stored zero.
double RangeImage::GetValue(std::int32_t row, std::int32_t column) const
{
    if (row < 0 || column < 0 || row >= m_height || column >= m_width) {
        return 0.0;
    }
    // Rows are packed, so in an image 10 wide of type 2, row 2 and column 3 lie at (2 * 10 + 3) *
    // 2 = byte 46.
    const auto* at = m_values.data() + (static_cast<std::size_t>(row) * m_width + column) * m_bytesPerElement;
    switch (m_type) {
#define LYX_IMAGE_ELEMENT_READ(code, T)                                                                                \
    case code:                                                                                                         \
        return ReadElement<T>(at);
        LYX_IMAGE_ELEMENTS(LYX_IMAGE_ELEMENT_READ)
#undef LYX_IMAGE_ELEMENT_READ
    default:
        return 0.0;
    }
}

LyxColor RangeImage::GetColor(std::int32_t row, std::int32_t column) const
{
    // The bounds are those of the colour array, which is sized independently of the height values
    // and may be absent.
    if (row < 0 || column < 0 || row >= m_colors.Height() || column >= m_colors.Width()) {
        return LyxColor();
    }
    return m_colors[row * m_colors.Width() + column];
}

LyxImage RangeImage::DeepCopyValues() const
{
    LyxImage image;
    if (!m_values.empty()) {
        // Values have no row padding, so the step is simply the row length: 640 elements of type 5
        // give 2560 bytes. The type casts directly because images and range images share the same
        // codes.
        image.CreateImage(
            m_values.data(), m_width * m_bytesPerElement, m_height, m_width, 1, static_cast<LyxImageType>(m_type));
    }
    return image;
}

} // namespace LYXSDK
