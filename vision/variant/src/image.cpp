// KwoImage and KwoImageArray over the data library's images.
#include "variantdata/image.h"

#include "lyx_array.h"
#include "variantdata/kwo_string.h"
#include "visiondata/image.h"

#include <exception>

namespace {
constexpr int kDefaultSaveLevel = 6;
} // namespace

KwoImage::KwoImage()
    : d_(std::make_unique<LyxImage>())
{
}
// Builds an empty image first, so a null buffer that GenImageExt refuses still leaves a usable
// object. The constructor drops the result; call GenImageExt directly when failure must be
// noticed.
KwoImage::KwoImage(void* data, int step, int rows, int cols, int channels, DataType type)
    : KwoImage()
{
    GenImageExt(data, step, rows, cols, channels, type);
}
KwoImage::KwoImage(const KwoImage& other)
    : d_(std::make_unique<LyxImage>(*other.d_))
{
}
KwoImage& KwoImage::operator=(const KwoImage& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoImage::~KwoImage() = default;

bool KwoImage::GenImageExt(void* data, int step, int rows, int cols, int channels, DataType type)
{
    // A null buffer of a non-empty size is refused here rather than read; a row step shorter than a
    // row is refused by the data library with an exception, which must not cross this interface.
    if (data == nullptr && rows > 0 && cols > 0)
        return false;
    try {
        // The type crosses by its number, so DataType must keep the same values as LyxImageType.
        return d_->CreateImage(
            static_cast<unsigned char*>(data), step, rows, cols, channels, static_cast<LyxImageType>(type));
    } catch (const std::exception&) {
        return false;
    }
}

int KwoImage::width() const
{
    return d_->Width();
}
int KwoImage::height() const
{
    return d_->Height();
}
int KwoImage::step() const
{
    return d_->Step();
}
int KwoImage::channel() const
{
    return d_->Channels();
}
int KwoImage::depth() const
{
    return d_->BitDepth();
}
// Gives the same value as depth(): the record's BitDepth(), which also encodes the pixel type.
int KwoImage::dataType() const
{
    return d_->BitDepth();
}
unsigned char* KwoImage::dataPtr() const
{
    return d_->ImageData();
}

bool KwoImage::read(const KwoString& path)
{
    // Held in a named local because constData() points into it and must stay valid during the
    // call.
    const KwoBuffer local = path.toLocal8Bit();
    const bool ok = d_->ReadImage(local.constData());
    // Floating-point images are reported as a failure even when the file was read. The test comes
    // after loading, so the object then no longer needs to hold its former image.
    if (d_->BitDepth() == LYX_IMAGE_32F || d_->BitDepth() == LYX_IMAGE_64F)
        return false;
    return ok;
}
bool KwoImage::save(const KwoString& path) const
{
    return save(path, kDefaultSaveLevel);
}
bool KwoImage::save(const KwoString& path, int level) const
{
    const KwoBuffer local = path.toLocal8Bit();
    return d_->SaveImage(local.constData(), level);
}
// Uses the record's DeepCopy() rather than its ordinary copy, which the copy constructor relies
// on. Use this when the result must have pixels of its own.
KwoImage KwoImage::clone() const
{
    KwoImage copy;
    *copy.d_ = d_->DeepCopy();
    return copy;
}

template <> struct kwo_detail::LyxTraits<KwoImage> : kwo_detail::RecordTraits<KwoImage, LyxImageArray> {
};

KWO_DEFINE_LYX_ARRAY(KwoImageArray, KwoImage)
