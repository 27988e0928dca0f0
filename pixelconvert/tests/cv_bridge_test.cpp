// The OpenCV bridge: result codes and PNG round trips of LyxSaveImage, and the recorder's AVI output.
#include "cvbridge/LyxCvBridge.h"
#include "lyx/imgtool_testing/guard_buffer.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, named after the process and the test, so that test
// processes running side by side do not touch each other's files. A test can also list this
// directory to see everything the bridge left behind.
class CvBridge : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("cvbridge_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    // Runs after a failed ASSERT as well, so files of a broken test do not pile up.
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

TEST_F(CvBridge, SaveImageRoundTripsThroughPng)
{
    struct Case {
        std::uint64_t type;
        int cv_type;
    };
    // One and three channels, each at 8 and 16 bits. The samples must come back in the order in
    // which they were passed, for 0x02300033 too.
    const Case cases[]
        = { { 0x01080001, CV_8UC1 }, { 0x01100007, CV_16UC1 }, { 0x02180015, CV_8UC3 }, { 0x02300033, CV_16UC3 } };
    for (const auto& c : cases) {
        cv::Mat image(3, 5, c.cv_type);
        // The upper bound of randu is exclusive, so the values stop at 254 and 65534.
        cv::randu(image, 0, c.cv_type == CV_8UC1 || c.cv_type == CV_8UC3 ? 255 : 65535);
        const std::string file = path("round.png");
        // LyxSaveImage takes rows before columns. A newly created cv::Mat has no gaps between its
        // rows, so its data can be passed as one packed block.
        ASSERT_EQ(LyxSaveImage(file.c_str(), 3, 5, c.type, image.data), 0);
        // The default read mode would turn the image into 8-bit BGR and hide a lost depth or
        // channel count.
        const cv::Mat back = cv::imread(file, cv::IMREAD_UNCHANGED);
        // Must be fatal, because cv::norm raises an error when the two types differ.
        ASSERT_EQ(back.type(), c.cv_type);
        EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0.0) << std::hex << c.type;
    }
}

TEST_F(CvBridge, SaveImageCodes)
{
    const std::vector<std::uint8_t> data(64, 7);
    const std::string png = path("x.png");
    EXPECT_EQ(LyxSaveImage(nullptr, 2, 3, 0x01080001, data.data()), 100100002);
    EXPECT_EQ(LyxSaveImage(png.c_str(), 0, 3, 0x02200016, data.data()), 100100002); // before the type is looked at
    EXPECT_EQ(LyxSaveImage(png.c_str(), 2, 0, 0x01080001, data.data()), 100100002);
    EXPECT_EQ(LyxSaveImage(png.c_str(), -2, 3, 0x01080001, data.data()), 100100002);
    EXPECT_EQ(LyxSaveImage(png.c_str(), 2, -3, 0x01080001, data.data()), 100100002);
    // A type of 0 counts as a missing argument, unlike a nonzero type that is not supported, which
    // has its own code below.
    EXPECT_EQ(LyxSaveImage(png.c_str(), 2, 3, 0, data.data()), 100100002);
    EXPECT_EQ(LyxSaveImage(png.c_str(), 2, 3, 0x01080001, nullptr), 100100002);
    EXPECT_EQ(LyxSaveImage(png.c_str(), 2, 3, 0x02200016, data.data()), 100100052);
    // Each call so far was refused before a file was created.
    EXPECT_FALSE(fs::exists(png));
    // No encoder for the extension: OpenCV raises, the bridge answers with a code.
    EXPECT_EQ(LyxSaveImage(path("x.unknownext").c_str(), 2, 3, 0x01080001, data.data()), 100100010);
    // Here the encoder exists but the file cannot be opened, which gets a different code from the
    // raised error above.
    EXPECT_EQ(LyxSaveImage(path("missing/dir/x.png").c_str(), 2, 3, 0x01080001, data.data()), 100100058);
}

TEST_F(CvBridge, SaveImageReadsExactlyRowsTimesCols)
{
    // The buffer ends at an inaccessible page, so reading each 3-byte row as if it were padded to
    // 4 bytes would crash.
    lyx::imgtool_testing::GuardBuffer pixels(6, 0x42); // 2 rows, 3 columns of Mono8
    const std::string bmp = path("g.bmp");
    ASSERT_EQ(LyxSaveImage(bmp.c_str(), 2, 3, 0x01080001, pixels.data()), 0);
    const cv::Mat back = cv::imread(bmp, cv::IMREAD_GRAYSCALE);
    // Swapped dimensions would read the same six bytes, so only the size read back can reveal
    // them.
    EXPECT_EQ(back.rows, 2);
    EXPECT_EQ(back.cols, 3);
}

TEST_F(CvBridge, RecorderWritesAnAviWhoseFrameCountReadsBack)
{
    LyxIVideoRecorder* rec = LyxCreateVideoRecorder();
    ASSERT_NE(rec, nullptr);
    // WriteFrame takes no size, so the buffer must match what StartRecording was told: 64 x 48
    // pixels of 3 bytes, 9216 in all.
    std::vector<std::uint8_t> frame(64 * 48 * 3);
    EXPECT_FALSE(rec->WriteFrame(frame.data())); // nothing started yet
    const std::string avi = path("clip.avi");
    EXPECT_FALSE(rec->StartRecording(nullptr, 64, 48, 10, 90, true));
    EXPECT_FALSE(rec->StartRecording(avi.c_str(), 0, 48, 10, 90, true));
    EXPECT_FALSE(rec->StartRecording(avi.c_str(), 64, 48, 0, 90, true));
    // The same recorder starts normally after three refused attempts, so a refusal must leave no
    // state behind.
    ASSERT_TRUE(rec->StartRecording(avi.c_str(), 64, 48, 10, 90, true));
    for (int i = 0; i < 7; ++i) {
        std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(30 * i));
        EXPECT_TRUE(rec->WriteFrame(frame.data()));
    }
    // A null frame is refused but does not end the recording, and it is not counted in the 7
    // frames read back below.
    EXPECT_FALSE(rec->WriteFrame(nullptr));
    EXPECT_TRUE(rec->StopRecording());
    EXPECT_FALSE(rec->WriteFrame(frame.data()));
    // Stopping again with nothing in progress still answers true.
    EXPECT_TRUE(rec->StopRecording());

    cv::VideoCapture cap(avi);
    ASSERT_TRUE(cap.isOpened());
    EXPECT_EQ(static_cast<int>(cap.get(cv::CAP_PROP_FRAME_COUNT)), 7);
    EXPECT_EQ(static_cast<int>(cap.get(cv::CAP_PROP_FRAME_WIDTH)), 64);

    // A file that cannot be opened is reported as such, whatever the quality setting answers.
    EXPECT_FALSE(rec->StartRecording(path("missing/dir/clip.avi").c_str(), 64, 48, 10, 90, true));
    // The failed start must leave the recorder idle, although it had recorded successfully before.
    EXPECT_FALSE(rec->WriteFrame(frame.data()));
    LyxReleaseVideoRecorder(rec);
    LyxReleaseVideoRecorder(nullptr);
}

// A recording whose process is killed leaves its hidden file; the next recording of the same name removes it.
TEST_F(CvBridge, RecordingAfterAKilledOneLeavesOnlyTheVideo)
{
    const std::string avi = path("killed.avi");
    // Tells the parent when the child has written its frames, so the kill always lands in the
    // middle of a recording.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child uses no test assertions, since their failures would be recorded only in its own
    // copy of the process. Its outcome travels through the pipe as one byte. It then waits with
    // the recorder still open, so nothing finishes the file before SIGKILL.
    if (child == 0) {
        LyxIVideoRecorder* rec = LyxCreateVideoRecorder();
        std::vector<std::uint8_t> frame(64 * 48 * 3, 77);
        bool ok = rec->StartRecording(avi.c_str(), 64, 48, 10, 90, true);
        for (int i = 0; ok && i < 5; ++i)
            ok = rec->WriteFrame(frame.data());
        const char answer = ok ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    // Blocks until the child answers. The parent has closed its own write end, so a child that
    // dies early makes this return 0 instead of hanging.
    EXPECT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "the killed one's file";
    // The final name appears only once a recording is finished; until then the data is in the
    // hidden file.
    EXPECT_FALSE(fs::exists(avi));

    LyxIVideoRecorder* rec = LyxCreateVideoRecorder();
    std::vector<std::uint8_t> frame(64 * 48 * 3, 99);
    ASSERT_TRUE(rec->StartRecording(avi.c_str(), 64, 48, 10, 90, true));
    EXPECT_TRUE(rec->WriteFrame(frame.data()));
    EXPECT_TRUE(rec->StopRecording());
    LyxReleaseVideoRecorder(rec);
    std::vector<std::string> left;
    // The iterator lists hidden files too, so a leftover from the killed process would be found
    // here.
    for (const auto& entry : fs::directory_iterator(m_dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "killed.avi" });
}

TEST_F(CvBridge, RecordingKeepsFractionalRates)
{
    LyxIVideoRecorder* rec = LyxCreateVideoRecorder();
    const std::string avi = path("rate.avi");
    std::vector<std::uint8_t> frame(32 * 16 * 3, 77);
    // Each round records to the same path, so a start must replace the previous video: the count
    // stays 3 instead of growing.
    for (double fps : { 12.5, 29.97, 0.5, 10.0, 1.0 }) {
        ASSERT_TRUE(LyxStartRecordingAtRate(rec, avi.c_str(), 32, 16, fps, 90, true)) << fps;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(rec->WriteFrame(frame.data())) << fps;
        EXPECT_TRUE(rec->StopRecording()) << fps;
        cv::VideoCapture cap(avi);
        ASSERT_TRUE(cap.isOpened()) << fps;
        // Tight enough to catch rounding to whole rates, such as 29.97 stored as 30 or 12.5 as 12.
        EXPECT_NEAR(cap.get(cv::CAP_PROP_FPS), fps, 1e-3) << fps;
        EXPECT_EQ(static_cast<int>(cap.get(cv::CAP_PROP_FRAME_COUNT)), 3) << fps;
    }
    // NaN needs its own case because it compares false with everything, so a plain test for fps <=
    // 0 would let it through.
    for (double fps : { 0.0, -1.0, std::nan(""), HUGE_VAL })
        EXPECT_FALSE(LyxStartRecordingAtRate(rec, avi.c_str(), 32, 16, fps, 90, true)) << fps;
    EXPECT_FALSE(LyxStartRecordingAtRate(nullptr, avi.c_str(), 32, 16, 12.5, 90, true));
    EXPECT_FALSE(LyxStartRecordingAtRate(rec, nullptr, 32, 16, 12.5, 90, true));
    LyxReleaseVideoRecorder(rec);
}

TEST_F(CvBridge, GreyRecordingAndReleaseWhileRecording)
{
    LyxIVideoRecorder* rec = LyxCreateVideoRecorder();
    const std::string avi = path("grey.avi");
    ASSERT_TRUE(rec->StartRecording(avi.c_str(), 32, 16, 25, 50, false));
    // With the colour flag false a frame is one byte a pixel, 512 here instead of 1536.
    std::vector<std::uint8_t> frame(32 * 16, 128);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rec->WriteFrame(frame.data()));
    LyxReleaseVideoRecorder(rec); // finishes the file
    cv::VideoCapture cap(avi);
    ASSERT_TRUE(cap.isOpened());
    EXPECT_EQ(static_cast<int>(cap.get(cv::CAP_PROP_FRAME_COUNT)), 3);
}

} // namespace
