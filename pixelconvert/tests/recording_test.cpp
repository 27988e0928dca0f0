// Recordings: past the size of one RIFF list, with frames that cannot be encoded, in every container, on
// full disks and after killed recordings.
#include "avi_index.h"
#include "cvbridge/LyxCvBridge.h"
#include "full_disk.h"
#include "recording.h"

#include <csignal>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using cvbridge::AviLimits;
using cvbridge::Recording;
using cvbridge::RecordingFormat;
using lyx::testing::readFile;
using lyx::testing::writeFile;

constexpr std::uint32_t kWidth = 48;
constexpr std::uint32_t kHeight = 32;

// Frame k: a smooth gradient raised by 17 k, so each frame can be told from its neighbours.
std::vector<std::uint8_t> frameOf(int k, bool colour = true)
{
    const std::size_t channels = colour ? 3 : 1;
    std::vector<std::uint8_t> frame(kWidth * kHeight * channels);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::size_t pixel = i / channels, x = pixel % kWidth, y = pixel / kWidth;
        frame[i]
            = static_cast<std::uint8_t>((static_cast<std::size_t>(k) * 17 + x + 2 * y + (i % channels) * 40) & 0xff);
    }
    return frame;
}

int framesOf(const fs::path& path, int api)
{
    cv::VideoCapture capture(path.string(), api);
    if (!capture.isOpened())
        return -1;
    int frames = 0;
    cv::Mat image;
    while (capture.read(image) && !image.empty())
        ++frames;
    return frames;
}

std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RecordingTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("recording-" + std::to_string(::getpid()) + "-"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// The file's 32-bit sizes end at 4 GiB, where OpenCV's own writer threw out of its destructor. Lists of
// a few KiB here stand for the 1 GiB ones of real recordings.
TEST_F(RecordingTest, RecordingsPastOneListGoOnInExtensionsAndReadBackWhole)
{
    const fs::path avi = dir_ / "long.avi";
    constexpr int kFrames = 120;
    auto recording = Recording::start(avi, { kWidth, kHeight, 25, 90, true }, cvbridge::encodeJpeg, { 16 << 10, 64 });
    ASSERT_TRUE(recording);
    for (int k = 0; k < kFrames; ++k)
        ASSERT_TRUE(recording->write(frameOf(k).data())) << k;
    ASSERT_TRUE(recording->finish());

    const std::string bytes = readFile(avi);
    std::size_t extensions = 0;
    for (std::size_t at = bytes.find("AVIX"); at != std::string::npos; at = bytes.find("AVIX", at + 4))
        ++extensions;
    EXPECT_GE(extensions, 3u) << bytes.size() << " bytes";
    EXPECT_TRUE(cvbridge::CompleteAvi(avi, kFrames));
    EXPECT_FALSE(cvbridge::CompleteAvi(avi, kFrames - 1));
    // Cut anywhere, the file is no longer whole.
    for (const std::size_t cut : { bytes.size() / 3, bytes.size() - bytes.size() / 5, bytes.size() - 1 }) {
        writeFile(dir_ / "cut.avi", bytes.substr(0, cut));
        EXPECT_FALSE(cvbridge::CompleteAvi(dir_ / "cut.avi", kFrames)) << cut;
    }
    // FFmpeg reads the OpenDML indexes; every frame is there and in order.
    cv::VideoCapture capture(avi.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), kFrames);
    cv::Mat image;
    for (int k = 0; k < kFrames; ++k) {
        ASSERT_TRUE(capture.read(image)) << k;
        auto distance = [&](int j) {
            std::vector<std::uint8_t> pixels = frameOf(j);
            return cv::norm(image, cv::Mat(kHeight, kWidth, CV_8UC3, pixels.data()), cv::NORM_L1);
        };
        EXPECT_LT(distance(k), distance(k + 1)) << k;
        EXPECT_LT(distance(k), distance(k - 1)) << k;
    }
    EXPECT_FALSE(capture.read(image));
    // Readers of AVI 1.0 alone (OpenCV's own) see the frames of the first list.
    const int first = framesOf(avi, cv::CAP_OPENCV_MJPEG);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kFrames);

    // At the longest file the header can index, further frames are refused and counted; the rest is whole.
    auto full = Recording::start(avi, { kWidth, kHeight, 25, 90, true }, cvbridge::encodeJpeg, { 16 << 10, 2 });
    ASSERT_TRUE(full);
    int written = 0;
    for (int k = 0; k < kFrames; ++k)
        written += full->write(frameOf(k).data()) ? 1 : 0;
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kFrames);
    EXPECT_EQ(full->dropped(), static_cast<std::uint64_t>(kFrames - written));
    ASSERT_TRUE(full->finish());
    EXPECT_EQ(framesOf(avi, cv::CAP_FFMPEG), written);
}

// OpenCV's own Motion-JPEG encoder threw in the middle of a frame, leaving part of it in the file.
TEST_F(RecordingTest, FramesThatCannotBeEncodedAreLeftOutAndTheRestKept)
{
    const fs::path avi = dir_ / "bad-frames.avi";
    int call = 0;
    auto encoder = [&call](const cv::Mat& frame, int quality, std::vector<unsigned char>& jpeg) {
        ++call;
        if (call == 4)
            throw cv::Exception(cv::Error::StsAssert, "len >= 0 && len < 32", "put_bits", __FILE__, __LINE__);
        if (call == 9)
            return false;
        if (call == 12) {
            jpeg.clear();
            return true;
        }
        return cvbridge::encodeJpeg(frame, quality, jpeg);
    };
    auto recording = Recording::start(avi, { kWidth, kHeight, 25, 90, false }, encoder);
    ASSERT_TRUE(recording);
    std::vector<bool> answers;
    for (int k = 0; k < 20; ++k)
        answers.push_back(recording->write(frameOf(k, false).data()));
    EXPECT_FALSE(answers[3]);
    EXPECT_FALSE(answers[8]);
    EXPECT_FALSE(answers[11]);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 17);
    EXPECT_EQ(recording->dropped(), 3u);
    ASSERT_TRUE(recording->finish());
    EXPECT_EQ(framesOf(avi, cv::CAP_OPENCV_MJPEG), 17);
    EXPECT_EQ(framesOf(avi, cv::CAP_FFMPEG), 17);
}

// The frames OpenCV's own encoder refuses: 640x480 Mono8 at quality 90 with fine detail. Its writer threw
// "len >=0 && len < 32" in put_bits for every one of these (and for 1 in 300 of plain noise).
TEST_F(RecordingTest, DetailedMonoFramesAtHighQualityAreAllRecorded)
{
    const fs::path avi = dir_ / "detailed.avi";
    LyxIVideoRecorder* recorder = LyxCreateVideoRecorder();
    ASSERT_TRUE(recorder->StartRecording(avi.c_str(), 640, 480, 30, 90, false));
    cv::Mat frame(480, 640, CV_8UC1);
    cv::RNG rng(95);
    constexpr int kFrames = 30;
    for (int k = 0; k < kFrames; ++k) {
        for (int y = 0; y < frame.rows; ++y) {
            for (int x = 0; x < frame.cols; ++x)
                frame.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(((x + y + k) & 0xff) ^ rng.uniform(0, 16));
        }
        EXPECT_TRUE(recorder->WriteFrame(frame.data)) << k;
    }
    EXPECT_EQ(LyxRecordingDroppedFrames(recorder), 0u);
    EXPECT_TRUE(recorder->StopRecording());
    LyxReleaseVideoRecorder(recorder);
    EXPECT_EQ(framesOf(avi, cv::CAP_OPENCV_MJPEG), kFrames);
}

// Every name a recording takes is checked as it is read back; names of other containers are refused.
TEST_F(RecordingTest, EveryContainerIsReadBackAndOthersRefused)
{
    for (const char* name : { "clip.avi", "clip.AVI", "clip.mkv", "clip.mp4" }) {
        SCOPED_TRACE(name);
        const fs::path path = dir_ / name;
        writeFile(path, "old");
        LyxIVideoRecorder* recorder = LyxCreateVideoRecorder();
        ASSERT_TRUE(LyxStartRecordingAtRate(recorder, path.c_str(), kWidth, kHeight, 12.5, 90, true));
        for (int k = 0; k < 10; ++k)
            EXPECT_TRUE(recorder->WriteFrame(frameOf(k).data()));
        EXPECT_TRUE(recorder->StopRecording());
        LyxReleaseVideoRecorder(recorder);
        EXPECT_EQ(framesOf(path, cv::CAP_FFMPEG), 10);
        fs::remove(path);
    }
    for (const char* name : { "clip.mov", "clip.wmv", "clip", "clip.avi.txt", ".avi" }) {
        SCOPED_TRACE(name);
        LyxIVideoRecorder* recorder = LyxCreateVideoRecorder();
        EXPECT_FALSE(recorder->StartRecording((dir_ / name).c_str(), kWidth, kHeight, 25, 90, true));
        EXPECT_FALSE(recorder->WriteFrame(frameOf(0).data()));
        LyxReleaseVideoRecorder(recorder);
    }
    EXPECT_TRUE(entries(dir_).empty());
}

// A cut file of any container never replaces the old one; one that fits does, and reads back whole.
TEST(RecordingFullDisk, EveryContainerKeepsTheOldFileWhenTheRoomRunsOut)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why, 4 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    const std::string old(5000, 'o');
    for (const char* name : { "video.avi", "video.mkv", "video.mp4" }) {
        for (const std::size_t room :
            { std::size_t { 0 }, std::size_t { 8 } << 10, std::size_t { 64 } << 10, std::size_t { 1 } << 20 }) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(room >> 10) + " KiB free");
            const fs::path path = disk->dir() / name;
            writeFile(path, old);
            disk->fill(room);
            LyxIVideoRecorder* recorder = LyxCreateVideoRecorder();
            bool saved = LyxStartRecordingAtRate(recorder, path.c_str(), 320, 240, 25, 90, false);
            cv::Mat frame(240, 320, CV_8UC1);
            cv::RNG rng(7);
            for (int k = 0; saved && k < 10; ++k) {
                rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
                recorder->WriteFrame(frame.data);
            }
            saved = recorder->StopRecording() && saved;
            LyxReleaseVideoRecorder(recorder);
            if (saved)
                EXPECT_EQ(framesOf(path, cv::CAP_FFMPEG), 10);
            else
                EXPECT_EQ(readFile(path), old);
            EXPECT_FALSE(room == 0 && saved);
            EXPECT_TRUE(room < (512u << 10) || saved) << "1 MiB holds the ~300 KiB video";
            EXPECT_EQ(disk->entries(), std::vector<std::string> { name });
            disk->drain();
            fs::remove(path);
        }
    }
}

// Three recordings killed mid-way leave their hidden files; a later recording of another name, in a
// process of its own, removes them all.
TEST_F(RecordingTest, KilledRecordingsAreRemovedByTheNextSaveIntoTheFolder)
{
    // Each child records and waits; true when it got as far.
    auto record = [&](const fs::path& name, bool finish, pid_t& child) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        child = ::fork();
        if (child == 0) {
            // Leaked when killed: the process ends while it records.
            LyxIVideoRecorder* recorder = LyxCreateVideoRecorder();
            bool ok = recorder->StartRecording(name.c_str(), kWidth, kHeight, 25, 90, true);
            for (int f = 0; ok && f < 5; ++f)
                ok = recorder->WriteFrame(frameOf(f).data());
            if (finish) {
                ok = ok && recorder->StopRecording();
                LyxReleaseVideoRecorder(recorder);
            }
            const char answer = ok ? 'y' : 'n';
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &answer, 1);
            if (!finish)
                ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        return answer == 'y';
    };
    pid_t children[3];
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(record(dir_ / ("recording-" + std::to_string(k) + ".avi"), false, children[k]));
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(entries(dir_).size(), 3u) << "each killed recording's hidden file";
    pid_t fourth = 0;
    EXPECT_TRUE(record(dir_ / "other.avi", true, fourth));
    ::waitpid(fourth, nullptr, 0);
    EXPECT_EQ(entries(dir_), std::vector<std::string> { "other.avi" });
}

} // namespace
