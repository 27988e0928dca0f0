// Logical camera: grab results and their codes, frames never left outstanding, raw images, time-out, opening.
#include "logic_fixture.h"
#include "sdk_codes.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using sdktest::LogicFixture;

// Three outcomes are pinned: the listed failures share one SDK code, -11 alone means a time-out,
// and other values come back unchanged. The neighbours -6 and -27 mark where the translated ranges
// end.
TEST(LogicCameraCodes, AccessLayerGrabResultsBecomeSdkCodes)
{
    for (int code : { -1, -2, -3, -4, -5, -10, -12, -13, -14, -15, -21, -22, -23, -24, -25, -26 }) {
        EXPECT_EQ(LYXSDK::LogicCamera::ErrorCodeTrans(code, nullptr), LYXSDK::kGrabException) << code;
    }
    EXPECT_EQ(LYXSDK::LogicCamera::ErrorCodeTrans(-11, nullptr), LYXSDK::kGrabTimeout);
    for (std::int64_t code : { 0, -6, -27, 5, 100100016 }) {
        EXPECT_EQ(LYXSDK::LogicCamera::ErrorCodeTrans(code, nullptr), code) << code;
    }
}

using LogicCameraGrab = LogicFixture;

TEST_F(LogicCameraGrab, FailedGrabsAnswerTheirCodeAndLeaveNoFrameOutstanding)
{
    OpenAndStart();
    LYXSDK::LyxImage image;
    // A bare code brings no frame along, so this grab has nothing to give back.
    stream.PushCode(-11);
    EXPECT_EQ(camera->Grab(&image, nullptr), LYXSDK::kGrabTimeout);
    // An incomplete buffer comes with its frame, which goes back at once.
    stream.Push(-23).Pixels(4, 2, 0);
    EXPECT_EQ(camera->Grab(&image, nullptr), LYXSDK::kGrabException);
    // A frame handed out without error but not complete.
    stream.Push().Pixels(4, 2, 0).Incomplete();
    EXPECT_EQ(camera->Grab(&image, nullptr), LYXSDK::kImageIncomplete);
    // The time-out made no frame and the two failures after it made one each. Both must be back
    // with the stream although Grab answered an error, or its buffers would run out in time.
    EXPECT_EQ(stream.ledger.made, 2);
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
    // The caller's image is left untouched by a failed grab, even when a frame with pixels did
    // arrive.
    EXPECT_EQ(image.Width(), 0);
}

TEST_F(LogicCameraGrab, GoodFrameIsCopiedWithItsFirstChunkAndReleased)
{
    OpenAndStart();
    // The pixels count up from 10, so the eighth is 17. Of the two chunks the one holding 9 must
    // not show up in the result.
    stream.Push().Pixels(4, 2, 10).Chunk({ 1, 0, 3 }).Chunk({ 9 });
    LYXSDK::LyxImage image;
    LYXSDK::LyxChunkData chunk;
    ASSERT_EQ(camera->Grab(&image, &chunk), 0);
    // The frame is already back before the pixels are looked at, so the image has to hold its own
    // copy.
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
    ASSERT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Step(), 4);
    const auto* pixels = static_cast<const std::uint8_t*>(image.ImageData());
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[7], 17);
    const std::uint8_t first[] = { 1, 0, 3 };
    EXPECT_TRUE(chunk == LYXSDK::LyxChunkData(first, 3));

    // Without chunks the chunk object keeps the previous frame's; a null chunk object is fine.
    stream.Push().Pixels(2, 2, 0);
    ASSERT_EQ(camera->Grab(&image, &chunk), 0);
    EXPECT_EQ(chunk.getLength(), 3u);
    stream.Push().Pixels(2, 2, 0);
    EXPECT_EQ(camera->Grab(&image, nullptr), 0);
}

// The order of the checks shows in the codes: a null image is refused before the camera's state is
// looked at, then comes whether it is open, then whether it is grabbing.
TEST_F(LogicCameraGrab, ArgumentAndStateChecks)
{
    LYXSDK::LyxImage image;
    EXPECT_EQ(camera->Grab(nullptr, nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(camera->Grab(&image, nullptr), LYXSDK::kNotOpen);
    EXPECT_EQ(camera->SetGrabTimeout(10), LYXSDK::kNotOpen);
    ASSERT_EQ(camera->Open(nullptr), 0);
    EXPECT_EQ(camera->Grab(&image, nullptr), LYXSDK::kNotGrabbing);
    EXPECT_EQ(camera->SetGrabTimeout(0), LYXSDK::kInvalidParameter);
    EXPECT_EQ(camera->SetGrabTimeout(-5), LYXSDK::kInvalidParameter);
    // Refused values leave the time-out as it was, here still at the 5000 it starts with.
    EXPECT_EQ(camera->GrabTimeout(), 5000);
    EXPECT_EQ(camera->SetGrabTimeout(10), 0);
    EXPECT_EQ(camera->GrabTimeout(), 10);
    EXPECT_EQ(camera->SetGrabBufferCount(6), 0);
    std::uint32_t count = 0;
    EXPECT_EQ(camera->GetGrabBufferCount(&count), 0);
    EXPECT_EQ(count, 6u);
}

TEST_F(LogicCameraGrab, StopWhileWaitingAnswersNotGrabbing)
{
    OpenAndStart();
    std::int64_t code = 0;
    std::thread waiter([&] {
        LYXSDK::LyxImage image;
        code = camera->Grab(&image, nullptr);
    });
    // Waits until the grab has reached the stream. Stopping sooner would let Grab fail its state
    // check at the start, and the wake-up from a wait would go untested.
    while (stream.Grabs() == 0) {
        std::this_thread::yield();
    }
    camera->StopGrab();
    // The join also orders the threads: code is a plain integer written by the waiter and may be
    // read here and no earlier.
    waiter.join();
    EXPECT_EQ(code, LYXSDK::kNotGrabbing);
}

// A raw image lends out the stream's frame itself, not a copy, so it counts as outstanding until
// the matching release. Releasing null is allowed and answers 0.
TEST_F(LogicCameraGrab, RawImagesCarryTheFrameUntilReturned)
{
    OpenAndStart();
    stream.Push().Pixels(2, 1, 0);
    void* raw = nullptr;
    ASSERT_EQ(camera->GetRawImage(&raw, false), 0);
    auto* record = static_cast<LYXSDK::_RawImageData*>(raw);
    EXPECT_EQ(record->image->GetImageWidth(), 2u);
    EXPECT_EQ(record->scaler, 0);
    EXPECT_EQ(stream.ledger.Outstanding(), 1);
    EXPECT_EQ(camera->ReleaseRawImage(raw), 0);
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
    EXPECT_EQ(camera->ReleaseRawImage(nullptr), 0);

    stream.Push(-23);
    // raw still holds the address of the record released above; a failed call must overwrite it
    // with null so that the caller cannot use it again.
    EXPECT_EQ(camera->GetRawImage(&raw, false), LYXSDK::kGrabException);
    EXPECT_EQ(raw, nullptr);

    stream.Push().Pixels(2, 1, 0);
    void* frame = nullptr;
    // The bare frame follows the same rule of one release for one get, through its own pair of
    // calls.
    ASSERT_EQ(camera->GetIimage(&frame), 0);
    EXPECT_EQ(stream.ledger.Outstanding(), 1);
    EXPECT_EQ(camera->ReleaseIimage(frame), 0);
    EXPECT_EQ(camera->ReleaseIimage(nullptr), 0);
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

TEST_F(LogicCameraGrab, ThreeDimensionalRawImagesMirrorTheCameraFeatures)
{
    OpenAndStart();
    // The features are set before the grab, as the record carries their values from that time.
    // Extraction and calibration are not set here and stay false, which shows that the flags are
    // not mixed up.
    SetRemoteInt("Scaler", 250);
    SetRemoteInt("EnableImageValue", 1);
    SetRemoteInt("BatchEnableValue", 1);
    stream.Push().Pixels(2, 1, 0);
    void* raw = nullptr;
    ASSERT_EQ(camera->GetRawImage(&raw, true), 0);
    // A reference into the raw image, so the release has to come after the last look at it.
    const auto& record = *static_cast<LYXSDK::_RawImageData*>(raw);
    EXPECT_EQ(record.scaler, 250);
    EXPECT_FALSE(record.extraction);
    EXPECT_TRUE(record.imageEnabled);
    EXPECT_FALSE(record.calibration);
    EXPECT_TRUE(record.batch);
    camera->ReleaseRawImage(raw);
}

// The card file is applied after the connection is made, and its failure does not undo the
// opening. A caller who gets kConfigFileError therefore still has to call Close before opening
// again.
TEST_F(LogicCameraGrab, OpenWithACardFileThatCannotBeReadKeepsTheCameraOpen)
{
    EXPECT_EQ(camera->Open("/nonexistent/card.cfg"), LYXSDK::kConfigFileError);
    EXPECT_TRUE(camera->IsOpen());
    EXPECT_EQ(camera->Close(), 0);
    EXPECT_EQ(camera->Open(""), 0);
    EXPECT_EQ(camera->Open(nullptr), LYXSDK::kAlreadyOpen);
}

} // namespace
