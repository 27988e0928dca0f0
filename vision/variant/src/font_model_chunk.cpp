// KwoFont, KwoMatchModel and KwoChunkData over the data library's records.
#include "internal.h"
#include "variantdata/image.h"
#include "visiondata/chunk_data.h"
#include "visiondata/font.h"
#include "visiondata/match_model.h"

#include <QString>
#include <algorithm>
#include <string>

KwoFont::KwoFont()
    : d_(std::make_unique<LyxFont>())
{
    // A new font starts at size 24 whatever size the record itself begins with. Copies take the
    // size of their source instead.
    d_->size = 24;
}
KwoFont::KwoFont(const KwoFont& other)
    : d_(std::make_unique<LyxFont>(*other.d_))
{
}
KwoFont& KwoFont::operator=(const KwoFont& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoFont::~KwoFont() = default;

// The record can hold the name as wide or narrow text, so its value type decides how it is read.
// Any other type, such as an unset name might have, reads as an empty text.
KwoString KwoFont::faceName() const
{
    switch (d_->faceName.ValType()) {
    case LyxVar::Wide:
        return KwoInternal::str(QString::fromStdWString(d_->faceName.WS()));
    case LyxVar::Narrow:
        return KwoString(d_->faceName.S());
    default:
        return KwoString("");
    }
}
void KwoFont::setFaceName(const KwoString& name)
{
    // UCS-4 (wchar_t on this platform), cut to the longest name a font record keeps.
    std::wstring wide = KwoInternal::of(name).toStdWString();
    // The limit counts wide characters, not bytes: a name one character over it loses just its
    // last character, and shorter names are left alone.
    if (wide.size() > static_cast<size_t>(kMaxFaceName))
        wide.resize(kMaxFaceName);
    // Stored as wide text, so faceName() later takes its Wide branch. Passing a bare pointer ends
    // the name at its first zero character.
    d_->faceName = LyxVar(wide.c_str());
}
long KwoFont::size() const
{
    return static_cast<long>(d_->size);
}
void KwoFont::setSize(long v)
{
    d_->size = v;
}
long KwoFont::weight() const
{
    return static_cast<long>(d_->weight);
}
void KwoFont::setWeight(long v)
{
    d_->weight = v;
}
// Any non-zero value in the record reads as true, while setBold writes only 1 or 0. The italic,
// underline and strike-out flags below pass their byte through unchanged: setItalic(2) reads back
// as 2.
bool KwoFont::bold() const
{
    return d_->bold != 0;
}
void KwoFont::setBold(bool v)
{
    d_->bold = v ? 1 : 0;
}
unsigned char KwoFont::italic() const
{
    return d_->italic;
}
void KwoFont::setItalic(unsigned char v)
{
    d_->italic = v;
}
unsigned char KwoFont::underline() const
{
    return d_->underline;
}
void KwoFont::setUnderline(unsigned char v)
{
    d_->underline = v;
}
unsigned char KwoFont::strikeOut() const
{
    return d_->strikeOut;
}
void KwoFont::setStrikeOut(unsigned char v)
{
    d_->strikeOut = v;
}

KwoMatchModel::KwoMatchModel()
    : d_(std::make_unique<LyxMatchModel>())
{
}
KwoMatchModel::KwoMatchModel(const KwoMatchModel& other)
    : d_(std::make_unique<LyxMatchModel>(*other.d_))
{
}
// Makes a record of its own first and then moves the contents across. The source thus keeps a
// non-null d_ and can still be assigned to or destroyed; taking its pointer would break its other
// methods.
KwoMatchModel::KwoMatchModel(KwoMatchModel&& other)
    : KwoMatchModel()
{
    *d_ = std::move(*other.d_);
}
KwoMatchModel& KwoMatchModel::operator=(const KwoMatchModel& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoMatchModel& KwoMatchModel::operator=(KwoMatchModel&& other)
{
    *d_ = std::move(*other.d_);
    return *this;
}
KwoMatchModel::~KwoMatchModel() = default;

int KwoMatchModel::ModelType() const
{
    return d_->ModelType();
}
unsigned long long KwoMatchModel::GetLenth() const
{
    return d_->GetLenth();
}
// No size is passed, so the caller must make sure that out has enough room. A null out is ignored.
void KwoMatchModel::GetData(unsigned char* out) const
{
    if (out != nullptr)
        d_->GetData(out);
}
void KwoMatchModel::SetData(unsigned char* data)
{
    if (data != nullptr)
        d_->SetData(data);
}
// Null data returns false before the model is touched. Otherwise the result is the record's own
// verdict on the bytes and their length.
bool KwoMatchModel::SetData(const unsigned char* data, unsigned long long length)
{
    return data != nullptr && d_->SetData(data, length);
}

KwoChunkData::KwoChunkData()
    : d_(std::make_unique<LyxChunkData>())
{
}
KwoChunkData::KwoChunkData(const KwoChunkData& other)
    : d_(std::make_unique<LyxChunkData>(*other.d_))
{
}
KwoChunkData::KwoChunkData(const unsigned char* data, unsigned long long length)
    : d_(std::make_unique<LyxChunkData>(data, length))
{
}
KwoChunkData& KwoChunkData::operator=(const KwoChunkData& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoChunkData::~KwoChunkData() = default;

bool KwoChunkData::operator==(const KwoChunkData& o) const
{
    return *d_ == *o.d_;
}
bool KwoChunkData::operator!=(const KwoChunkData& o) const
{
    return *d_ != *o.d_;
}
// An index outside the data reads as 0. Ruling out negatives before the cast keeps the unsigned
// comparison meaningful.
unsigned char KwoChunkData::operator[](int i) const
{
    return i >= 0 && static_cast<unsigned long long>(i) < d_->getLength() ? (*d_)[i] : 0;
}
unsigned char& KwoChunkData::operator[](int i)
{
    if (i >= 0 && static_cast<unsigned long long>(i) < d_->getLength())
        return (*d_)[i];
    // Writes outside the data land in this spare byte instead of the chunk. It is zeroed on each
    // such access, so an earlier stray write is not read back, but all such references on one
    // object share the byte.
    scratch_ = 0;
    return scratch_;
}
unsigned long long KwoChunkData::getLength() const
{
    return d_->getLength();
}
const unsigned char* KwoChunkData::getData() const
{
    return d_->getData();
}
// The length comes first here, the reverse of the constructor's order.
void KwoChunkData::setData(unsigned long long length, const unsigned char* data)
{
    d_->setData(length, data);
}
