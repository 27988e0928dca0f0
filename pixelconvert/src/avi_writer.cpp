// AviWriter: RIFF "AVI " with the legacy index, then "AVIX" lists, each with its OpenDML chunk index.
#include "avi_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace cvbridge {
namespace {

constexpr std::uint32_t kAvihSize = 56;
constexpr std::uint32_t kStrhSize = 56;
constexpr std::uint32_t kStrfSize = 40;
constexpr std::uint32_t kDmlhSize = 248;
constexpr std::uint32_t kKeyFrame = 0x10; // AVIIF_KEYFRAME: every Motion-JPEG frame stands alone
constexpr std::uint32_t kHasIndex = 0x10; // AVIF_HASINDEX

// Little-endian fields appended to a header being built.
struct Bytes {
    std::vector<unsigned char> data;
    // One byte at a time: GCC 12 sees a range insert here as a write past the vector under -O1 with TSan.
    void fourcc(const char* id)
    {
        for (int k = 0; k < 4; ++k)
            data.push_back(static_cast<unsigned char>(id[k]));
    }
    void u16(std::uint16_t v) { add(v, 2); }
    void u32(std::uint32_t v) { add(v, 4); }
    void u64(std::uint64_t v) { add(v, 8); }
    void zeros(std::size_t n) { data.insert(data.end(), n, 0); }
    std::uint64_t size() const { return data.size(); }
    void add(std::uint64_t v, int n)
    {
        for (int k = 0; k < n; ++k)
            data.push_back(static_cast<unsigned char>(v >> (8 * k)));
    }
};

// The rate as a ratio of whole numbers: 12.5 is 25/2, 29.97 is 2997/100.
void rateOf(double fps, std::uint32_t& rate, std::uint32_t& scale)
{
    scale = 1000;
    const double scaled = std::round(fps * scale);
    rate = static_cast<std::uint32_t>(std::clamp(scaled, 1.0, 4294967295.0));
    const std::uint32_t common = std::gcd(rate, scale);
    rate /= common;
    scale /= common;
}

} // namespace

AviWriter::AviWriter(
    lyx::AtomicFile& file, std::uint32_t width, std::uint32_t height, bool isColor, double fps, AviLimits limits)
    : file_(file)
    , width_(width)
    , height_(height)
    , isColor_(isColor)
    , limits_(limits)
{
    rateOf(fps, rate_, scale_);
    limits_.riffs = std::max<std::uint32_t>(limits_.riffs, 1);
}

bool AviWriter::put(const void* data, std::size_t size)
{
    if (failed_ || !file_.write(data, size)) {
        failed_ = true;
        return false;
    }
    at_ += size;
    return true;
}

bool AviWriter::putAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (failed_ || !file_.writeAt(offset, data, size))
        failed_ = true;
    return !failed_;
}

bool AviWriter::put32(std::uint32_t value)
{
    Bytes b;
    b.u32(value);
    return put(b.data.data(), 4);
}

bool AviWriter::patch32(std::uint64_t offset, std::uint32_t value)
{
    Bytes b;
    b.u32(value);
    return putAt(offset, b.data.data(), 4);
}

bool AviWriter::start()
{
    const std::uint32_t superSize = 24 + 16 * limits_.riffs;
    const std::uint32_t strlSize = 4 + 8 + kStrhSize + 8 + kStrfSize + 8 + superSize;
    const std::uint32_t odmlSize = 4 + 8 + kDmlhSize;
    const std::uint32_t hdrlSize = 4 + 8 + kAvihSize + 8 + strlSize + 8 + odmlSize;
    Bytes h;
    h.fourcc("RIFF");
    h.u32(0); // set when the list closes
    h.fourcc("AVI ");
    h.fourcc("LIST");
    h.u32(hdrlSize);
    h.fourcc("hdrl");

    h.fourcc("avih");
    h.u32(kAvihSize);
    h.u32(static_cast<std::uint32_t>(std::llround(1e6 * scale_ / rate_)));
    h.u32(0); // max bytes per second
    h.u32(0); // padding granularity
    h.u32(kHasIndex);
    avihFrames_ = h.size();
    h.u32(0);
    h.u32(0); // initial frames
    h.u32(1); // streams
    avihBuffer_ = h.size();
    h.u32(0);
    h.u32(width_);
    h.u32(height_);
    h.zeros(16);

    h.fourcc("LIST");
    h.u32(strlSize);
    h.fourcc("strl");
    h.fourcc("strh");
    h.u32(kStrhSize);
    h.fourcc("vids");
    h.fourcc("MJPG");
    h.u32(0); // flags
    h.u16(0); // priority
    h.u16(0); // language
    h.u32(0); // initial frames
    h.u32(scale_);
    h.u32(rate_);
    h.u32(0); // start
    strhLength_ = h.size();
    h.u32(0);
    strhBuffer_ = h.size();
    h.u32(0);
    h.u32(0xffffffffu); // quality: the codec's default
    h.u32(0); // sample size: frames vary
    h.u16(0);
    h.u16(0);
    h.u16(static_cast<std::uint16_t>(width_));
    h.u16(static_cast<std::uint16_t>(height_));

    h.fourcc("strf");
    h.u32(kStrfSize);
    h.u32(kStrfSize);
    h.u32(width_);
    h.u32(height_);
    h.u16(1); // planes
    h.u16(isColor_ ? 24 : 8);
    h.fourcc("MJPG");
    // The size of an uncompressed frame, which past 4 GiB (65535 x 65535 x 3) the field holds only at its largest.
    h.u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(
        std::uint64_t { width_ } * height_ * (isColor_ ? 3 : 1), std::numeric_limits<std::uint32_t>::max())));
    h.zeros(16);

    // The super index: one entry per RIFF list's chunk index, filled in at the end.
    h.fourcc("indx");
    h.u32(superSize);
    h.u16(4); // longs per entry
    h.data.push_back(0); // sub type
    h.data.push_back(0); // AVI_INDEX_OF_INDEXES
    superIndex_ = h.size();
    h.u32(0); // entries in use
    h.fourcc("00dc");
    h.zeros(12);
    h.zeros(16 * std::size_t { limits_.riffs });

    // The extended header, last in the header list.
    h.fourcc("LIST");
    h.u32(odmlSize);
    h.fourcc("odml");
    h.fourcc("dmlh");
    h.u32(kDmlhSize);
    dmlhFrames_ = h.size();
    h.zeros(kDmlhSize);

    moviStart_ = h.size();
    h.fourcc("LIST");
    h.u32(0);
    h.fourcc("movi");
    riffStart_ = 0;
    riffOpen_ = true;
    return put(h.data.data(), h.data.size());
}

std::uint64_t AviWriter::closingBytes(std::size_t entries) const
{
    const std::uint64_t chunkIndex = 8 + 24 + 8 * std::uint64_t { entries };
    return riffCount_ == 0 ? chunkIndex + 8 + 16 * std::uint64_t { entries } : chunkIndex;
}

bool AviWriter::openRiff()
{
    Bytes h;
    h.fourcc("RIFF");
    h.u32(0);
    h.fourcc("AVIX");
    h.fourcc("LIST");
    h.u32(0);
    h.fourcc("movi");
    riffStart_ = at_;
    moviStart_ = at_ + 12;
    riffOpen_ = true;
    return put(h.data.data(), h.data.size());
}

bool AviWriter::closeRiff()
{
    const std::uint64_t n = riffEntries_.size();
    // The chunk index of this list, counted from the movie list's start.
    const std::uint64_t indexAt = at_;
    Bytes ix;
    ix.fourcc("ix00");
    ix.u32(static_cast<std::uint32_t>(24 + 8 * n));
    ix.u16(2); // longs per entry
    ix.data.push_back(0); // sub type
    ix.data.push_back(1); // AVI_INDEX_OF_CHUNKS
    ix.u32(static_cast<std::uint32_t>(n));
    ix.fourcc("00dc");
    ix.u64(moviStart_);
    ix.u32(0);
    for (const Entry& e : riffEntries_) {
        ix.u32(static_cast<std::uint32_t>(e.offset - moviStart_));
        ix.u32(e.size);
    }
    if (!put(ix.data.data(), ix.data.size()))
        return false;
    Bytes super;
    super.u64(indexAt);
    super.u32(static_cast<std::uint32_t>(ix.size()));
    super.u32(static_cast<std::uint32_t>(n));
    superEntries_.insert(superEntries_.end(), super.data.begin(), super.data.end());
    if (!patch32(moviStart_ + 4, static_cast<std::uint32_t>(at_ - moviStart_ - 8)))
        return false;

    if (riffCount_ == 0) {
        // The legacy index of the first list, counted from the movie list's type.
        Bytes idx;
        idx.fourcc("idx1");
        idx.u32(static_cast<std::uint32_t>(16 * n));
        for (const Entry& e : riffEntries_) {
            idx.fourcc("00dc");
            idx.u32(kKeyFrame);
            idx.u32(static_cast<std::uint32_t>(e.offset - 8 - (moviStart_ + 8)));
            idx.u32(e.size);
        }
        if (!put(idx.data.data(), idx.data.size()))
            return false;
        firstRiffFrames_ = n;
    }
    if (!patch32(riffStart_ + 4, static_cast<std::uint32_t>(at_ - riffStart_ - 8)))
        return false;
    ++riffCount_;
    riffEntries_.clear();
    riffOpen_ = false;
    return true;
}

bool AviWriter::add(const std::vector<unsigned char>& jpeg)
{
    if (failed_ || jpeg.empty())
        return false;
    const std::uint64_t chunk = 8 + jpeg.size() + (jpeg.size() & 1);
    // A frame that would not fit even an empty list is refused; the file stays as it was.
    if (chunk + 24 + closingBytes(1) > limits_.riffBytes)
        return false;
    if (riffOpen_ && !riffEntries_.empty()
        && at_ - riffStart_ + chunk + closingBytes(riffEntries_.size() + 1) > limits_.riffBytes && !closeRiff())
        return false;
    if (!riffOpen_) {
        if (riffCount_ >= limits_.riffs)
            return false; // the longest file the header can index
        if (!openRiff())
            return false;
    }
    Bytes h;
    h.fourcc("00dc");
    h.u32(static_cast<std::uint32_t>(jpeg.size()));
    const unsigned char pad = 0;
    if (!put(h.data.data(), 8) || !put(jpeg.data(), jpeg.size()) || ((jpeg.size() & 1) != 0 && !put(&pad, 1)))
        return false;
    riffEntries_.push_back({ at_ - chunk + 8, static_cast<std::uint32_t>(jpeg.size()) });
    largest_ = std::max(largest_, static_cast<std::uint32_t>(jpeg.size()));
    ++frames_;
    return true;
}

bool AviWriter::finish()
{
    if (riffOpen_ && !closeRiff())
        return false;
    const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames_, 0xffffffffu));
    if (!patch32(avihFrames_, static_cast<std::uint32_t>(firstRiffFrames_)) || !patch32(avihBuffer_, largest_ + 8)
        || !patch32(strhLength_, frames) || !patch32(strhBuffer_, largest_ + 8) || !patch32(dmlhFrames_, frames)
        || !patch32(superIndex_, riffCount_))
        return false;
    return superEntries_.empty() || putAt(superIndex_ + 20, superEntries_.data(), superEntries_.size());
}

} // namespace cvbridge
