// Saving: the queue limit, naming rules, raw layout, levels, recordings read back, no overwriting, folders.
#include "cvbridge/LyxCvBridge.h"
#include "fakes.h"
#include "full_disk.h"
#include "save_image_tool.h"
#include "visiondata/image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <opencv2/videoio.hpp>
#include <vector>

namespace {

using imagewnd::SaveImageTool;
using namespace imagewnd_test;

// Runs SaveImageTool against a fake service, a temporary folder and a fixed clock, then checks the
// files it leaves and the signals it sends. Most tests go through the fixture's run, which starts
// the saver, queues the pictures, posts saveAction and returns the arguments of saveFinish:
// success, path and the number of frames left out. Settings come from the service's parameters, so
// they are written before the run that needs them. The rules for names, levels and folders are
// free functions and are called directly.
const QDateTime kTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42));

QImage colourPicture(int w = 5, int h = 3)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    return image;
}

// Sets automatic naming with the prefix "PIC", so a target is a folder unless a test turns
// kImagePathAuto off. The fixed clock makes names with a time in them predictable.
struct SaverFixture : ::testing::Test {
    FakeService service;
    QTemporaryDir dir;
    // Declared after the service and the folder, so it is destroyed first, while both still exist.
    std::unique_ptr<SaveImageTool> saver = std::make_unique<SaveImageTool>(service);

    SaverFixture()
    {
        saver->setClock([] { return kTime; });
        saver->setTarget(dir.path());
        service.params[imagewnd::kImagePathAuto] = "1";
        service.params[imagewnd::kImagePrefix] = "PIC";
    }
    // Starts a run and waits for its finish notice.
    QList<QVariant> run(SaveImageTool::SaveMode mode, const QList<QImage>& pictures, bool stop = false)
    {
        // The spy is in place before the saver starts, so a quick finish cannot be missed.
        QSignalSpy finished(saver.get(), &SaveImageTool::saveFinish);
        // Atomic, because the direct connection runs the lambda in whichever thread sends the
        // notice.
        std::atomic<int> written { 0 };
        auto counting = QObject::connect(
            saver.get(), &SaveImageTool::saveInfoUpdate, saver.get(),
            [&](unsigned, unsigned char, int processed, int) {
                // The appends' notices, sent from this thread, can arrive after the saver's newer one: keep the most.
                for (int seen = written; processed > seen && !written.compare_exchange_weak(seen, processed);) { }
            },
            Qt::DirectConnection);
        saver->setSaveMode(mode);
        saver->threadStart();
        for (const QImage& p : pictures)
            saver->appendSaveImage(p);
        // Posted rather than called: it runs from the event loop of the thread the saver belongs
        // to, and this function can go on to wait.
        QMetaObject::invokeMethod(saver.get(), "saveAction", Qt::QueuedConnection);
        if (stop) {
            // Until the saver takes up the new run, the notices of the appends still count the last run's
            // pictures: every picture must also have left the queue. A run whose file cannot be made at all
            // ends at its first picture.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return (written == pictures.size() && saver->queued() == 0) || !finished.isEmpty(); }, 5000));
            saver->threadStop();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
        // The lambda refers to the local counter, so it must be gone before this function returns.
        QObject::disconnect(counting);
        // After a timeout the list is empty, and callers check for that before they read an
        // argument.
        return finished.isEmpty() ? QList<QVariant>() : finished.first();
    }
    // Sorted by name, so the comparisons do not depend on the order in which files were made.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(SaverFixture, QueueHoldsNineAndDiscardsTheTenth)
{
    QSignalSpy info(saver.get(), &SaveImageTool::saveInfoUpdate);
    for (int i = 0; i < 10; ++i)
        saver->appendSaveImage(colourPicture());
    // Nothing takes pictures out before a run starts. With a limit of 8 the ninth still goes in
    // and the tenth is refused, so the queue can hold one more than its limit.
    EXPECT_EQ(saver->queued(), 9);
    ASSERT_EQ(info.size(), 10);
    // Argument 1 is the fill level in percent and stops at 100, although 9 of 8 would be 112.
    EXPECT_EQ(info[8].at(1).toInt(), 100); // accepted into a queue of 8
    EXPECT_EQ(info[9].at(1).toInt(), 100);
    // Argument 3 counts the discarded pictures.
    EXPECT_EQ(info[9].at(3).toInt(), 1);
    saver->threadStop();
    info.clear();
    saver->appendSaveImage(colourPicture());
    EXPECT_TRUE(info.isEmpty()) << "a stop is pending";
    // A limit of 0 in the settings would leave no room: it counts as 1.
    service.params[imagewnd::kQueueLimit] = "0";
    saver->threadStart();
    EXPECT_EQ(saver->queueLimit(), 1u);
}

TEST_F(SaverFixture, VisionImagesShareThePictureQueueAndItsLimit)
{
    QSignalSpy info(saver.get(), &SaveImageTool::saveInfoUpdate);
    std::vector<unsigned char> grey(6, 9);
    for (int i = 0; i < 10; ++i) {
        // Step 3, height 2, width 3 and one channel: the six bytes of the buffer.
        LyxImage image(grey.data(), 3, 2, 3, 1, LYX_IMAGE_8U);
        saver->appendSaveLyxImage(image);
    }
    EXPECT_EQ(saver->queued(), 9);
    ASSERT_EQ(info.size(), 10);
    EXPECT_EQ(info[9].at(3).toInt(), 1) << "the tenth is discarded";
    // Queued pictures are copies: they outlive the image they came from.
    const QList<QVariant> done = [&] {
        saver->threadStop();
        std::vector<unsigned char> colour { 1, 2, 3, 4, 5, 6 };
        service.params[imagewnd::kImageNameRule] = "2";
        service.params[imagewnd::kImageFormat] = "4";
        QSignalSpy finished(saver.get(), &SaveImageTool::saveFinish);
        saver->setSaveMode(SaveImageTool::SaveSingle);
        saver->threadStart();
        {
            // Two pixels of three bytes in a single row: step 6, height 1, width 2, three
            // channels.
            LyxImage image(colour.data(), 6, 1, 2, 3, LYX_IMAGE_8U);
            saver->appendSaveLyxImage(image);
        }
        // Overwrites the source after its image is gone and before saving is requested. A queue
        // that kept only a pointer would write zeros.
        colour.assign(6, 0);
        QMetaObject::invokeMethod(saver.get(), "saveAction", Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
        return finished.isEmpty() ? QList<QVariant>() : finished.first();
    }();
    ASSERT_FALSE(done.isEmpty());
    EXPECT_TRUE(done.at(0).toBool());
    // One file, holding the colour picture: the nine grey pictures queued before the stop are not
    // saved by the new run.
    ASSERT_EQ(files(), QStringList { "PIC_0.raw" });
    QFile file(dir.path() + "/PIC_0.raw");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x01\x02\x03\x04\x05\x06", 6)) << "blue, green, red as given";
}

TEST_F(SaverFixture, NamingRules)
{
    imagewnd::SaveSettings s;
    s.prefix = "PIC";
    // Rule 0 joins prefix, time and index; the 42 milliseconds are padded to 042. Rule 1 drops the
    // index and rule 2 drops the time.
    EXPECT_EQ(imagewnd::pictureName(s, kTime, 0), "PIC_2024-03-05 14-07-09.042_0.bmp");
    s.nameRule = 1;
    s.format = 1;
    EXPECT_EQ(imagewnd::pictureName(s, kTime, 4), "PIC_2024-03-05 14-07-09.042.png");
    s.nameRule = 2;
    // An unknown format number falls back to bmp.
    s.format = 9;
    EXPECT_EQ(imagewnd::pictureName(s, kTime, 0), "PIC_0.bmp");
    s.nameRule = 7; // an edited configuration file: rule 0, not the last name
    s.format = 4;
    EXPECT_EQ(imagewnd::pictureName(s, kTime, 3), "PIC_2024-03-05 14-07-09.042_3.raw");

    s.videoPrefix = "VID";
    quint32 index = 0;
    s.videoNameRule = "1";
    EXPECT_EQ(imagewnd::videoName(s, kTime, index), "VID_2024-03-05 14-07-09.042.avi");
    // The index is passed by reference and moves on only when the name uses it, so a name made
    // from the time leaves it at 0.
    EXPECT_EQ(index, 0u);
    // A video rule that is not a number gives the indexed name, unlike an unknown picture rule,
    // which gives the name with time and index.
    s.videoNameRule = "x";
    s.videoRaw = true;
    EXPECT_EQ(imagewnd::videoName(s, kTime, index), "VID_0.raw");
    EXPECT_EQ(index, 1u);

    // Quality and level run in opposite directions: the best quality, 100, gives level 0.
    EXPECT_EQ(imagewnd::saveLevel(26), 8);
    EXPECT_EQ(imagewnd::saveLevel(100), 0);
    EXPECT_EQ(imagewnd::leadingInt("1.00"), 1);
    // The second argument is the answer when the text has no leading number.
    EXPECT_EQ(imagewnd::leadingInt("", 8), 8);
    // An interval of 2 leaves out two pictures after each one taken: 0, 3 and 6 are taken, 1 and 2
    // are not.
    for (auto [counter, taken] : { std::pair { 0u, true }, { 1u, false }, { 2u, false }, { 3u, true }, { 6u, true } })
        EXPECT_EQ(imagewnd::seriesTakes(counter, 2), taken) << counter;
    // With an interval of 0 or below no picture is skipped; counter 5 would be left out at an
    // interval of 2.
    EXPECT_TRUE(imagewnd::seriesTakes(5, 0));
    EXPECT_TRUE(imagewnd::seriesTakes(5, -1));
}

TEST_F(SaverFixture, RawPictureIsStepTimesHeightInBlueGreenRed)
{
    service.params[imagewnd::kImageNameRule] = "2";
    service.params[imagewnd::kImageFormat] = "4";
    const QList<QVariant> done = run(SaveImageTool::SaveSingle, { colourPicture(5, 3) });
    ASSERT_FALSE(done.isEmpty());
    EXPECT_TRUE(done.at(0).toBool());
    EXPECT_EQ(done.at(1).toString(), dir.path() + "/PIC_0.raw");
    QFile file(dir.path() + "/PIC_0.raw");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // QImage pads rows to four bytes, so a row of 15 bytes takes 16 in memory. The file has 45
    // bytes, so the padding is not written.
    ASSERT_EQ(bytes.size(), 5 * 3 * 3);
    // The fill colour 10, 20, 30 comes out reversed as 30, 20, 10, which is 1e 14 0a in
    // hexadecimal.
    EXPECT_EQ(bytes.left(3), QByteArray("\x1e\x14\x0a", 3));

    // Rule 2 starts again at 0 every run: the file that exists is kept and the new one gets a free name.
    const QList<QVariant> again = run(SaveImageTool::SaveSingle, { colourPicture(5, 3) });
    // The free name puts a further number before the suffix.
    EXPECT_EQ(again.at(1).toString(), dir.path() + "/PIC_0_1.raw");
    EXPECT_EQ(files(), (QStringList { "PIC_0.raw", "PIC_0_1.raw" }));
}

TEST_F(SaverFixture, RawPictureOverAChosenFileOnAFullDiskFailsAndKeepsTheFile)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    const std::filesystem::path target = disk->dir() / "chosen.raw";
    lyx::testing::writeFile(target, "old picture");
    // With automatic paths off, the target is the picture file itself and not a folder.
    service.params[imagewnd::kImagePathAuto] = "0";
    saver->setTarget(QString::fromStdString(target.string()));
    // Filled only after the old picture is stored, so it is the new one that lacks room.
    disk->fill();
    const QList<QVariant> done = run(SaveImageTool::SaveSingle, { colourPicture(5, 3) });
    ASSERT_FALSE(done.isEmpty());
    EXPECT_FALSE(done.at(0).toBool());
    // The old content must survive the failed write, so the chosen file may not be emptied before
    // the new picture is complete. The entry check below also rules out a leftover temporary file.
    EXPECT_EQ(lyx::testing::readFile(target), "old picture");
    EXPECT_EQ(disk->entries(), std::vector<std::string> { "chosen.raw" });
}

TEST_F(SaverFixture, SeriesEndsOnTheCountLimitAndReportsFailedWrites)
{
    service.params[imagewnd::kImageNameRule] = "2";
    service.params[imagewnd::kImageFormat] = "1";
    // The limit of three ends the run by itself, so run needs no stop here.
    service.params[imagewnd::kMultiLimitEnable] = "1";
    service.params[imagewnd::kMultiLimitNumber] = "3";
    const QList<QVariant> done = run(SaveImageTool::SaveMulti, { colourPicture(), colourPicture(), colourPicture() });
    EXPECT_TRUE(done.at(0).toBool());
    EXPECT_EQ(files(), (QStringList { "PIC_0.png", "PIC_1.png", "PIC_2.png" }));

    // A folder that cannot be written: the run reports failure although it processed pictures.
    saver->setTarget(dir.path() + "/missing");
    const QList<QVariant> failed = run(SaveImageTool::SaveMulti, { colourPicture(), colourPicture(), colourPicture() });
    EXPECT_FALSE(failed.at(0).toBool());
}

// A noisy picture, whose JPEG size follows the quality.
QImage noisyPicture()
{
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 37 + y * 91) % 256, (x * x + y) % 256, (x * y * 13) % 256));
    return image;
}

TEST_F(SaverFixture, QualityChangesApplyFromTheNextPictureAndNullPicturesAreDroppedUncounted)
{
    service.params[imagewnd::kImageNameRule] = "2";
    service.params[imagewnd::kImageFormat] = "2";
    service.params[imagewnd::kImageQuality] = "100";
    std::mutex seenMutex;
    std::vector<int> seen; // processed counts the saver's thread reported
    auto counting = QObject::connect(
        saver.get(), &SaveImageTool::saveInfoUpdate, saver.get(),
        [&](unsigned, unsigned char, int processed, int) {
            // Notices arrive both from this thread, for appended pictures, and from the saver's
            // thread, so the list needs the lock.
            std::lock_guard lock(seenMutex);
            seen.push_back(processed);
        },
        Qt::DirectConnection);
    auto processedNow = [&] {
        std::lock_guard lock(seenMutex);
        return seen.empty() ? 0 : seen.back();
    };
    QSignalSpy finished(saver.get(), &SaveImageTool::saveFinish);
    saver->setSaveMode(SaveImageTool::SaveMulti);
    saver->threadStart();
    // The run starts with an empty queue and stays open, so the quality can change between
    // pictures.
    QMetaObject::invokeMethod(saver.get(), "saveAction", Qt::QueuedConnection);
    const char* qualities[] = { "100", "10", "100" };
    for (int i = 0; i < 3; ++i) {
        service.setParam(imagewnd::kImageQuality, qualities[i]);
        saver->appendSaveImage(QImage()); // queued, then dropped by the saver
        saver->appendSaveImage(noisyPicture());
        // Waits until this picture is written before the next quality is set; otherwise a picture
        // could be saved with its successor's quality. The count of i + 1 also shows that the null
        // picture was not counted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return processedNow() == i + 1; }, 5000)) << i;
    }
    saver->appendSaveImage(QImage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->queued() == 0; }, 5000));
    saver->threadStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 5000));
    QObject::disconnect(counting);
    EXPECT_TRUE(finished.first().at(0).toBool());
    // The numbers are consecutive, so a null picture does not use up an index either.
    EXPECT_EQ(files(), (QStringList { "PIC_0.jpg", "PIC_1.jpg", "PIC_2.jpg" }));
    const qint64 best = QFileInfo(dir.filePath("PIC_0.jpg")).size();
    EXPECT_LT(QFileInfo(dir.filePath("PIC_1.jpg")).size(), best / 2);
    // The same picture at quality 100 again has the same size, so nothing of the low setting
    // remains.
    EXPECT_EQ(QFileInfo(dir.filePath("PIC_2.jpg")).size(), best);
    // The updates of offered pictures carry the processed count of the moment; none counts a null picture.
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 3);
}

TEST_F(SaverFixture, RecordingReadsBackAsMotionJpegWithEveryFrame)
{
    service.params[imagewnd::kVideoPrefix] = "VID";
    service.params[imagewnd::kVideoNameRule] = "2";
    // Mode 1 takes the rate from kVideoRate, while mode 0 takes it from the camera.
    service.params[imagewnd::kVideoRateMode] = "1";
    service.params[imagewnd::kVideoRate] = "10";
    QList<QImage> frames;
    for (int i = 0; i < 5; ++i)
        frames << colourPicture(64, 48);
    // A recording goes on until it is stopped, hence the last argument.
    const QList<QVariant> done = run(SaveImageTool::SaveVideo, frames, true);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_TRUE(done.at(0).toBool());
    const QString path = dir.path() + "/VID_0.avi";
    EXPECT_EQ(done.at(1).toString(), path);
    cv::VideoCapture video(path.toStdString(), cv::CAP_OPENCV_MJPEG);
    ASSERT_TRUE(video.isOpened());
    const int fourcc = int(video.get(cv::CAP_PROP_FOURCC));
    EXPECT_EQ(fourcc, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_WIDTH), 64);
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_HEIGHT), 48);
    int count = 0;
    cv::Mat frame;
    // Frames are counted by decoding them, not by trusting the number in the file's header.
    while (video.read(frame))
        ++count;
    EXPECT_EQ(count, 5) << "the frame that opened the file is recorded too";
}

// A recording that runs out of room part of the way reports failure and leaves no file; with room again
// the same recording is saved.
TEST_F(SaverFixture, RecordingThatDoesNotFitFailsAndLeavesNothing)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why, 2 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    service.params[imagewnd::kVideoPrefix] = "VID";
    service.params[imagewnd::kVideoNameRule] = "2";
    saver->setTarget(QString::fromStdString(disk->dir().string()));
    QList<QImage> frames;
    for (int i = 0; i < 5; ++i) {
        // Noise compresses badly, so the frames outgrow the small room left on the disk.
        QImage noise(320, 240, QImage::Format_RGB888);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.bytesPerLine(); ++x)
                noise.scanLine(y)[x] = uchar((x * 7919 + y * 104729 + i * 31) >> 3);
        frames << noise;
    }
    // 8 KiB and 64 KiB let the recording run out of room at different points.
    for (const std::size_t room : { std::size_t { 8 } << 10, std::size_t { 64 } << 10 }) {
        SCOPED_TRACE(room);
        disk->fill(room);
        const QList<QVariant> done = run(SaveImageTool::SaveVideo, frames, true);
        ASSERT_FALSE(done.isEmpty());
        EXPECT_FALSE(done.at(0).toBool());
        EXPECT_TRUE(disk->entries().empty());
        // Frees the disk again for the next pass and for the recording that must succeed.
        disk->drain();
    }
    // Even uncompressed, five frames take 5 x 320 x 240 x 3 = 1,152,000 bytes, which fits on the
    // emptied 2 MiB disk.
    const QList<QVariant> done = run(SaveImageTool::SaveVideo, frames, true);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_TRUE(done.at(0).toBool());
    const std::vector<std::string> left = disk->entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(QString::fromStdString((disk->dir() / left[0]).string()), done.at(1).toString());
}

// A frame the encoder refuses is left out and counted, and the recording ends saved with every other frame;
// a file that fails mid-way is a failed recording.
TEST_F(SaverFixture, RecordingLeavesOutAFrameThatCannotBeEncoded)
{
    using Outcome = SaveImageTool::FrameOutcome;
    service.params[imagewnd::kVideoPrefix] = "VID";
    service.params[imagewnd::kVideoNameRule] = "2";
    // An idle recorder refuses a frame without counting a drop: that is the file failing, not the frame.
    {
        // The recorder is given back through the library's own release function, not by delete.
        std::unique_ptr<LyxIVideoRecorder, void (*)(LyxIVideoRecorder*)> idle(
            LyxCreateVideoRecorder(), LyxReleaseVideoRecorder);
        ASSERT_TRUE(idle);
        const std::vector<unsigned char> frame(64 * 48 * 3);
        EXPECT_EQ(SaveImageTool::writeFrame(*idle, frame.data()), Outcome::Failed);
    }
    QList<QImage> frames;
    for (int i = 0; i < 5; ++i) {
        QImage grey(64, 48, QImage::Format_RGB888);
        // Each frame has its own grey level, 0 to 200 in steps of 50, so a missing one can be
        // named.
        grey.fill(QColor(i * 50, i * 50, i * 50));
        frames << grey;
    }
    for (const Outcome third : { Outcome::Dropped, Outcome::Failed }) {
        SCOPED_TRACE(int(third));
        int call = 0;
        // Replaces the outcome of the third call only and does not write that frame; the other
        // frames go through the real writer.
        saver->setFrameWriter([&call, third](LyxIVideoRecorder& recorder, const unsigned char* frame) {
            return call++ == 2 ? third : SaveImageTool::writeFrame(recorder, frame);
        });
        const QList<QVariant> done = run(SaveImageTool::SaveVideo, frames, true);
        ASSERT_EQ(done.size(), 3);
        if (third == Outcome::Failed) {
            EXPECT_FALSE(done.at(0).toBool());
            continue;
        }
        EXPECT_TRUE(done.at(0).toBool());
        // The third argument of the finish notice counts the frames left out.
        EXPECT_EQ(done.at(2).toInt(), 1);
        cv::VideoCapture video(done.at(1).toString().toStdString(), cv::CAP_OPENCV_MJPEG);
        ASSERT_TRUE(video.isOpened());
        std::vector<int> levels;
        cv::Mat frame;
        // JPEG shifts the grey values a little, so each is rounded to the nearest 50: 148 + 25 =
        // 173, 173 / 50 = 3, and 3 x 50 = 150.
        while (video.read(frame))
            levels.push_back(int(frame.at<cv::Vec3b>(24, 32)[0] + 25) / 50 * 50);
        // The level 100 of the third frame is missing, and the frames around it keep their order.
        EXPECT_EQ(levels, (std::vector<int> { 0, 50, 150, 200 }));
    }
}

TEST_F(SaverFixture, RecordingKeepsTheCamerasFractionalFrameRate)
{
    service.params[imagewnd::kVideoPrefix] = "VID";
    service.params[imagewnd::kVideoNameRule] = "2";
    service.params[imagewnd::kVideoRateMode] = "0";
    service.open("cam");
    service.info[{ "cam", 12 }] = "12.5";
    saver->setCameraId("cam");
    const QList<QVariant> done = run(SaveImageTool::SaveVideo, { colourPicture(64, 48), colourPicture(64, 48) }, true);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_TRUE(done.at(0).toBool());
    cv::VideoCapture video(done.at(1).toString().toStdString());
    ASSERT_TRUE(video.isOpened());
    // A rate cut to a whole number on the way would read back as 12 or 13.
    EXPECT_DOUBLE_EQ(video.get(cv::CAP_PROP_FPS), 12.5);
    EXPECT_EQ(int(video.get(cv::CAP_PROP_FOURCC)), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
}

TEST(SaveFolders, CameraIdIsOneSafeFolderUnderTheBase)
{
    EXPECT_EQ(imagewnd::cameraFolder("/data/shots", "bench(SN1)"), "/data/shots/bench(SN1)");
    // Separators become underscores, so the id stays one folder name and cannot climb out of the
    // base.
    EXPECT_EQ(imagewnd::cameraFolder("/data/shots", "../../etc"), "/data/shots/.._.._etc");
    // ".." has no separator to replace and would still mean the parent folder, so a fixed name
    // takes its place.
    EXPECT_EQ(imagewnd::cameraFolder("/data/shots", ".."), "/data/shots/camera");
    // A slash at the end of the base is not doubled, and a backslash counts as a separator too.
    EXPECT_EQ(imagewnd::cameraFolder("/data/shots/", "a/b\\c"), "/data/shots/a_b_c");
}

} // namespace
