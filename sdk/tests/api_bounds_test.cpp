// The C++ API's value conversions at their bounds: 32-bit integers over 64-bit features, floats, enumeration
// entries by name and position, text lengths, card files that are no plain files, and line-profile chunks of
// every size.
#include "logic_fixture.h"
#include "sdk_codes.h"
#include "test_description.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sdktest::LogicFixture;

// A 2D camera whose remote description is the test description.
class ApiBounds : public ::testing::Test {
protected:
    // The stream, the info and the key in the access map all carry the serial S1 before the camera
    // is opened. The handle gets a plain pointer; the unique_ptr keeps ownership, so the handle
    // works only as long as the fixture's camera lives.
    void SetUp() override
    {
        stream.info.serial = "S1";
        info.serial = "S1";
        access.cameras["S1"] = &stream;
        camera = std::make_unique<LYXSDK::LogicCamera>(&info, access, clock);
        LYXSDK::SetWrapperValue(&handle, camera.get());
        ASSERT_EQ(handle.Open(), 0);
    }

    // Uses EXPECT because ASSERT needs a function that returns void. A failed lookup is therefore
    // reported with the node's name, and the test goes on with whatever the node then holds.
    LYXSDK::LyxNode Node(const char* name)
    {
        LYXSDK::LyxNode node;
        EXPECT_EQ(handle.GetRemoteNode(name, &node), 0) << name;
        return node;
    }
    GenApi::INodeMap& Remote() { return stream.Remote(); }
    // Reads the full 64-bit value straight from the node map, past the SDK's conversions, so a
    // wrong conversion on writing cannot be hidden by the same one on reading.
    std::int64_t RemoteInt(const char* name) { return GenApi::CIntegerPtr(Remote().GetNode(name))->GetValue(); }

    // The access, clock and info are declared before the camera that is built from them. Members
    // are destroyed in reverse order, so all three outlive it.
    sdktest::FakeAccess access;
    lyx::ManualClock clock;
    sdktest::StreamCamera stream { sdktest::kTestDescription, sdktest::kCardDevice };
    viewerlogic::testing::FakeInfo info;
    std::unique_ptr<LYXSDK::LogicCamera> camera;
    LYXSDK::LyxCamera handle;
};

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST_F(ApiBounds, IntegersBeyondThirtyTwoBitsSaturate)
{
    struct Case {
        std::int64_t stored;
        std::int32_t value;
    };
    // Wide runs from 0 to 2^40: its maximum and any value past 2^31 - 1 read as the largest 32-bit number.
    for (const Case c : { Case { 0, 0 }, Case { kMax32, kMax32 }, Case { std::int64_t { kMax32 } + 1, kMax32 },
             Case { 4'294'967'296, kMax32 }, Case { 1'099'511'627'776, kMax32 } }) {
        SCOPED_TRACE(c.stored);
        // Stored through the node map because SetInt takes 32 bits and could not write 2^32.
        GenApi::CIntegerPtr(Remote().GetNode("Wide"))->SetValue(c.stored);
        // No case expects -1, so an output that GetInt leaves unwritten fails the checks below.
        std::int32_t value = -1, min = -1, max = -1, inc = -1;
        ASSERT_EQ(Node("Wide").GetInt(&value, &min, &max, &inc), 0);
        // These values tell saturation from cutting off the upper bits: the low 32 bits of 2^32
        // and 2^40 are 0, and 2^31 would turn into the smallest negative number. All three must
        // read as 2147483647.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, kMax32);
        EXPECT_EQ(inc, 1);
    }
}

// A write is first clamped to the node's range and then rounded down to minimum + k * step, and
// still answers 0. Rounding is not to the nearest step: Gain 999 becomes 996 although 1000 is
// closer. Steps count from the minimum, not from zero: OffsetGain 13 falls back to 10, and 1000
// becomes 10 + 247 * 4 = 998.
TEST_F(ApiBounds, IntegerWritesLandOnTheNearestValidStepWithin)
{
    struct Case {
        const char* node;
        std::int32_t written;
        std::int64_t stored;
    };
    // Gain: 0..1000 step 4; OffsetGain: 10..1000 step 4, so its valid values are 10, 14, ..., 998.
    for (const Case c : { Case { "Gain", kMin32, 0 }, Case { "Gain", -1, 0 }, Case { "Gain", 0, 0 },
             Case { "Gain", 3, 0 }, Case { "Gain", 4, 4 }, Case { "Gain", 5, 4 }, Case { "Gain", 999, 996 },
             Case { "Gain", 1000, 1000 }, Case { "Gain", 1001, 1000 }, Case { "Gain", kMax32, 1000 },
             Case { "OffsetGain", 9, 10 }, Case { "OffsetGain", 10, 10 }, Case { "OffsetGain", 13, 10 },
             Case { "OffsetGain", 14, 14 }, Case { "OffsetGain", 1000, 998 }, Case { "OffsetGain", kMax32, 998 },
             Case { "OffsetGain", kMin32, 10 }, Case { "Wide", kMax32, kMax32 }, Case { "Wide", -1, 0 } }) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.written));
        EXPECT_EQ(Node(c.node).SetInt(c.written), 0);
        EXPECT_EQ(RemoteInt(c.node), c.stored);
    }
}

TEST_F(ApiBounds, FloatWritesAreClampedAndNotANumberIsRefused)
{
    struct Case {
        float written;
        std::int64_t code;
        double stored;
    };
    // Exposure: 0..100 step 0.5, starting at 1.
    const float inf = std::numeric_limits<float>::infinity();
    // Unlike integers, floats go to the nearest step: 0.24 becomes 0.0 and 0.26 becomes 0.5.
    // Infinities are clamped like any number out of range. Not a number must stay the last case,
    // as its expected 100.0 is what the case before it stored.
    for (const Case c : { Case { -inf, 0, 0.0 }, Case { -1.0f, 0, 0.0 }, Case { 0.24f, 0, 0.0 }, Case { 0.26f, 0, 0.5 },
             Case { 99.9f, 0, 100.0 }, Case { 100.0f, 0, 100.0 }, Case { 1e30f, 0, 100.0 }, Case { inf, 0, 100.0 },
             Case { std::numeric_limits<float>::quiet_NaN(), LYXSDK::kInvalidParameter, 100.0 } }) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(Node("Exposure").SetFloat(c.written), c.code);
        // Exact comparison works because 0, 0.5 and 100 have exact binary forms.
        EXPECT_DOUBLE_EQ(GenApi::CFloatPtr(Remote().GetNode("Exposure"))->GetValue(), c.stored);
    }
    // An integer written as a float truncates; not a number changes nothing there either.
    EXPECT_EQ(Node("Gain").SetFloat(8.9f), 0);
    EXPECT_EQ(RemoteInt("Gain"), 8);
    EXPECT_EQ(Node("Gain").SetFloat(std::numeric_limits<float>::quiet_NaN()), LYXSDK::kInvalidParameter);
    // The 8 comes from the accepted write above, so the refused one left the node alone.
    EXPECT_EQ(RemoteInt("Gain"), 8);
}

TEST_F(ApiBounds, EnumerationEntriesByNameAndPosition)
{
    // One node serves both loops, and the entry it has selected carries over from case to case.
    LYXSDK::LyxNode mode = Node("Mode");
    // The available entries are Off, Once and Continuous; Locked exists but is never available.
    for (const char* name : { "", "off", "Nope", "Locked", "Off ", "OnceContinuous" }) {
        SCOPED_TRACE(name);
        // A name must match an entry exactly: "off" fails on its case and "Off " on its trailing
        // blank. Any code but 0 counts as a refusal here.
        EXPECT_NE(mode.SetEnumString(LYXSDK::LyxString(name)), 0);
        LYXSDK::LyxString current;
        // The list of entries is an optional output; null asks for the current entry alone.
        ASSERT_EQ(mode.GetEnumString(&current, nullptr), 0);
        EXPECT_STREQ(current.getStr(), "Off");
    }
    struct Case {
        std::int32_t index;
        std::int64_t code;
        const char* entry;
    };
    // The order matters, since a refused index must leave the entry chosen before it. Index 1
    // selects Once, so the refused 3 and kMax32 still read Once. Positions run from 0 to 2 over
    // the available entries, which makes 3 the first one past the end.
    for (const Case c :
        { Case { kMin32, LYXSDK::kInvalidParameter, "Off" }, Case { -1, LYXSDK::kInvalidParameter, "Off" },
            Case { 2, 0, "Continuous" }, Case { 0, 0, "Off" }, Case { 1, 0, "Once" },
            Case { 3, LYXSDK::kInvalidParameter, "Once" }, Case { kMax32, LYXSDK::kInvalidParameter, "Once" } }) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(mode.SetEnumIndex(c.index), c.code);
        LYXSDK::LyxString current;
        LYXSDK::LyxStringArray entries;
        ASSERT_EQ(mode.GetEnumString(&current, &entries), 0);
        EXPECT_STREQ(current.getStr(), c.entry);
        // The list keeps its three entries whether the write was accepted or refused.
        EXPECT_EQ(entries.length(), 3);
    }
}

TEST_F(ApiBounds, TextsOfEveryLengthRoundTrip)
{
    LYXSDK::LyxNode label = Node("Label");
    // An empty text is refused as a parameter, so the lengths below begin at 1.
    EXPECT_EQ(label.SetString(LYXSDK::LyxString("")), LYXSDK::kInvalidParameter);
    // The lengths lie on and beside 16, 256 and 1024, where a fixed buffer or a forgotten final
    // zero would show, and 65536 lies far beyond them.
    for (std::size_t length : { 1u, 15u, 16u, 255u, 256u, 1023u, 1024u, 1025u, 65536u }) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        // A different last character reveals a text whose end was lost or overwritten. At length 1
        // the whole text is "y".
        text.back() = 'y';
        ASSERT_EQ(label.SetString(LYXSDK::LyxString(text.c_str())), 0);
        LYXSDK::LyxString back;
        ASSERT_EQ(label.GetString(&back), 0);
        EXPECT_EQ(back.length(), length);
        EXPECT_EQ(std::string(back.getStr()), text);
    }
}

// A row needs width * channels * bytes per channel, and the step must be at least that. A step of
// 13 for 12 bytes leaves one byte of padding and is accepted; 11 is refused. Negative sizes are
// refused one at a time, so each needs its own check.
TEST(ApiImages, ImagesAreMadeOnlyOfRowsThatFitTheirStep)
{
    struct Case {
        std::int32_t step, height, width, channels;
        LYXSDK::LyxImageType type;
        bool made;
    };
    // Large enough for the biggest image made here, two rows of 13 bytes; the refused sizes must
    // be turned down before any pixel is read.
    const std::vector<std::uint8_t> pixels(4096, 7);
    // Three pixels of two 16-bit channels take 12 bytes a row.
    for (const Case c :
        { Case { 12, 2, 3, 2, LYXSDK::LyxImageType_16U, true }, Case { 13, 2, 3, 2, LYXSDK::LyxImageType_16U, true },
            Case { 11, 2, 3, 2, LYXSDK::LyxImageType_16U, false }, Case { 6, 2, 3, 2, LYXSDK::LyxImageType_16U, false },
            Case { 1, 1, 100, 3, LYXSDK::LyxImageType_8U, false },
            Case { -12, 2, 3, 2, LYXSDK::LyxImageType_16U, false },
            Case { 12, -2, 3, 2, LYXSDK::LyxImageType_16U, false },
            Case { 12, 2, -3, 2, LYXSDK::LyxImageType_16U, false },
            Case { 12, 2, 3, -2, LYXSDK::LyxImageType_16U, false },
            Case { kMin32, 1, 1, 1, LYXSDK::LyxImageType_8U, false },
            Case { 8, 1, 1, 1, LYXSDK::LyxImageType_64F, true }, Case { 7, 1, 1, 1, LYXSDK::LyxImageType_64F, false },
            Case { kMax32, 1, kMax32, kMax32, LYXSDK::LyxImageType_8U, false } }) {
        SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.height) + " " + std::to_string(c.width) + " "
            + std::to_string(c.channels));
        // Starts from a valid image, one row of four 8-bit pixels, so that a refusal has something
        // to keep.
        LYXSDK::LyxImage image(pixels.data(), 4, 1, 4, 1, LYXSDK::LyxImageType_8U);
        void* before = image.ImageData();
        EXPECT_EQ(image.CreateImage(pixels.data(), c.step, c.height, c.width, c.channels, c.type), c.made);
        // A refused image keeps what it had; a made one holds its sizes.
        EXPECT_EQ(image.ImageData() == before, !c.made);
        EXPECT_EQ(image.Width(), c.made ? c.width : 4);
        // A constructor has no result to return, so a refusal shows as null image data.
        const LYXSDK::LyxImage built(pixels.data(), c.step, c.height, c.width, c.channels, c.type);
        EXPECT_EQ(built.ImageData() != nullptr, c.made);
    }
}

// Names a card file may have that are no plain file, or one too large to read: each answers 100100034 at once
// and leaves the camera open.
class CardFiles : public LogicFixture {
protected:
    // Google Test calls this after a failed ASSERT too, so the directory goes away whatever the
    // outcome.
    void TearDown() override
    {
        LogicFixture::TearDown();
        std::filesystem::remove_all(m_dir);
    }
    // Builds the name only and creates nothing, which is why "missing" names no file.
    std::string Path(const char* name) { return (m_dir / name).string(); }

    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path m_dir = [] {
        auto dir = std::filesystem::temp_directory_path() / ("sdk-card-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
};

TEST_F(CardFiles, FilesThatAreNoPlainFilesOrTooLargeAreRefused)
{
    const std::string fifo = Path("pipe");
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here; a
    // loader that opened it like a plain file would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Path("huge.cfg");
    {
        // The stream is closed at the end of this block, leaving an empty file, because
        // resize_file needs one that exists.
        std::ofstream out(huge);
    }
    // 2^36 bytes are 64 GiB. Where the file system supports sparse files, this takes hardly any
    // disk space.
    std::filesystem::resize_file(huge, std::uintmax_t { 1 } << 36);
    LYXSDK::LyxCamera handle;
    LYXSDK::SetWrapperValue(&handle, camera.get());
    // Besides the pipe and the huge file: a directory, a device that never reaches its end, a path
    // below something that is no directory, and a name that does not exist.
    for (const std::string& path :
        { fifo, huge, m_dir.string(), std::string("/dev/zero"), std::string("/dev/null/x"), Path("missing") }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(handle.Open(path.c_str()), LYXSDK::kConfigFileError);
        EXPECT_TRUE(handle.IsOpen());
        // The camera is open despite the error code, so it is closed here to let the next path
        // start from a closed one.
        EXPECT_EQ(handle.Close(), 0);
    }
}

// Line-profile chunks of every size: complete point groups are read, the rest is left, nothing past the end.
class ProfileChunks : public sdktest::LineProfileFixture { };

TEST_F(ProfileChunks, ContourChunksOfEverySize)
{
    ASSERT_EQ(camera->Open(nullptr), 0);
    ASSERT_EQ(camera->SetGrabTimeout(50), 0);
    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Contour), 0);
    for (std::size_t size : { 0u, 1u, 3u, 4u, 5u, 7u, 8u, 4095u, 4096u, 4097u, 1u << 20 }) {
        SCOPED_TRACE(size);
        // Every four bytes make one point.
        std::vector<std::uint8_t> points(size, 0x01);
        stream.Push().Chunk(sdktest::Descriptor(0, false)).Chunk(points).Chunk({});
        LYXSDK::Lyx3DIntArray profile;
        LYXSDK::LyxImage grey;
        if (size == 0) {
            // An empty chunk has no bytes at all.
            EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kChunkEmpty);
            continue;
        }
        ASSERT_EQ(camera->Grab3DContour(&profile, &grey), 0);
        // Integer division drops an incomplete group: 4097 bytes give 1024 points and one byte
        // left over. With 1 or 3 bytes the grab still succeeds, with no points.
        EXPECT_EQ(profile.Length(), static_cast<std::int32_t>(size / 4));
        EXPECT_EQ(grey.Width(), static_cast<std::int32_t>(size / 4));
        // Below four bytes the profile is empty and has no last element to check.
        if (size >= 4) {
            EXPECT_EQ(profile[profile.Length() - 1], 0x010101);
        }
    }
    // Descriptors one byte short or long, and frames of other chunk counts, are no profile frames.
    for (std::size_t length : { 23u, 25u }) {
        // The points are valid, so only the descriptor's length can cause the refusal.
        stream.Push().Chunk(std::vector<std::uint8_t>(length, 0)).Chunk({ 1, 2, 3, 4 }).Chunk({});
        LYXSDK::Lyx3DIntArray profile;
        LYXSDK::LyxImage grey;
        EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kChunkEmpty);
    }
    // Descriptor and points are right this time; the fourth chunk alone disqualifies the frame.
    stream.Push().Chunk(sdktest::Descriptor(0, false)).Chunk({ 1, 2, 3, 4 }).Chunk({}).Chunk({});
    LYXSDK::Lyx3DIntArray profile;
    LYXSDK::LyxImage grey;
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kChunkEmpty);
    // Refused frames must go back to the stream just like those that were read.
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

} // namespace
