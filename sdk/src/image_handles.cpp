// LyxImage, LyxColorArray and LyxRangeImage: handles holding one reference of their record.
#include "image_records.h"

#include <utility>

namespace LYXSDK {
namespace {

// Implements three handle classes over reference-counted records. Copying or assigning a handle
// adds a reference through Shared, and destroying or replacing it gives one back through Drop, so
// copies see each other's changes; DeepCopy makes a record of its own. A handle may hold no
// record: getters then return zero, null or an empty value, while the calls that set up content
// create one through Record() and the others do nothing or return false.
template <class Record> Record* Shared(Record* record)
{
    if (record != nullptr) {
        record->Ref();
    }
    return record;
}

// Gives back exactly one reference, taken by Shared or by creating the record. The pointer must
// not be used through this handle afterwards.
template <class Record> void Drop(Record* record)
{
    if (record != nullptr) {
        record->UnRef();
    }
}

// Takes the other's reference first, so assigning a handle to itself keeps its record.
template <class Record> void Reassign(Record*& mine, Record* other)
{
    Record* kept = Shared(other);
    Drop(mine);
    mine = kept;
}

} // namespace

LyxImage::LyxImage(const LyxImage& other)
    : m_img(Shared(other.m_img))
{
}

// A new record comes with the reference this handle will drop, so Shared is not called on it;
// doing so would keep the record alive for ever.
LyxImage::LyxImage(const void* data, std::int32_t step, std::int32_t height, std::int32_t width, std::int32_t channels,
    LyxImageType type)
    : m_img(new Img(data, step, height, width, channels, type))
{
}

LyxImage& LyxImage::operator=(const LyxImage& other)
{
    Reassign(m_img, other.m_img);
    return *this;
}

LyxImage::~LyxImage()
{
    Drop(m_img);
}

// Takes over the caller's reference without adding one. Handing in a record that another handle
// still counts as its own would drop it once too often.
LyxImage LyxImage::Adopt(Img* record)
{
    LyxImage image;
    image.m_img = record;
    return image;
}

std::int32_t LyxImage::Width() const
{
    return m_img != nullptr ? m_img->Width() : 0;
}
std::int32_t LyxImage::Height() const
{
    return m_img != nullptr ? m_img->Height() : 0;
}
std::int32_t LyxImage::Step() const
{
    return m_img != nullptr ? m_img->Step() : 0;
}
// With no record the answer is LyxImageType_8U, the same as for a real 8-bit image, so emptiness
// has to be tested by size or data pointer.
LyxImageType LyxImage::BitDepth() const
{
    return m_img != nullptr ? m_img->BitDepth() : LyxImageType_8U;
}
std::int32_t LyxImage::Channels() const
{
    return m_img != nullptr ? m_img->Channels() : 0;
}
void* LyxImage::ImageData() const
{
    return m_img != nullptr ? m_img->ImageData() : nullptr;
}

// The clone's first reference passes to the new handle through Adopt, so no count needs adjusting.
LyxImage LyxImage::DeepCopy() const
{
    return m_img != nullptr ? Adopt(m_img->Clone()) : LyxImage();
}
// The result shares this record, so pixels written through either handle show in both.
LyxImage LyxImage::ShallowCopy() const
{
    return *this;
}

bool LyxImage::CreateImage(const void* data, std::int32_t step, std::int32_t height, std::int32_t width,
    std::int32_t channels, LyxImageType type)
{
    // Sizes the record refuses leave an empty record: that is a failure, and the image keeps what it had.
    auto* made = new Img(data, step, height, width, channels, type);
    // A constructor returns no status, so the data pointer tells whether the sizes were taken. The
    // refused record is released here because no handle owns it yet.
    if (made->ImageData() == nullptr) {
        made->UnRef();
        return false;
    }
    // Replaces the record instead of refilling it: other handles that shared the old one keep
    // their picture and no longer follow this handle.
    Drop(std::exchange(m_img, made));
    return true;
}

bool LyxImage::SaveImage(const char*, std::int32_t)
{
    return false;
}
bool LyxImage::SaveImage(const wchar_t*, std::int32_t)
{
    return false;
}

LyxColorArray::LyxColorArray(const LyxColorArray& other)
    : m_array(Shared(other.m_array))
{
}

LyxColorArray::LyxColorArray(const void* data, std::int32_t size, std::int32_t channel)
    : m_array(new ColorArray(data, size, channel))
{
}

LyxColorArray::LyxColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel)
    : m_array(new ColorArray(data, width, height, channel))
{
}

LyxColorArray& LyxColorArray::operator=(const LyxColorArray& other)
{
    Reassign(m_array, other.m_array);
    return *this;
}

LyxColorArray::~LyxColorArray()
{
    Drop(m_array);
}

// Creates the record on first need, so a default handle can be filled. An existing record is
// returned even when shared, so changes made through it reach the other handles. A copy taken
// while there was no record does not share the one made later.
ColorArray* LyxColorArray::Record()
{
    if (m_array == nullptr) {
        m_array = new ColorArray;
    }
    return m_array;
}

void LyxColorArray::SetSize(std::int32_t width, std::int32_t height, std::int32_t channel)
{
    Record()->SetSize(width, height, channel);
}

void LyxColorArray::Append(const LyxColorArray& other)
{
    // An empty other adds nothing, and this handle does not gain a record from it.
    if (other.m_array != nullptr) {
        Record()->Append(*other.m_array);
    }
}

void LyxColorArray::Create(std::int32_t width, std::int32_t channel)
{
    Record()->Create(width, channel);
}

// Refills the present record, so handles sharing it see the new colors, unlike
// LyxImage::CreateImage, which detaches from them.
bool LyxColorArray::CreateColorArray(const void* data, std::int32_t width, std::int32_t height, std::int32_t channel)
{
    return Record()->CreateColorArray(data, width, height, channel);
}

// Does not create a record: without one there are no rows to write, and the answer is false.
// SetSize, Create or CreateColorArray has to come first.
bool LyxColorArray::SetValue(const void* data, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow)
{
    return m_array != nullptr && m_array->SetValue(data, channel, firstRow, lastRow);
}

void LyxColorArray::SetColor(std::int32_t value)
{
    if (m_array != nullptr) {
        m_array->SetColor(value);
    }
}

std::int32_t LyxColorArray::Width() const
{
    return m_array != nullptr ? m_array->Width() : 0;
}
std::int32_t LyxColorArray::Height() const
{
    return m_array != nullptr ? m_array->Height() : 0;
}
std::int32_t LyxColorArray::Length() const
{
    return m_array != nullptr ? m_array->Length() : 0;
}
std::int32_t LyxColorArray::Channel() const
{
    return m_array != nullptr ? m_array->Channel() : 0;
}
// The memory belongs to the record, so the pointer must not be used after the last handle on that
// record is gone.
void* LyxColorArray::Data() const
{
    return m_array != nullptr ? m_array->Data() : nullptr;
}

void LyxColorArray::Replace(std::int32_t index, const LyxColor& color)
{
    if (m_array != nullptr) {
        m_array->Replace(index, color);
    }
}

// Without a record the color is not written, so the caller should give it a value beforehand.
void LyxColorArray::Select(std::int32_t index, LyxColor* color) const
{
    if (m_array != nullptr) {
        m_array->Select(index, color);
    }
}

// Empties the record but keeps holding it, so handles sharing it are emptied too.
void LyxColorArray::Clear()
{
    if (m_array != nullptr) {
        m_array->Clear();
    }
}

LyxColor LyxColorArray::operator[](std::int32_t index) const
{
    return m_array != nullptr ? (*m_array)[index] : LyxColor();
}

LyxColorArray LyxColorArray::DeepCopy() const
{
    LyxColorArray copy;
    if (m_array != nullptr) {
        copy.m_array = new ColorArray;
        // Width, height and channel go along separately, so the rows are carried over and not just
        // the total length.
        copy.m_array->CreateColorArray(m_array->Data(), m_array->Width(), m_array->Height(), m_array->Channel());
    }
    return copy;
}

LyxRangeImage::LyxRangeImage(const LyxRangeImage& other)
    : m_range(Shared(other.m_range))
{
}

// The result of CreateRangeImage cannot leave a constructor. A caller who needs it starts from a
// default handle and calls CreateRangeImage itself.
LyxRangeImage::LyxRangeImage(const void* data, std::int32_t width, std::int32_t height, std::int32_t step,
    LyxImageType type, double minValue, double maxValue, double resolutionZ, double offsetZ, double resolutionX,
    double offsetX, double resolutionY, double offsetY)
    : m_range(new RangeImage)
{
    m_range->CreateRangeImage(data, width, height, step, type, minValue, maxValue, resolutionZ, offsetZ, resolutionX,
        offsetX, resolutionY, offsetY);
}

LyxRangeImage& LyxRangeImage::operator=(const LyxRangeImage& other)
{
    Reassign(m_range, other.m_range);
    return *this;
}

LyxRangeImage::~LyxRangeImage()
{
    Drop(m_range);
}

// Same rule as LyxImage::Adopt: the record's reference moves into the handle and is not counted
// again.
LyxRangeImage LyxRangeImage::Adopt(RangeImage* record)
{
    LyxRangeImage image;
    image.m_range = record;
    return image;
}

// Works like LyxColorArray::Record: made on first need, and shared with other handles once it
// exists.
RangeImage* LyxRangeImage::Record()
{
    if (m_range == nullptr) {
        m_range = new RangeImage;
    }
    return m_range;
}

LyxRangeImage LyxRangeImage::DeepCopy() const
{
    return m_range != nullptr ? Adopt(m_range->Clone()) : LyxRangeImage();
}

// Fills the record in place, so every handle sharing it changes along. DeepCopy beforehand keeps
// the old values apart.
bool LyxRangeImage::CreateRangeImage(const void* data, std::int32_t width, std::int32_t height, std::int32_t step,
    LyxImageType type, double minValue, double maxValue, double resolutionZ, double offsetZ, double resolutionX,
    double offsetX, double resolutionY, double offsetY)
{
    return Record()->CreateRangeImage(data, width, height, step, type, minValue, maxValue, resolutionZ, offsetZ,
        resolutionX, offsetX, resolutionY, offsetY);
}

void LyxRangeImage::SetSize(std::int32_t width, std::int32_t height, LyxImageType type)
{
    Record()->SetSize(width, height, type);
}

// Creates a record if there is none, so the scales have somewhere to go before any values are set.
void LyxRangeImage::SetInfo(
    double resolutionZ, double offsetZ, double resolutionX, double offsetX, double resolutionY, double offsetY)
{
    Record()->SetInfo(resolutionZ, offsetZ, resolutionX, offsetX, resolutionY, offsetY);
}

bool LyxRangeImage::SetValue(
    const void* data, LyxImageType type, double minValue, double maxValue, std::int32_t firstRow, std::int32_t lastRow)
{
    // Turns any exception into false. Record() is inside the block as well, so failing to allocate
    // a first record is reported the same way.
    try {
        return Record()->SetValue(data, type, minValue, maxValue, firstRow, lastRow);
    } catch (...) {
        return false;
    }
}

// The color calls do not create a record: on a handle without one the size is dropped silently,
// and SetColorValue then returns false.
void LyxRangeImage::SetColorSize(std::int32_t width, std::int32_t height, std::int32_t channel)
{
    if (m_range != nullptr) {
        m_range->SetColorSize(width, height, channel);
    }
}

bool LyxRangeImage::SetColorValue(
    const void* data, std::int32_t, std::int32_t channel, std::int32_t firstRow, std::int32_t lastRow)
{
    return m_range != nullptr && m_range->SetColorValue(data, channel, firstRow, lastRow);
}

void LyxRangeImage::Clear()
{
    if (m_range != nullptr) {
        m_range->Clear();
    }
}

void* LyxRangeImage::Data() const
{
    return m_range != nullptr ? m_range->Data() : nullptr;
}
void* LyxRangeImage::ColorData() const
{
    return m_range != nullptr ? m_range->ColorData() : nullptr;
}
// The record's own type value is cast to the public enum. Without a record the result is
// LyxImageType_8U, which does not tell an empty handle from an 8-bit one.
LyxImageType LyxRangeImage::DataType() const
{
    return m_range != nullptr ? static_cast<LyxImageType>(m_range->DataType()) : LyxImageType_8U;
}
std::int32_t LyxRangeImage::Width() const
{
    return m_range != nullptr ? m_range->Width() : 0;
}
std::int32_t LyxRangeImage::Height() const
{
    return m_range != nullptr ? m_range->Height() : 0;
}
double LyxRangeImage::MinValue() const
{
    return m_range != nullptr ? m_range->MinValue() : 0.0;
}
double LyxRangeImage::MaxValue() const
{
    return m_range != nullptr ? m_range->MaxValue() : 0.0;
}
// The resolutions are 0.0 without a record, so a caller dividing by one must rule out an empty
// handle first.
double LyxRangeImage::ResolutionX() const
{
    return m_range != nullptr ? m_range->ResolutionX() : 0.0;
}
double LyxRangeImage::OffsetX() const
{
    return m_range != nullptr ? m_range->OffsetX() : 0.0;
}
double LyxRangeImage::ResolutionY() const
{
    return m_range != nullptr ? m_range->ResolutionY() : 0.0;
}
double LyxRangeImage::OffsetY() const
{
    return m_range != nullptr ? m_range->OffsetY() : 0.0;
}
double LyxRangeImage::ResolutionZ() const
{
    return m_range != nullptr ? m_range->ResolutionZ() : 0.0;
}
double LyxRangeImage::OffsetZ() const
{
    return m_range != nullptr ? m_range->OffsetZ() : 0.0;
}
bool LyxRangeImage::IsValidColor() const
{
    return m_range != nullptr && m_range->IsValidColor();
}
// Row comes before column, the reverse of the width and height order used for sizes. The 0.0 of an
// empty handle looks like a stored zero.
double LyxRangeImage::GetValue(std::int32_t row, std::int32_t column) const
{
    return m_range != nullptr ? m_range->GetValue(row, column) : 0.0;
}
LyxColor LyxRangeImage::GetColor(std::int32_t row, std::int32_t column) const
{
    return m_range != nullptr ? m_range->GetColor(row, column) : LyxColor();
}
// A handle without a record gives an empty image, whose getters return zero or null, so the result
// can be queried without a test.
LyxImage LyxRangeImage::DeepCopyValues() const
{
    return m_range != nullptr ? m_range->DeepCopyValues() : LyxImage();
}
LyxColorArray LyxRangeImage::DeepCopyColors() const
{
    return m_range != nullptr ? m_range->DeepCopyColors() : LyxColorArray();
}
bool LyxRangeImage::Save(const char*, std::int32_t)
{
    return false;
}
bool LyxRangeImage::Save(const wchar_t*, std::int32_t)
{
    return false;
}

} // namespace LYXSDK
