// 3D grab types, accuracy and batch-count settings, and the single profile grabs of a line-profile camera.
#include "log_system.h"
#include "logic_fixture.h"
#include "sdk_codes.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <temp_dir.h>
#include <vector>

namespace {

using sdktest::Descriptor;
using sdktest::LineProfileFixture;
using sdktest::LogicFixture;

// Drives a camera through its 3D interface against scripted frames and an XML feature description.
// Tests open the camera, start a grab type, push frames made of chunks and compare the decoded
// profiles, return codes and written features. The grab type must be running before its own single
// grab is called, and a stop is needed before another type starts. The later fixtures check that
// an area camera refuses these operations and that handles forward to the shared camera.
class LineProfile : public LineProfileFixture {
protected:
    void Start(LYXSDK::Lyx3DGrabType type)
    {
        ASSERT_EQ(camera->Open3D(), 0);
        ASSERT_EQ(camera->Start3DGrab(type), 0);
    }
};

TEST_F(LineProfile, EachGrabTypeWritesItsFeaturesAndStopEndsIt)
{
    // The four flags are the expected values of EnableExtraction, EnableImage, EnableCalibration
    // and BatchEnable, in that order.
    struct Row {
        LYXSDK::Lyx3DGrabType type;
        bool extraction, image, calibration, batch;
    };
    for (const Row& row : { Row { LYXSDK::Lyx3DGrab_Data, true, true, false, false },
             Row { LYXSDK::Lyx3DGrab_Contour, true, false, true, false },
             Row { LYXSDK::Lyx3DGrab_Batch, true, false, true, true } }) {
        SCOPED_TRACE(row.type);
        Start(row.type);
        EXPECT_EQ(RemoteBool("EnableExtraction"), row.extraction);
        EXPECT_EQ(RemoteBool("EnableImage"), row.image);
        EXPECT_EQ(RemoteBool("EnableCalibration"), row.calibration);
        EXPECT_EQ(RemoteBool("BatchEnable"), row.batch);
        EXPECT_EQ(camera->GetGrabType(), row.type);
        // A second start is refused even for the type that is already running.
        EXPECT_EQ(camera->Start3DGrab(row.type), LYXSDK::kAlreadyGrabbing);
        EXPECT_EQ(camera->Stop3DGrab(), 0);
        EXPECT_EQ(camera->GetGrabType(), LYXSDK::Lyx3DGrab_None);
        // Start opens the camera anew for each row, so it has to be closed here.
        EXPECT_EQ(camera->Close(), 0);
    }
    ASSERT_EQ(camera->Open3D(), 0);
    // The camera is open and idle, so the refusal comes from the unknown type 7 alone.
    EXPECT_EQ(camera->Start3DGrab(static_cast<LYXSDK::Lyx3DGrabType>(7)), LYXSDK::kInvalidParameter);
}

TEST_F(LineProfile, BatchStartReadsTheBatchSettings)
{
    Start(LYXSDK::Lyx3DGrab_Batch);
    const LYXSDK::BatchSettings& read = camera->BatchSettingsRead();
    EXPECT_EQ(read.lines, 1000);
    EXPECT_EQ(read.linesPerBlock, 100);
    EXPECT_EQ(read.points, 4);
    EXPECT_FLOAT_EQ(read.upperZ, 90.5f);
    EXPECT_FLOAT_EQ(read.lowerZ, 2.5f);
    // XSizeInfo of 8.0 divided by 4 points gives 2.0 per point.
    EXPECT_FLOAT_EQ(read.xResolution, 2.0f);
    EXPECT_DOUBLE_EQ(read.scaler, 500.0);
    // The description starts with DepthDataType at Uint32_t, which is reported as 4.
    EXPECT_EQ(read.accuracy, 4);
}

// 16-bit samples are asked for with 3 and reported as 2; the setter refuses 2 and every other value but 3
// and 4, writing nothing.
TEST_F(LineProfile, AccuracySetterTakesThreeAndFourOnly)
{
    ASSERT_EQ(camera->Open3D(), 0);
    LYXSDK::LyxDataType accuracy {};
    ASSERT_EQ(camera->GetGrabDataAccuracy(&accuracy), 0);
    EXPECT_EQ(accuracy, LYXSDK::LyxDataType_Uint32);
    ASSERT_EQ(camera->SetGrabDataAccuracy(static_cast<LYXSDK::LyxDataType>(3)), 0);
    // The feature's text confirms what was written; the getter then reports the same setting as 2,
    // so a value that was read cannot simply be passed back to the setter.
    EXPECT_EQ(RemoteEnum("DepthDataType"), "Uint16_t");
    ASSERT_EQ(camera->GetGrabDataAccuracy(&accuracy), 0);
    EXPECT_EQ(accuracy, LYXSDK::LyxDataType_Uint16);
    ASSERT_EQ(camera->SetGrabDataAccuracy(LYXSDK::LyxDataType_Uint32), 0);
    EXPECT_EQ(RemoteEnum("DepthDataType"), "Uint32_t");
    for (int refused : { 2, 0, 1, 5, -1, 100 }) {
        EXPECT_EQ(camera->SetGrabDataAccuracy(static_cast<LYXSDK::LyxDataType>(refused)), LYXSDK::kSetValueFailed)
            << refused;
        // Uint32_t was set just before the loop, so a refused value that was written anyway would
        // show here.
        EXPECT_EQ(RemoteEnum("DepthDataType"), "Uint32_t") << refused;
    }
    EXPECT_EQ(camera->GetGrabDataAccuracy(nullptr), LYXSDK::kInvalidParameter);
}

TEST_F(LineProfile, BatchCountIsRoundedUpToHundreds)
{
    ASSERT_EQ(camera->Open3D(), 0);
    struct Case {
        std::int32_t count;
        std::int64_t code;
        std::int64_t written;
    };
    // 150 rounds up to 200. 65500 is the largest count that works, since 65501 would round to
    // 65600, above the feature's maximum of 65535. The refused cases expect 100 because the
    // accepted case before them left that value, so the order of the rows matters.
    for (const Case& c : { Case { 150, 0, 200 }, Case { 65500, 0, 65500 }, Case { 100, 0, 100 },
             Case { 65501, LYXSDK::kInvalidParameter, 100 }, Case { 0, LYXSDK::kInvalidParameter, 100 },
             Case { 65536, LYXSDK::kInvalidParameter, 100 } }) {
        EXPECT_EQ(camera->SetBatchCount(LyxXmlSource_RemoteDevice, c.count), c.code) << c.count;
        EXPECT_EQ(RemoteInt("AcquisitionFrameCount"), c.written) << c.count;
        // The line count and the frame count are written together and must stay equal.
        EXPECT_EQ(RemoteInt("AcquisitionLineCount"), c.written) << c.count;
    }
    std::int32_t count = 0;
    EXPECT_EQ(camera->GetBatchCount(LyxXmlSource_RemoteDevice, &count), 0);
    EXPECT_EQ(count, 100);
    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Data), 0);
    // The count is valid, so only the running grab makes the call fail.
    EXPECT_EQ(camera->SetBatchCount(LyxXmlSource_RemoteDevice, 300), LYXSDK::kAlreadyGrabbing);
}

TEST_F(LineProfile, ProfileWithImageTakesTenBitsOfTheMiddleBytes)
{
    Start(LYXSDK::Lyx3DGrab_Data);
    // Ten bytes: two whole groups and two bytes that are ignored.
    stream.Push()
        .Pixels(3, 2, 1)
        .Chunk(Descriptor(0, false))
        .Chunk({ 0, 0x07, 0xFF, 0, 9, 0x01, 0x02, 9, 5, 5 })
        .Chunk({});
    LYXSDK::LyxImage image;
    LYXSDK::LyxImage grey;
    LYXSDK::Lyx3DIntArray profile;
    // Left over from before the grab; the length of 2 below shows that the grab replaces the
    // contents instead of appending.
    profile.Append(99);
    ASSERT_EQ(camera->Grab3DData(&image, &profile, &grey), 0);
    EXPECT_EQ(profile.Length(), 2);
    // The middle bytes 07 FF form 0x07FF, and its low ten bits are 0x3FF. The second group gives
    // 0x0102, which already fits in ten bits.
    EXPECT_EQ(profile[0], 0x3FF);
    EXPECT_EQ(profile[1], 0x102);
    ASSERT_EQ(grey.Width(), 2);
    // The grey value is the second byte of the group, taken whole, including the bit that the
    // ten-bit mask removes from the profile.
    EXPECT_EQ(static_cast<const std::uint8_t*>(grey.ImageData())[0], 0x07);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);

    // The other single grab answers 100100002 while this type runs, touching nothing.
    LYXSDK::Lyx3DIntArray contour;
    EXPECT_EQ(camera->Grab3DContour(&contour, &grey), LYXSDK::kInvalidParameter);
    EXPECT_EQ(grey.Width(), 2);
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

TEST_F(LineProfile, ContourAtSixteenBitsReadsPairsAndLeavesTheGreyImage)
{
    ASSERT_EQ(camera->Open3D(), 0);
    ASSERT_EQ(camera->SetGrabDataAccuracy(static_cast<LYXSDK::LyxDataType>(3)), 0); // 16-bit samples
    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Contour), 0);
    // At 16 bits each sample is two bytes with the high byte first, so 01 02 is 0x0102 and FF FE
    // is 0xFFFE. The fifth byte has no partner and is dropped.
    stream.Push().Chunk(Descriptor(0, false)).Chunk({ 0x01, 0x02, 0xFF, 0xFE, 7 }).Chunk({});
    LYXSDK::LyxImage grey;
    LYXSDK::Lyx3DIntArray profile;
    ASSERT_EQ(camera->Grab3DContour(&profile, &grey), 0);
    EXPECT_EQ(profile.Length(), 2);
    EXPECT_EQ(profile[0], 0x0102);
    EXPECT_EQ(profile[1], 0xFFFE);
    // Two-byte samples carry no grey value, so the caller's image is not touched.
    EXPECT_EQ(grey.Width(), 0);

    // The accuracy may change while the contour grab runs, and the next frame is decoded with the
    // new layout.
    ASSERT_EQ(camera->SetGrabDataAccuracy(LYXSDK::LyxDataType_Uint32), 0);
    stream.Push().Chunk(Descriptor(0, false)).Chunk({ 0x01, 0x02, 0x03, 200 }).Chunk({});
    ASSERT_EQ(camera->Grab3DContour(&profile, &grey), 0);
    EXPECT_EQ(profile.Length(), 1);
    // At 32 bits the first three bytes are the height, high byte first, and the fourth is the grey
    // value, 200 here.
    EXPECT_EQ(profile[0], 0x010203);
    ASSERT_EQ(grey.Width(), 1);
    EXPECT_EQ(static_cast<const std::uint8_t*>(grey.ImageData())[0], 200);
}

TEST_F(LineProfile, MalformedAndIncompleteFramesOfTheSingleGrabs)
{
    Start(LYXSDK::Lyx3DGrab_Contour);
    LYXSDK::LyxImage grey;
    LYXSDK::Lyx3DIntArray profile;
    // Only two chunks are pushed; without the third the frame is refused although its profile
    // bytes are present.
    stream.Push().Chunk(Descriptor(0, false)).Chunk({ 1, 2, 3, 4 });
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kChunkEmpty);
    // All three chunks are there, but the first is three plain bytes instead of a descriptor.
    stream.Push().Chunk({ 1, 2, 3 }).Chunk({ 1, 2, 3, 4 }).Chunk({});
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kChunkEmpty);
    // A chunk can report a size of 8 and still have no data, so the pointer has to be checked as
    // well as the size.
    stream.Push().Chunk(Descriptor(0, false)).BorrowedChunk(nullptr, 8).Chunk({});
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kChunkEmpty);
    stream.Push().Chunk(Descriptor(0, false)).Chunk({ 1, 2, 3, 4 }).Chunk({}).Incomplete();
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kImageIncomplete);
    // A failing result from the stream itself becomes kGrabException, unlike a frame that arrives
    // damaged.
    stream.Push(-23);
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), LYXSDK::kGrabException);
    ASSERT_EQ(camera->Stop3DGrab(), 0);

    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Data), 0);
    LYXSDK::LyxImage image;
    stream.Push().Pixels(1, 1, 0).Chunk(Descriptor(0, false)).Chunk({}).Chunk({}).Incomplete();
    // The grab with a camera image reports an incomplete frame with a different code than the
    // contour grab above.
    EXPECT_EQ(camera->Grab3DData(&image, &profile, &grey), LYXSDK::kImageDataInvalid);
    // A profile chunk without data is no error here: the profile stays empty.
    stream.Push().Pixels(1, 1, 0).Chunk(Descriptor(0, false)).BorrowedChunk(nullptr, 8).Chunk({});
    EXPECT_EQ(camera->Grab3DData(&image, &profile, &grey), 0);
    EXPECT_EQ(profile.Length(), 0);
    // Frames must go back to the stream on the failing paths too, not only after a successful
    // grab.
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

// Each single grab asks the API log for its grab time; only the grab with the camera image names its frame.
TEST_F(LineProfile, SingleGrabsLogTheirGrabTime)
{
    viewerlogic::testing::TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // Made before any file is opened, because std::ofstream does not create directories.
    std::filesystem::create_directories(dir.path() / "LyxCamera");
    std::filesystem::current_path(dir.path());
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the time stamp is changed; closing later could overwrite the stamp.
    std::ofstream(LYXSDK::LyxLogSystem::kConfigFile) << "[global]\nInfoLevel = L_All\n";
    // A stamp no earlier settings file had, so the filter reads this one.
    std::filesystem::last_write_time(
        LYXSDK::LyxLogSystem::kConfigFile, std::filesystem::file_time_type::clock::now() + std::chrono::hours(48));

    Start(LYXSDK::Lyx3DGrab_Data);
    LYXSDK::LyxImage image;
    LYXSDK::LyxImage grey;
    LYXSDK::Lyx3DIntArray profile;
    stream.Push().Pixels(1, 1, 0).Chunk(Descriptor(0, false)).Chunk({ 0, 1, 2, 3 }).Chunk({});
    EXPECT_EQ(camera->Grab3DData(&image, &profile, &grey), 0);
    ASSERT_EQ(camera->Stop3DGrab(), 0);
    ASSERT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Contour), 0);
    stream.Push().Chunk(Descriptor(0, false)).Chunk({ 1, 2, 3, 4 }).Chunk({});
    EXPECT_EQ(camera->Grab3DContour(&profile, &grey), 0);
    // Log lines may still be buffered, so they are flushed before the file is read back.
    LYXSDK::m_logSystem.flush();

    std::vector<std::string> lines;
    std::ifstream in(LYXSDK::LyxLogSystem::kLogFile);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The working directory belongs to the whole process, so it is restored before the checks and
    // before the temporary directory goes away.
    std::filesystem::current_path(previous);
    const auto count = [&](const std::string& text) {
        return std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // The exact zero holds only while no time passes on the clock that measures the grab. The two
    // messages differ in punctuation and are matched as they are written.
    EXPECT_EQ(count("Grab3DData time-consuming: 0.000000"), 1);
    EXPECT_EQ(count("Grab3DContour,time-consuming: 0.000000"), 1);
    // Two grabs were made, but one line is expected, since the contour grab has no camera image to
    // name.
    EXPECT_EQ(count("Image Frame ID: "), 1);
}

using AreaCamera = LogicFixture;

TEST_F(AreaCamera, ThreeDimensionalOperationsAreNotSupported)
{
    // Opening through the 3D call succeeds for an area camera; the operations after it are what it
    // refuses.
    ASSERT_EQ(camera->Open3D(), 0);
    EXPECT_EQ(camera->Start3DGrab(LYXSDK::Lyx3DGrab_Data), LYXSDK::kNotSupported);
    EXPECT_EQ(camera->SetBatchCount(LyxXmlSource_RemoteDevice, 100), LYXSDK::kNotSupported);
    LYXSDK::LyxRangeImage range;
    LYXSDK::LyxImage intensity;
    EXPECT_EQ(camera->Grab3DBatchData(&range, &intensity), LYXSDK::kNotSupported);
    EXPECT_EQ(camera->Stop3DGrab(), LYXSDK::kNotSupported);
}

} // namespace

namespace {

using ThreeDHandle = sdktest::LineProfileFixture;

TEST_F(ThreeDHandle, HandlesForwardToTheirCameraAndCopiesShareIt)
{
    LYXSDK::Lyx3DCamera handle;
    // The handle is given the fixture's own camera as a raw pointer, so the calls below reach the
    // same object that the fixture set up.
    LYXSDK::SetWrapperValue(&handle, camera.get());
    const LYXSDK::Lyx3DCamera copy = handle;
    ASSERT_EQ(handle.Open(), 0);
    // Asks a further copy of a copy made before Open; it reports open because the state lives in
    // the shared camera and not in the handle.
    EXPECT_TRUE(LYXSDK::Lyx3DCamera(copy).IsOpen());
    EXPECT_EQ(handle.SetBatchCount(150), 0);
    std::int32_t count = 0;
    EXPECT_EQ(handle.GetBatchCount(&count), 0);
    // The count passes through the same rounding as on the camera itself: 150 becomes 200.
    EXPECT_EQ(count, 200);
    LYXSDK::LyxNode node;
    // The description has only ExposureTimeAbs, so the lookup has to fall back to that name, whose
    // value is 100.0.
    ASSERT_EQ(handle.GetNode("ExposureTime", &node), 0);
    float exposure = 0;
    EXPECT_EQ(node.GetFloat(&exposure, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(exposure, 100.0f);
    // Each call returns a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<LYXSDK::LyxCameraAttribute> first(handle.Attribute());
    std::unique_ptr<LYXSDK::LyxCameraAttribute> second(handle.Attribute());
    EXPECT_NE(first.get(), second.get());
    // Deleting one attribute object must not invalidate the texts of the other.
    first.reset();
    EXPECT_STREQ(second->CameraSerialNumber(), "S1");
    EXPECT_EQ(handle.Close(), 0);
}

} // namespace
