// The AVI completeness check: a whole recording passes, every cut or damaged copy of it is refused.
#include "avi_index.h"
#include "cvbridge/LyxCvBridge.h"
#include "full_disk.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lyx::testing::readFile;
using lyx::testing::writeFile;

// Records six small frames through the exported recorder, keeps the file's bytes, and hands
// altered copies to CompleteAvi. The fixture makes a fresh recording for each test at each of two
// rates, and the tests vary the expected frame count, the length, or one 32-bit field at a time.
// Field offsets are found by searching for chunk names, since the layouts may differ.
constexpr int kFrames = 6;

// Copies the bytes because the offset may be unaligned; the value is little-endian only on a
// little-endian host.
std::uint32_t le32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Overwrites four bytes in place, so the length stays the same and only the field's value can
// cause a refusal.
void put32(std::string& s, std::size_t at, std::uint32_t v)
{
    std::memcpy(s.data() + at, &v, 4);
}

// A whole rate goes to OpenCV's own writer, a fractional one to FFmpeg's where it is there: both layouts.
class AviIndex : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override
    {
        // The process id and ten times the rate (100 or 125) keep parallel runs and the two
        // parameters apart.
        dir_ = fs::temp_directory_path()
            / ("avi-index-" + std::to_string(::getpid()) + "-" + std::to_string(int(GetParam() * 10)));
        fs::create_directories(dir_);
        const fs::path avi = dir_ / "whole.avi";
        // The deleter releases the recorder even when a failed ASSERT leaves SetUp early.
        std::unique_ptr<LyxIVideoRecorder, void (*)(LyxIVideoRecorder*)> rec(
            LyxCreateVideoRecorder(), &LyxReleaseVideoRecorder);
        ASSERT_TRUE(LyxStartRecordingAtRate(rec.get(), avi.c_str(), 40, 30, GetParam(), 80, true));
        std::vector<std::uint8_t> frame(40 * 30 * 3);
        for (int k = 0; k < kFrames; ++k) {
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = static_cast<std::uint8_t>(i * 31 + k * 7);
            ASSERT_TRUE(rec->WriteFrame(frame.data()));
        }
        // The target file appears only once recording stops well, so it must be read after this.
        ASSERT_TRUE(rec->StopRecording());
        whole_ = readFile(avi);
        ASSERT_GT(whole_.size(), 1000u);
    }
    void TearDown() override { fs::remove_all(dir_); }
    bool complete(const std::string& bytes, std::uint64_t frames = kFrames)
    {
        const fs::path copy = dir_ / "copy.avi";
        writeFile(copy, bytes);
        return cvbridge::CompleteAvi(copy, frames);
    }
    std::size_t find(const char* what, std::size_t from = 0) const
    {
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
        const std::size_t at = whole_.find(what, from);
        EXPECT_NE(at, std::string::npos) << what;
        return at;
    }
    fs::path dir_;
    std::string whole_;
};

TEST_P(AviIndex, WholeRecordingPassesWithItsOwnFrameCountOnly)
{
    EXPECT_TRUE(complete(whole_));
    // The same intact bytes must fail for 5 and for 7 frames, so the count itself is checked.
    EXPECT_FALSE(complete(whole_, kFrames - 1));
    EXPECT_FALSE(complete(whole_, kFrames + 1));
    EXPECT_FALSE(complete(""));
    EXPECT_FALSE(cvbridge::CompleteAvi(dir_ / "missing.avi", 0));
}

TEST_P(AviIndex, EveryCutIsRefused)
{
    int refused = 0, cuts = 0;
    // Goes byte by byte through the first 64 lengths, then in steps of 37: 63, 64, 101, 138.
    for (std::size_t length = 0; length < whole_.size(); length += length < 64 ? 1 : 37) {
        ++cuts;
        if (!complete(whole_.substr(0, length)))
            ++refused;
        else
            ADD_FAILURE() << "cut at " << length << " of " << whole_.size() << " passed";
    }
    // Steps of 37 can jump over the tail, so the last 32 bytes are cut one at a time.
    for (std::size_t back = 1; back <= 32; ++back) {
        ++cuts;
        EXPECT_FALSE(complete(whole_.substr(0, whole_.size() - back))) << back << " bytes short";
    }
    EXPECT_GT(refused, 50);
    EXPECT_FALSE(complete(whole_ + std::string(4096, '\0'))) << "bytes past the declared end";
}

TEST_P(AviIndex, DamagedSizesAndIndexAreRefused)
{
    // The list type follows the "LIST" id and the size, four bytes each, so stepping back 8 gives
    // the start of the list.
    const std::size_t movi = find("movi") - 8;
    const std::size_t idx1 = find("idx1", movi);
    // Skips id, size and list type to reach the first chunk inside the list.
    const std::size_t firstFrame = movi + 12;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    // Index entries start 8 bytes after "idx1" and take 16 bytes each, with the chunk's offset at
    // 8 and its size at 12. The offset of entry 2 is therefore at idx1 + 48, and the size of entry
    // 3 at idx1 + 68.
    const Case cases[] = {
        { "RIFF size never set", 4, 0 },
        { "RIFF size two short", 4, le32(whole_, 4) - 2 },
        { "RIFF size two long", 4, le32(whole_, 4) + 2 },
        { "movie list size never set", movi + 4, 0 },
        { "movie list past the file", movi + 4, le32(whole_, movi + 4) + 0x10000 },
        { "index size never set", idx1 + 4, 0 },
        { "index size one entry short", idx1 + 4, le32(whole_, idx1 + 4) - 16 },
        { "index entry moved", idx1 + 8 + 16 * 2 + 8, le32(whole_, idx1 + 8 + 16 * 2 + 8) + 2 },
        { "index entry size wrong", idx1 + 8 + 16 * 3 + 12, le32(whole_, idx1 + 8 + 16 * 3 + 12) + 1 },
        { "last index entry wrong", idx1 + 8 + 16 * (kFrames - 1) + 12, 0 },
        { "frame chunk zeroed", firstFrame, 0 },
        { "frame size zeroed", firstFrame + 4, 0 },
        { "not RIFF", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the intact bytes, so damage never adds up.
        std::string damaged = whole_;
        put32(damaged, c.at, c.value);
        EXPECT_FALSE(complete(damaged));
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, AviIndex, ::testing::Values(10.0, 12.5));

} // namespace
