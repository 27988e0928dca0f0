// Image pane and 2D view: modes, resolution text, AOI shapes and snapping, read-outs and their throttle.
#include "aoi_snap.h"
#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"
#include "full_disk.h"
#include "handoff_fixture.h"
#include "histogram_plot.h"
#include "histogram_widget.h"
#include "image_2d_wnd.h"
#include "imageview/kwoimagewnd.h"
#include "measure_length.h"
#include "overlay_config_widgets.h"
#include "save_progress_panel.h"
#include "save_settings.h"
#include "ui_grid_config_widget.h"
#include "ui_histogram_sub_frame.h"
#include "ui_histogram_widget.h"
#include "ui_measure_length.h"
#include "ui_save_progress_panel.h"
#include "visiondata/image.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using namespace imagewnd_test;
using imagewnd::ImageWnd;

TEST(AoiSnap, EditsAreClampedAlignedAndKeptAboveTheMinimum)
{
    // The frame size comes first, then the least width and its increment, then the least height
    // and its increment.
    const imagewnd::AoiRules rules { 1280, 1024, 64, 8, 32, 4 };
    struct Case {
        imagewnd::AoiRect in, out;
    } cases[] = {
        { { 100.6, 50.2, 130.9, 70.1 }, { 64.9, 36.1, 128.9, 68.1 } },
        { { -5, -5, 20, 10 }, { 0, 0, 64, 32 } },
        { { 1200, 1000, 1400, 1100 }, { 1200, 988, 1272, 1020 } },
    };
    for (const Case& c : cases) {
        const imagewnd::AoiRect r = imagewnd::snapAoi(c.in, rules);
        // The kept fractions go through floating-point sums, so the corners are compared with a
        // small tolerance.
        EXPECT_NEAR(r.x1, c.out.x1, 1e-9);
        EXPECT_NEAR(r.y1, c.out.y1, 1e-9);
        EXPECT_NEAR(r.x2, c.out.x2, 1e-9);
        EXPECT_NEAR(r.y2, c.out.y2, 1e-9);
    }
    // Unknown features (increment 0) align nothing instead of dividing by zero.
    const imagewnd::AoiRect r = imagewnd::snapAoi({ 10.5, 11.5, 30.5, 40.5 }, { 1280, 1024, 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(r.x1, 10.5);
    EXPECT_DOUBLE_EQ(r.y2, 40.5);
}

TEST(ImagePane, ResolutionIsReportedWhenTheFrameSizeChanges)
{
    PaneFixture f;
    // Counts over the whole log, which is not cleared in this test, so the expected numbers add up
    // from one step to the next.
    auto resolutionTexts = [&] {
        int n = 0;
        for (auto& [id, item, text] : f.service.infoSet)
            n += item == 41 && id == "A" && text == "1280 * 1024";
        return n;
    };
    // Two frames of one size must give a single report, since the text depends on the size alone.
    f.pane->showImage(f.frame, false);
    f.pane->showImage(f.frame, false);
    EXPECT_EQ(resolutionTexts(), 1);
    EXPECT_TRUE(f.pane->view()->btnSingleSave->isEnabled());
    // Setting the mode makes the pane forget the size it reported, so an equal frame is reported
    // again and the count goes to 2.
    f.pane->setMode(ImageWnd::Image2DMode);
    f.pane->showImage(f.frame, false);
    EXPECT_EQ(resolutionTexts(), 2);

    // The stream-end copy replaces what is shown, whatever it is given.
    QImage other(4, 4, QImage::Format_Grayscale8);
    // The second argument marks the stream-end copy. The 4 x 4 image passed with it must change
    // neither the picture nor the resolution text.
    f.pane->showImage(other, true);
    QImage shown;
    f.pane->getImage(&shown);
    EXPECT_EQ(shown.size(), QSize(1280, 1024));
    EXPECT_EQ(resolutionTexts(), 2);
}

// A narrow pane (16 panes) shortens a long camera id in its title, which keeps the whole id for its users.
TEST(ImagePane, ANarrowTitleShortensTheIdAndKeepsItWhole)
{
    PaneFixture f;
    f.pane->setTitle("LX-DEMO1280(DEMO0001)");
    f.pane->resize(140, 120);
    // The label gets its real width only once the pane is shown and its layout has run, and the
    // title is shortened to that width.
    f.pane->show();
    QCoreApplication::processEvents();
    auto* label = f.pane->findChild<QLabel*>("lbImageWndTitle");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->text(), "LX-DEMO1280(DEMO0001)");
    // Measured with the label's own font, so the check holds for whatever font the test machine
    // has.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), "LX-DEMO1280(DEMO0001)");
    QString title;
    f.pane->getTitle(&title);
    EXPECT_EQ(title, "LX-DEMO1280(DEMO0001)");
    // A title that fits stands as it is, with no tool tip.
    f.pane->setTitle("A");
    EXPECT_EQ(label->text(), "A");
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST(ImagePane, ModesAndButtonStates)
{
    PaneFixture f;
    // An unknown mode is refused with -1, yet the view the camera had is gone afterwards. A view
    // pointer taken before setMode() must therefore not be used after it.
    EXPECT_EQ(f.pane->setMode(3), -1);
    EXPECT_EQ(f.pane->view(), nullptr);
    EXPECT_EQ(f.pane->setMode(ImageWnd::Image2DMode), 0);
    // Taken only now, since setMode() has just created this view.
    auto* v = f.pane->view();
    EXPECT_FALSE(v->btnStartGrab->isHidden());
    EXPECT_TRUE(v->btnStopGrab->isHidden());
    EXPECT_FALSE(v->btnRecording->isEnabled());
    EXPECT_FALSE(v->btnGreyHistogram->isEnabled());
    f.pane->startAcquireOperation();
    EXPECT_TRUE(v->btnStartGrab->isHidden());
    EXPECT_FALSE(v->btnStopGrab->isHidden());
    EXPECT_TRUE(v->btnRecording->isEnabled());
    // Recording needs a running acquisition and is switched off again with it, while the histogram
    // stays available for the picture that is still there.
    f.pane->stopAcquireOperation();
    EXPECT_FALSE(v->btnStartGrab->isHidden());
    EXPECT_FALSE(v->btnRecording->isEnabled());
    EXPECT_TRUE(v->btnGreyHistogram->isEnabled());

    // Without a camera the pane ignores the frame, and a size of -1 x -1 stands for no frame.
    f.pane->setMode(ImageWnd::NoCameraMode);
    f.pane->showImage(f.frame, false);
    EXPECT_EQ(f.pane->frameSize(), QSize(-1, -1));
}

TEST(ImagePane, AoiEditsAreSnappedAndReportedOnce)
{
    PaneFixture f;
    // These features supply the least sizes 64 and 32 and the increments 8 and 4 that the drag
    // below is snapped with.
    f.service.features["Width"] = { 1280, 64, 1280, 8 };
    f.service.features["Height"] = { 1024, 32, 1024, 4 };
    int region = -1;
    bool ok = true;
    // The argument after the corners picks the action: 0 draws, 1 moves and 2 removes. region and
    // ok are written by the listener; ok starts as true, so reading false afterwards proves that
    // it was set.
    f.service.registered.roi->OnUpdate("A", 10, 10, 200, 200, 0, region, ok, 0, 0);
    EXPECT_EQ(region, -1) << "drawn before the first frame";
    EXPECT_FALSE(ok);

    f.pane->showImage(f.frame, false);
    f.service.registered.roi->OnUpdate("A", 10, 10, 200, 200, 0, region, ok, 0, 0);
    ASSERT_GE(region, 0) << "the region's rectangle was not drawn";
    EXPECT_TRUE(ok);
    // The user drags the rectangle to (100, 50)-(130, 70): the view reports a move of the region's shape.
    int moved = region;
    f.service.registered.roi->OnUpdate("A", 100, 50, 130, 70, 1, moved, ok, 0, 0);
    KwoImageWnd* view = f.pane->view()->view();
    const QList<long> shapes = view->getShapeIDS(KwoImageWnd::ActiveLayerIndex);
    ASSERT_EQ(shapes.size(), 1);
    emit view->shapeMoved(shapes.first());
    ASSERT_EQ(f.service.roiPos.size(), 1u);
    // X: 100 and 130 align to 96 and 128, which is 32 wide, so the left edge moves to 128 - 64 =
    // 64. Y: 50 and 70 align to 48 and 68, so the top moves to 68 - 32 = 36.
    EXPECT_EQ(f.service.roiPos[0], (std::vector<int> { region, 64, 36, 128, 68 }));

    LyxROI shown;
    // The id is asked for again, so the check also holds if snapping replaced the dragged shape by
    // a new one. The view must show the same rectangle that was reported.
    ASSERT_EQ(view->getROIShape(view->getShapeIDS(KwoImageWnd::ActiveLayerIndex).first(), &shown), 0);
    LyxPoint p1, p2;
    shown.GetRect1(&p1, &p2);
    EXPECT_DOUBLE_EQ(p1.x, 64);
    EXPECT_DOUBLE_EQ(p2.y, 68);

    f.service.registered.roi->OnUpdate("A", 0, 0, 0, 0, 2, region, ok, 0, 0);
    EXPECT_TRUE(view->getShapeIDS(KwoImageWnd::ActiveLayerIndex).isEmpty());
}

TEST(Image2DView, ReadoutTextsAtMostEvery50ms)
{
    PaneFixture f;
    std::chrono::milliseconds now { 1000 };
    // The throttle is shared: later tests must not call a clock that reads this test's stack.
    struct RealClockAfterwards {
        // A destructor also runs when an assertion leaves the test early. The object is declared
        // after the test's clock value, so it is destroyed before it and the shared clock never
        // refers to a dead variable.
        ~RealClockAfterwards()
        {
            imagewnd::ReadoutThrottle::shared().setClock([] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
            });
        }
    } restore;
    imagewnd::ReadoutThrottle::shared().setClock([&] { return now; });
    KwoImageWnd* view = f.pane->view()->view();
    // Before the first frame the view shows the logo, whose pixels are no camera's.
    now += std::chrono::milliseconds(500);
    f.service.infoSet.clear();
    emit view->imgInfo(10, 10, 46, 139, 98, 1.0f);
    EXPECT_TRUE(f.service.infoSet.empty());
    f.pane->showImage(f.frame, false);
    imagewnd::ReadoutThrottle::shared().setClock([&] { return now; });
    f.service.infoSet.clear();
    // The same read-out is sent twice: with no time passed since the clock was set it is dropped,
    // and 50 ms later it goes out. The limit itself thus counts as long enough.
    emit view->imgInfo(100.46, 200.04, 12, 34, 56, 0.18900001f);
    EXPECT_TRUE(f.service.infoSet.empty());
    now += std::chrono::milliseconds(50);
    emit view->imgInfo(100.46, 200.04, 12, 34, 56, 0.18900001f);
    using Set = std::tuple<std::string, int, std::string>;
    // The position is rounded to one decimal, 100.46 to 100.5 and 200.04 to 200.0, the scale to
    // three, 0.18900001 to 0.189. The colour stays in whole numbers.
    EXPECT_EQ(f.service.infoSet,
        (std::vector<Set> { { "A", 42, "100.5,200.0" }, { "A", 43, "12,34,56" }, { "A", 40, "0.189" } }));
    // One millisecond short of the interval, so nothing is added to the three entries above.
    now += std::chrono::milliseconds(49);
    emit view->imgInfo(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(f.service.infoSet.size(), 3u);
    // Over a logo the camera's position and colour are cleared once, not left at its last pixel.
    f.pane->view()->resetWnd();
    now += std::chrono::milliseconds(100);
    f.service.infoSet.clear();
    emit view->imgInfo(5, 5, 46, 139, 98, 1.0f);
    emit view->imgInfo(6, 6, 46, 139, 98, 1.0f);
    EXPECT_EQ(f.service.infoSet, (std::vector<Set> { { "A", 42, "---" }, { "A", 43, "---" } }));

    // Written out with one decimal, 1e30 would take 33 characters; the text comes back with 23, so
    // very large numbers do not appear in full.
    EXPECT_EQ(imagewnd::ToStringWithPrecision(1e30, 1).size(), 23u);
    // Trailing zeros stay, which keeps the number of decimals constant in the read-out.
    EXPECT_EQ(imagewnd::ToStringWithPrecision(2.5, 3), "2.500");
}

} // namespace

namespace {

using namespace imagewnd_test;
using imagewnd::ImageWnd;

TEST(ImagePaneTools, CrossAndGridWaitForTheFirstFrameMeasuringOpensAndCloses)
{
    PaneFixture f;
    auto* v = f.pane->view();
    // The button takes its own check mark back when there is no frame to draw on, so it does not
    // claim a cross that is not shown.
    v->btnCross->click();
    EXPECT_FALSE(v->btnCross->isChecked()) << "no frame yet";
    v->btnGrid->click();
    EXPECT_FALSE(v->btnGrid->isChecked());
    f.pane->showImage(f.frame, false);
    v->btnCross->click();
    EXPECT_TRUE(v->btnCross->isChecked());
    QString json;
    v->view()->getCrossLineInfo(json);
    QPoint p;
    ASSERT_TRUE(imagewnd::crossPoint(json, p));
    // The cross starts in the middle of the frame: 1280 / 2 and 1024 / 2.
    EXPECT_EQ(p, QPoint(640, 512));

    v->btnMeasure->click();
    ASSERT_NE(f.pane->measuring(), nullptr);
    // The first line spans 400 pixels each way, and the root of 400 * 400 + 400 * 400 is 565.685.
    EXPECT_EQ(f.pane->measuring()->measureWidget->findChild<QLabel*>("labelCLength")->text(), "565.685");
    // Closing by the tool's own button ends measuring just as a second click would. measuring() is
    // null from then on, so it is asked for anew each time.
    emit f.pane->measuring()->onCloseButtonClicked();
    EXPECT_EQ(f.pane->measuring(), nullptr);
    v->btnMeasure->click();
    f.pane->setMode(ImageWnd::Image2DMode); // a new view ends measuring
    EXPECT_EQ(f.pane->measuring(), nullptr);
}

} // namespace

namespace {

using namespace imagewnd_test;

TEST(ImagePaneSaving, SeriesByFramesTakesEveryThirdFrameIntoTheCamerasFolder)
{
    PaneFixture f;
    QTemporaryDir dir;
    // An interval of 2 leaves out two frames after each one taken. The frame the helper shows
    // before it starts the series is not part of it.
    startRawSeries(f, dir, "S", "2");
    ASSERT_NE(f.pane->seriesPanel(), nullptr);
    for (int i = 0; i < 7; ++i) {
        QImage frame(8, 2, QImage::Format_Grayscale8);
        // Every pixel holds the frame's number, so a file's first byte tells which frame went into
        // it.
        frame.fill(uint(i));
        f.pane->showImage(frame, false);
    }
    // Files are written in the background; stopping only after the third is done keeps the check
    // from running ahead. The space before the 3 keeps a number such as 13 from matching.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.pane->seriesPanel()->ui->lbDealCount->text().endsWith(" 3"); }, 5000));
    f.pane->view()->btnMultiSave->click();
    EXPECT_EQ(f.pane->seriesPanel(), nullptr);
    const QString folder = dir.path() + "/A";
    ASSERT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList { "S_0.raw", "S_1.raw", "S_2.raw" }));
    for (int n = 0; n < 3; ++n) {
        QFile file(QString("%1/S_%2.raw").arg(folder).arg(n));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Frames 0, 3 and 6 are taken, while the files are numbered without gaps: file 2 holds
        // frame 6.
        EXPECT_EQ(file.read(1).at(0), char(n * 3)) << "file " << n;
    }
}

// A name typed in the save dialog without a suffix takes the chosen filter's ("Bitmap (*.bmp)" first).
TEST(ImagePaneSaving, APictureNamedWithoutASuffixIsSavedWithTheChosenFiltersSuffix)
{
    PaneFixture f;
    QTemporaryDir dir;
    f.service.params = { { imagewnd::kImagePathAuto, "0" } };
    // Stands in for the save dialog, which would wait for a user. It is needed because the
    // automatic path is switched off above.
    f.pane->askPath = [&](bool) { return dir.filePath("hgui_img3"); };
    f.pane->showImage(f.frame, false);
    f.pane->view()->btnSingleSave->click();
    // Waits for content and not just for the file, which can exist while it is still empty. A new
    // QFileInfo each time avoids reading a cached size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(dir.filePath("hgui_img3.bmp")).size() > 0; }, 5000));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("hgui_img3")));

    struct Case {
        const char* file;
        const char* filter;
        // A suffix that was typed wins over the filter, and a dot in a folder name does not count
        // as one. An empty name, as when nothing was chosen, stays empty, and without a filter
        // nothing is added.
        const char* saved;
    } cases[] = { { "/t/a", "Bitmap (*.bmp)", "/t/a.bmp" }, { "/t/a", "Png (*.png)", "/t/a.png" },
        { "/t/a.jpg", "Bitmap (*.bmp)", "/t/a.jpg" }, { "/t.d/a", "RAW (*.raw)", "/t.d/a.raw" },
        { "", "Bitmap (*.bmp)", "" }, { "/t/a", "", "/t/a" } };
    for (const Case& c : cases)
        EXPECT_EQ(imagewnd::withChosenSuffix(c.file, c.filter), c.saved) << c.file << " " << c.filter;
}

TEST(ImagePaneSaving, VisionImagesShownDuringASeriesAreWrittenWithTheirOwnRows)
{
    PaneFixture f;
    QTemporaryDir dir;
    // With an interval of 0 each frame shown is taken.
    startRawSeries(f, dir, "V", "0");
    ASSERT_NE(f.pane->seriesPanel(), nullptr);
    // Two colour rows of 3 pixels, blue, green, red, read from a buffer with rows padded to 12 bytes.
    std::vector<unsigned char> pixels(24, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i)
            pixels[size_t(y * 12 + i)] = uchar(y * 100 + i);
    // The arguments after the buffer are the row length of 12 bytes, 2 rows, 3 columns and 3
    // channels, so 3 bytes at the end of each row are padding.
    LyxImage image(pixels.data(), 12, 2, 3, 3, LYX_IMAGE_8U);
    f.pane->showImage(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.pane->seriesPanel()->ui->lbDealCount->text().endsWith(" 1"); }, 5000));
    f.pane->view()->btnMultiSave->click();
    const QString folder = dir.path() + "/A";
    ASSERT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList { "V_0.raw" });
    QFile file(folder + "/V_0.raw");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 2 rows x 3 pixels x 3 channels are 18 bytes; rows written with their padding would give 24.
    ASSERT_EQ(bytes.size(), 18) << "packed rows of width x channels bytes";
    // The second row starts at byte 9 of the file, although it started at byte 12 of the buffer.
    // The padding value 0xEE lies above the largest pixel value, 108, so it would show up at once.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(uchar(bytes[y * 9 + i]), uchar(y * 100 + i)) << "row " << y << " byte " << i;
}

// Records four noisy frames into the camera's folder under `folder`; the finish notice then answers, with
// the text of the box it showed, if any.
QString recordFourFrames(PaneFixture& f, const std::string& folder, const char* rate = "25")
{
    f.service.params = { { imagewnd::kVideoPathAuto, "1" }, { imagewnd::kVideoPath, folder },
        { imagewnd::kVideoPrefix, "V" }, { imagewnd::kVideoNameRule, "2" } };
    // The frame rate is read as text from the camera's information; "0" makes the pane refuse to
    // record.
    f.service.info[{ "A", 12 }] = rate;
    QImage noise(640, 480, QImage::Format_Grayscale8);
    // Noise compresses poorly, so even four frames make a video of some size.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.scanLine(y)[x] = uchar((x * 7919 + y * 104729) >> 3);
    f.pane->showImage(noise, false);
    // The recording button is disabled until acquisition runs, and a click on a disabled button
    // does nothing.
    f.pane->startAcquireOperation();
    // The box is modal: read and close it from the event loop it runs.
    QString boxText;
    QTimer closer;
    // A modal box keeps click() from returning, so only something inside its event loop can close
    // it. The timer looks for the box every 20 ms, and it is declared after the text it fills, so
    // it is gone first.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->findChild<QLabel*>("lbMessage")->text();
            box->close();
        }
    });
    closer.start(20);
    f.pane->view()->btnRecording->click();
    // A box that came up during the first click means that recording never started, so there is no
    // progress panel to wait for.
    if (!boxText.isEmpty())
        return boxText;
    auto* panel = f.pane->findChild<imagewnd::ImageMultiSaveInfoWidget*>();
    EXPECT_NE(panel, nullptr);
    for (int i = 0; i < 4; ++i)
        f.pane->showImage(noise, false);
    // All four frames must be dealt with before the second click stops the recording. The pointer
    // is tested because the expectation above does not end the function.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel && panel->ui->lbDealCount->text().endsWith(" 4"); }, 5000));
    f.pane->view()->btnRecording->click();
    // The outcome arrives later through the event loop, as an error box or as the tip for a saved
    // video, and either one ends the wait. An empty answer means that no box was shown.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !boxText.isEmpty() || f.pane->findChild<COperationTipWidget*>(); }, 10000));
    return boxText;
}

TEST(ImagePaneSaving, RecordingThatCouldNotBeWrittenShowsTheErrorBoxAndLeavesNoFile)
{
    std::string why;
    // A small disk of 2 MiB. Where it cannot be made, the test is skipped with the reason and does
    // not fail.
    const auto disk = lyx::testing::FullDisk::make(&why, 2 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    {
        PaneFixture f;
        disk->fill(64 << 10);
        EXPECT_EQ(recordFourFrames(f, disk->dir().string()), "Save video failed");
        // The part written before space ran out must be removed, or a broken video would stay in
        // the camera's folder.
        EXPECT_TRUE(QDir(QString::fromStdString((disk->dir() / "A").string())).entryList(QDir::Files).isEmpty());
        // Gives the space back, as the successful recording at the end uses the same disk.
        disk->drain();
    }
    {
        // Every box of the pane closes without taking the pane down.
        PaneFixture f;
        // Here the box opens during the first click, so the helper returns its text before any
        // frame is recorded.
        EXPECT_EQ(recordFourFrames(f, disk->dir().string(), "0"), "Recording failure, current frame rate is zero.");
    }
    PaneFixture f;
    EXPECT_EQ(recordFourFrames(f, disk->dir().string()), "") << "no box once the video fits";
    auto* tip = f.pane->findChild<COperationTipWidget*>();
    ASSERT_NE(tip, nullptr);
    auto* tipText = tip->findChild<QLabel*>("lbText");
    ASSERT_NE(tipText, nullptr);
    EXPECT_EQ(tipText->text(), "Video saved.");
    // Exactly one file in the folder also shows that neither of the failed attempts left anything
    // behind.
    EXPECT_EQ(QDir(QString::fromStdString((disk->dir() / "A").string())).entryList(QDir::Files).size(), 1);
}

} // namespace

namespace {

TEST(ImagePaneTools, HistogramDialogFollowsTheShownFrames)
{
    PaneFixture f;
    f.pane->showImage(f.frame, false);
    // The histogram button is enabled by starting acquisition, so the click below would do nothing
    // without this call.
    f.pane->startAcquireOperation();
    f.pane->view()->btnGreyHistogram->click();
    ASSERT_NE(f.pane->histogram(), nullptr);
    QImage frame(16, 8, QImage::Format_Grayscale8);
    frame.fill(77);
    f.pane->showImage(frame, false);
    QTableWidget* table = f.pane->histogram()->histogramWidget->ui->greyValue_tableWidget;
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 1; }, 5000));
    // Every pixel is 77, so the mean in column 3 is 77 too; the frame shown before the dialog
    // opened was filled with 5.
    EXPECT_EQ(table->item(0, 3)->text(), "77");
    // The second click takes the dialog away, and table belonged to it, so it must not be used
    // from here on.
    f.pane->view()->btnGreyHistogram->click();
    EXPECT_EQ(f.pane->histogram(), nullptr);
}

// A camera whose frame grows (binning off, a larger AOI) is measured whole, in the table and in the editors.
TEST(ImagePaneTools, WholeFrameHistogramFollowsAFrameSizeChange)
{
    PaneFixture f;
    QImage small(8, 4, QImage::Format_Grayscale8);
    small.fill(10);
    f.pane->showImage(small, false);
    f.pane->startAcquireOperation();
    f.pane->view()->btnGreyHistogram->click();
    ASSERT_NE(f.pane->histogram(), nullptr);
    imagewnd::GreyHistogramWidget* panel = f.pane->histogram()->histogramWidget;
    // The old size's corner keeps 10, the rest is 200: 32 and 96 of 128 pixels, a mean of 152.
    QImage large(16, 8, QImage::Format_Grayscale8);
    large.fill(200);
    for (int y = 0; y < 4; ++y)
        std::memset(large.scanLine(y), 10, 8);
    f.pane->showImage(large, false);
    // The editors follow the new size during showImage() itself, so they are read without waiting,
    // unlike the statistics.
    EXPECT_EQ(panel->ui->spinBoxWidth->value(), 16);
    EXPECT_EQ(panel->ui->spinBoxHeight->value(), 8);
    QTableWidget* table = panel->ui->greyValue_tableWidget;
    // A row alone is not enough, since it may still hold the small frame's result. Only the large
    // frame has a maximum of 200, so column 2 tells the two apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return table->rowCount() == 1 && table->item(0, 2)->text() == "200";
        },
        5000));
    // (32 * 10 + 96 * 200) / 128 is 152.5, and the mean reaches the table without its fraction.
    EXPECT_EQ(table->item(0, 3)->text(), "152");
    // The profile's position editors reach the new last row and column.
    EXPECT_EQ(panel->ui->spinBoxPosX->maximum(), 15);
    EXPECT_EQ(panel->ui->spinBoxPosY->maximum(), 7);
    f.pane->view()->btnGreyHistogram->click();
}

TEST(ImagePaneTools, HistogramFollowsAShownVisionImage)
{
    PaneFixture f;
    f.pane->showImage(f.frame, false);
    f.pane->startAcquireOperation();
    f.pane->view()->btnGreyHistogram->click();
    ASSERT_NE(f.pane->histogram(), nullptr);
    // Grey rows of 16 pixels read from a buffer with rows padded to 20 bytes; the padding must not count.
    std::vector<unsigned char> pixels(20 * 8, 200);
    for (int y = 0; y < 8; ++y)
        std::memset(pixels.data() + y * 20, 55, 16);
    LyxImage image(pixels.data(), 20, 8, 16, 1, LYX_IMAGE_8U);
    f.pane->showImage(image);
    QTableWidget* table = f.pane->histogram()->histogramWidget->ui->greyValue_tableWidget;
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 1; }, 5000));
    EXPECT_EQ(table->item(0, 3)->text(), "55");
    f.pane->view()->btnGreyHistogram->click();
}

// The one shape on the view's editable layer, a line or a rectangle, and its two points.
bool onlyEditableShape(KwoImageWnd* view, long& id, LyxPoint& p1, LyxPoint& p2)
{
    const QList<long> ids = view->getShapeIDS(KwoImageWnd::ActiveLayerIndex);
    LyxROI shape;
    // With no shape, or more than one, the answer is false and the id is left alone, so a caller
    // also learns that nothing else is on the layer.
    if (ids.size() != 1 || view->getROIShape(ids.first(), &shape) != 0)
        return false;
    id = ids.first();
    // The rectangle is tried only when the shape is not a line; the same two points are filled
    // either way.
    return shape.GetLine(&p1, &p2) || shape.GetRect1(&p1, &p2);
}

TEST(ImagePaneTools, ProfileClickMovesTheMarkerCrossAndLeavesOtherShapes)
{
    PaneFixture f;
    f.pane->showImage(f.frame, false);
    f.pane->startAcquireOperation();
    // An AOI rectangle on the editable layer. The marker cross goes to another layer, so clearing
    // the marker must not touch this one.
    ASSERT_GE(f.pane->drawROI(10, 10, 200, 200, 0, 0, 0), 0);
    KwoImageWnd* view = f.pane->view()->view();
    f.pane->view()->btnGreyHistogram->click();
    ASSERT_NE(f.pane->histogram(), nullptr);
    imagewnd::GreyHistogramWidget* panel = f.pane->histogram()->histogramWidget;

    emit view->mouseClicked(30, 20);
    EXPECT_TRUE(view->getShapeIDS(KwoImageWnd::ImageLayerIndex).isEmpty()) << "the histogram view takes no clicks";
    panel->ui->comboBoxSelectView->setCurrentIndex(1);
    // The fractions are cut, since a click at 30.7 lies in pixel column 30. The two shapes
    // expected on the image layer are the strokes of the cross.
    emit view->mouseClicked(30.7, 20.2);
    EXPECT_EQ(view->getShapeIDS(KwoImageWnd::ImageLayerIndex).size(), 2);
    EXPECT_EQ(panel->ui->spinBoxPosX->value(), 30);
    EXPECT_EQ(panel->ui->spinBoxPosY->value(), 20);
    // The calculation takes the row of the click, so the profile runs along the marked line.
    EXPECT_EQ(panel->calculateThread.lineIndex, 20u);
    unsigned char r = 0, g = 0, b = 0;
    unsigned long width = 0;
    view->getPen(&r, &g, &b, &width);
    EXPECT_EQ(std::tuple(r, g, b, width), std::tuple(255, 255, 255, 5ul));
    EXPECT_EQ(view->getShapeIDS(KwoImageWnd::ActiveLayerIndex).size(), 1) << "the AOI rectangle stays";

    // Column 1279 is the last one, so 1280 is just outside and the click must leave the marker's
    // position as it was.
    emit view->mouseClicked(1280, 5);
    EXPECT_EQ(panel->ui->spinBoxPosX->value(), 30) << "outside the frame";

    f.pane->view()->btnGreyHistogram->click();
    EXPECT_TRUE(view->getShapeIDS(KwoImageWnd::ImageLayerIndex).isEmpty());
    EXPECT_EQ(view->getShapeIDS(KwoImageWnd::ActiveLayerIndex).size(), 1);
}

TEST(ImagePaneTools, MeasuringLineIsDrawnReadBackAndRemoved)
{
    PaneFixture f;
    f.pane->showImage(f.frame, false);
    KwoImageWnd* view = f.pane->view()->view();
    f.pane->view()->btnMeasure->click();
    ASSERT_NE(f.pane->measuring(), nullptr);
    long lineId = -1;
    LyxPoint start, stop;
    ASSERT_TRUE(onlyEditableShape(view, lineId, start, stop));
    EXPECT_DOUBLE_EQ(start.x, 0);
    EXPECT_DOUBLE_EQ(stop.y, 400);
    unsigned char r = 0, g = 0, b = 0;
    unsigned long width = 0;
    view->getPen(&r, &g, &b, &width);
    EXPECT_EQ(std::tuple(r, g, b, width), std::tuple(255, 0, 0, 5ul));

    // A drag of the line is reported by the view; the read-out takes the line back from it.
    imagewnd::MeasureLengthWidget* readout = f.pane->measuring()->measureWidget;
    // A new scale alone does not change the lengths shown. They are worked out again when the line
    // is next reported as moved: 400 * 2 = 800 and 565.685 * 2 = 1131.37.
    readout->ui->lineEdit->setText("2");
    EXPECT_EQ(readout->ui->labelCLength->text(), "565.685");
    emit view->shapeMoved(lineId);
    EXPECT_EQ(readout->ui->labelHLength->text(), "800");
    EXPECT_EQ(readout->ui->labelCLength->text(), "1131.37");

    f.pane->view()->btnMeasure->click();
    EXPECT_EQ(f.pane->measuring(), nullptr);
    EXPECT_TRUE(view->getShapeIDS(KwoImageWnd::ActiveLayerIndex).isEmpty());
}

TEST(ImagePaneTools, HistogramStatisticsCoverTheDrawnRectangle)
{
    PaneFixture f;
    QImage frame(64, 32, QImage::Format_Grayscale8);
    frame.fill(10);
    // From column 8 and row 4 on, all pixels are 200; the strips to the left and above stay at 10.
    // The statistics thus tell whether pixels outside the rectangle were counted.
    for (int y = 4; y < 32; ++y)
        memset(frame.scanLine(y) + 8, 200, 56);
    f.pane->showImage(frame, false);
    f.pane->startAcquireOperation();
    f.pane->view()->btnGreyHistogram->click();
    ASSERT_NE(f.pane->histogram(), nullptr);
    imagewnd::GreyHistogramWidget* panel = f.pane->histogram()->histogramWidget;
    panel->ui->btnLocalROI->click();
    // While the rectangle is drawn, the plot waits in a small frame at the bottom right of the image.
    imagewnd::HistogramSubFrame* plotFrame = f.pane->plotFrame();
    ASSERT_NE(plotFrame, nullptr);
    // The plot itself is moved into the small frame, not copied, so the panel goes without it
    // until the frame closes.
    EXPECT_EQ(plotFrame->contentWidget, panel->ui->histogramPlot);
    EXPECT_EQ(panel->ui->histogramPlot->window(), plotFrame->window());
    EXPECT_FALSE(f.pane->histogram()->isVisible());
    const QWidget* area = f.pane->view()->wdg2DImageWnd;
    // bottomRight() of a QRect is the last pixel inside it, so adding 6 to reach the area's size
    // means a margin of 5 pixels.
    EXPECT_EQ(plotFrame->geometry().bottomRight() + QPoint(6, 6), QPoint(area->width(), area->height()));

    // The user drags a rectangle that runs past the frame: the view reports the new shape.
    KwoImageWnd* view = f.pane->view()->view();
    LyxROI drawn;
    drawn.GenRect1(LyxPoint(8, 4), LyxPoint(80, 40));
    // Puts the shape on the layer directly and then sends the signal the view gives for a user's
    // edit. The pane answers by leaving one clamped rectangle there.
    const long id = view->displayROI(drawn, KwoImageWnd::ActiveLayerIndex);
    emit view->shapeClicked(id);

    long shownId = -1;
    LyxPoint p1, p2;
    ASSERT_TRUE(onlyEditableShape(view, shownId, p1, p2));
    EXPECT_DOUBLE_EQ(p1.x, 8);
    EXPECT_DOUBLE_EQ(p1.y, 4);
    EXPECT_DOUBLE_EQ(p2.x, 63) << "corners are clamped to the last pixel, as for the AOI";
    EXPECT_DOUBLE_EQ(p2.y, 31);
    // The editors show the distance between the corners, 63 - 8 = 55 and 31 - 4 = 27, not the
    // number of pixels covered.
    EXPECT_EQ(panel->ui->spinBoxWidth->value(), 55);
    EXPECT_EQ(panel->ui->spinBoxHeight->value(), 27);

    QTableWidget* table = panel->ui->greyValue_tableWidget;
    // Before a result there is no cell to read, so an empty text is returned and compares as not
    // equal.
    auto mean = [&] { return table->rowCount() == 1 ? table->item(0, 3)->text() : QString(); };
    // Frames keep coming while the statistics catch up with the new ROI.
    auto meanBecomes = [&](const QString& want) {
        // Each try shows the frame again, because a new ROI takes effect with the frames
        // calculated after it. A result for the old region may still arrive first, so the wait is
        // for the value itself.
        return QTest::qWaitFor(
            [&] {
                f.pane->showImage(frame, false);
                return mean() == want;
            },
            5000);
    };
    ASSERT_TRUE(meanBecomes("200")) << mean().toStdString();
    EXPECT_EQ(table->item(0, 1)->text(), "200") << "the minimum lies outside the rectangle";

    // The frame's button ends drawing: the plot goes back to its old parent in the panel, and the
    // hidden dialog is shown again.
    plotFrame->ui->pushButton->click();
    EXPECT_EQ(f.pane->plotFrame(), nullptr);
    EXPECT_EQ(panel->ui->histogramPlot->parentWidget(), panel->ui->widget) << "the panel has its plot back";
    EXPECT_TRUE(f.pane->histogram()->isVisible());

    // Back to the whole frame: the rectangle goes and the statistics cover every pixel again.
    panel->ui->btnGlobalROI->click();
    EXPECT_TRUE(view->getShapeIDS(KwoImageWnd::ActiveLayerIndex).isEmpty());
    // 56 x 28 = 1568 pixels of 200 and 480 of 10 give 318400 / 2048, about 155.5, shown as 155.
    ASSERT_TRUE(meanBecomes("155")) << mean().toStdString();
    // Closing while the plot is in its frame: the frame goes and the panel's plot keeps drawing until the end.
    panel->ui->btnLocalROI->click();
    ASSERT_NE(f.pane->plotFrame(), nullptr);
    // Here the plot's parent is the small frame and not the panel, so both have to be taken down
    // without deleting the plot too early or twice.
    f.pane->view()->btnGreyHistogram->click();
    EXPECT_EQ(f.pane->plotFrame(), nullptr);
    EXPECT_EQ(f.pane->histogram(), nullptr);
}

} // namespace

namespace {

TEST(ImagePaneTools, GridEditorChangesReachTheView)
{
    PaneFixture f;
    f.pane->showImage(f.frame, false);
    f.pane->view()->btnGrid->click();
    f.pane->view()->btnGridConfig->click();
    auto* editor = f.pane->findChild<imagewnd::GridConfigWidget*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ui->spinBoxLineSpace->value(), 24);
    // setValue() signals the change as typing would, and the new spacing goes to the view at once,
    // with no button to confirm it.
    editor->ui->spinBoxLineSpace->setValue(40);
    QString json;
    f.pane->view()->view()->getGridLineInfo(json);
    // The text is read back from the view and not from the editor, so the check covers the whole
    // way from one to the other.
    EXPECT_TRUE(json.contains("\"gap\":40")) << json.toStdString();
}

} // namespace
