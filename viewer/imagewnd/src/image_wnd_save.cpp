// The pane's save commands and histogram tool: folders, saves, series, recordings, panels, the histogram ROI.
#include "aoi_snap.h"
#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"
#include "histogram_widget.h"
#include "image_2d_wnd.h"
#include "image_wnd.h"
#include "imageview/kwoimagewnd.h"
#include "imagewnd/image_wnd_service.h"
#include "save_image_tool.h"
#include "save_progress_panel.h"
#include "save_settings.h"
#include "ui_image_wnd.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <cmath>

namespace imagewnd {

namespace {

// Runs the pane's saving and its grey histogram. Single pictures, series and recordings choose a
// target first, then set up a SaveImageTool and start it by emitting saveImageStart; feedSavers
// hands over the frames while a series or recording runs, and onSaveFinish reports the result.
// Series and recording share saveTool, so starting one disables the button of the other. The
// histogram lives in a dialog whose plot can move into a small frame over the image, and its
// region and marker cross are shapes in the view whose ids are -1 while absent.
constexpr int kCameraFrameRate = 12;
enum SeriesSettingId { kStrategy = 6, kIntervalFrames = 7, kIntervalTime = 8, kTimeLimitEnable = 9, kTimeLimit = 10 };

// The SelectedStatus property is the actual on/off state, which selected() reads back; the icon
// only mirrors it. Switching off clears the button's own style sheet.
void setSelected(QPushButton* b, bool on, const char* folder)
{
    b->setProperty("SelectedStatus", on);
    b->setStyleSheet(on ? QString("image: url(:/Resource/icons/%1/hover.png);").arg(folder) : QString());
}

} // namespace

// A button that was never switched has no such property; the invalid variant reads as false.
bool ImageWnd::selected(QPushButton* b) const
{
    return b->property("SelectedStatus").toBool();
}

// Hands one frame to whatever is running: the series, the recording and the open histogram.
void ImageWnd::feedSavers(const QImage& image)
{
    if (isMultiSaving) {
        if (multiSaveByTime) {
            if (intervalElapsed)
                saveTool->appendSaveImage(image);
            // Clearing the flag limits the series to one frame per elapsed interval, however many
            // frames arrive in between.
            intervalElapsed = false;
        } else {
            if (seriesTakes(saveFrameCounter, saveFrameInterval))
                saveTool->appendSaveImage(image);
            // Counts skipped frames too, since seriesTakes judges by the position in the stream.
            // multiSave starts the count at 0.
            ++saveFrameCounter;
        }
    }
    if (isRecording) {
        saveTool->appendSaveImage(image);
        intervalElapsed = false;
    }
    // The deep copy gives the histogram pixels of its own, whatever happens to the caller's buffer
    // afterwards.
    if (isHistogramShown && histogramDialog)
        histogramDialog->histogramWidget->appendQImage(image.copy());
}

// Works as a toggle: a second press closes the histogram through the same path as the dialog's own
// close button.
void ImageWnd::histogramButtonClicked()
{
    if (!image2DWnd)
        return;
    if (selected(image2DWnd->btnGreyHistogram)) {
        histogramButtonCancelSelected();
        return;
    }
    histogramDialog = new GreyHistogramDialog(this);
    // The dialog deletes itself on close, so the pointer must be dropped whenever it is closed, as
    // histogramButtonCancelSelected does.
    histogramDialog->setAttribute(Qt::WA_DeleteOnClose);
    QString title = ImageWndText::tr("Histogram");
    histogramDialog->setText(title);
    GreyHistogramWidget* panel = histogramDialog->histogramWidget;
    // A negative size would turn into a huge unsigned number, hence the lower bound of 0.
    panel->setImageInfo(quint32(std::max(frameWidth, 0)), quint32(std::max(frameHeight, 0)));
    connect(panel, &GreyHistogramWidget::quitHistogramWidt, this, &ImageWnd::histogramButtonCancelSelected);
    connect(histogramDialog, &CBaseDialog::onCloseButtonClicked, this, &ImageWnd::histogramButtonCancelSelected);
    connect(panel, &GreyHistogramWidget::selectROIShape, this, &ImageWnd::onHistogramROIClicked);
    connect(panel, &GreyHistogramWidget::ROIChanged, this, &ImageWnd::onHistogramROIInfoUpdate);
    connect(panel, &GreyHistogramWidget::PosChanged, this, &ImageWnd::onHistogramPosInfoUpdate);
    connect(panel, &GreyHistogramWidget::viewChanged, this, &ImageWnd::profileViewChanged);
    setSelected(image2DWnd->btnGreyHistogram, true, "greyHistogram");
    isHistogramShown = true;
    histogramDialog->resize(920, 580);
    histogramDialog->show();
}

// Common end for the button, the panel's quit signal and the dialog's close button. The order
// matters: feeding stops first, then the plot returns to the panel, and only then is the dialog
// closed, which deletes it.
void ImageWnd::histogramButtonCancelSelected()
{
    if (image2DWnd)
        setSelected(image2DWnd->btnGreyHistogram, false, "greyHistogram");
    isHistogramShown = false;
    givePlotBack();
    if (histogramDialog)
        histogramDialog->close();
    histogramDialog = nullptr;
    removeHistogramShapes();
    // Ends a rectangle the user may still be drawing for the local ROI.
    if (localROIMode && image2DWnd)
        image2DWnd->view()->resetDraw();
    localROIMode = false;
    disconnect(profileClick);
}

// The plot goes back into the panel before its frame goes, so the panel never keeps a deleted plot.
void ImageWnd::givePlotBack()
{
    if (!histogramSubFrame)
        return;
    if (histogramDialog)
        histogramDialog->histogramWidget->setCustomPlotWidget(histogramSubFrame->contentWidget);
    histogramSubFrame->hide();
    // This can run inside the frame's own enlargeButtonClicked signal, so the frame must outlive
    // the current call.
    histogramSubFrame->deleteLater();
    histogramSubFrame = nullptr;
}

// The histogram ROI and the profile marker cross.
void ImageWnd::removeHistogramShapes()
{
    // The ids are reached by pointer so that each is reset to -1 along with its shape, even when
    // the view is already gone.
    for (long* id : { &histogramROIShapeId, &markerHLineId, &markerVLineId }) {
        if (image2DWnd && *id != -1)
            image2DWnd->view()->removeShape(*id);
        *id = -1;
    }
}

// A click on the image picks the profile position only in the line and column views.
void ImageWnd::profileViewChanged(int index)
{
    // Dropped before connecting again; otherwise changing from view 1 to view 2 would leave two
    // connections and handle each click twice.
    disconnect(profileClick);
    if ((index == 1 || index == 2) && image2DWnd)
        profileClick = connect(image2DWnd->view(), &KwoImageWnd::mouseClicked, this, &ImageWnd::onWndMouseClicked);
}

void ImageWnd::onHistogramPosInfoUpdate(quint32 posX, quint32 posY)
{
    // genCross overwrites the marker ids, so the old cross has to go first or it could no longer
    // be removed.
    removeHistogramShapes();
    genCross(LyxPoint(posX, posY), 40, 5, Qt::white);
}

// Only the histogram's own shapes make way for the cross: the AOI rectangle and the measuring line stay.
void ImageWnd::onWndMouseClicked(double x, double y)
{
    // The right and bottom limits are exclusive: with a width of 640 the last accepted position
    // lies just below 640. An empty frame accepts no click.
    if (x < 0 || y < 0 || x >= frameWidth || y >= frameHeight)
        return;
    removeHistogramShapes();
    genCross(LyxPoint(x, y), 40, 5, Qt::white);
    if (histogramDialog)
        histogramDialog->histogramWidget->setMeasurePos(quint32(x), quint32(y));
}

// Draws two lines through the centre and keeps their ids for removal. A length of 40 around (100,
// 50) gives (80, 50) to (120, 50) and (100, 30) to (100, 70).
void ImageWnd::genCross(const LyxPoint& centre, int length, int lineWidth, const QColor& colour)
{
    if (!image2DWnd)
        return;
    KwoImageWnd* v = image2DWnd->view();
    const int half = length / 2;
    LyxROI h, vertical;
    h.GenLine(LyxPoint(centre.x - half, centre.y), LyxPoint(centre.x + half, centre.y));
    vertical.GenLine(LyxPoint(centre.x, centre.y - half), LyxPoint(centre.x, centre.y + half));
    v->setPen(uchar(colour.red()), uchar(colour.green()), uchar(colour.blue()), ulong(lineWidth));
    markerHLineId = v->displayROI(h, KwoImageWnd::ImageLayerIndex);
    markerVLineId = v->displayROI(vertical, KwoImageWnd::ImageLayerIndex);
}

// For a local ROI, moves the plot out of the dialog into a small frame at the lower right of the
// image and lets the user draw a rectangle. A global ROI, or a pane without a frame yet, ends
// local mode and removes the shapes.
void ImageWnd::onHistogramROIClicked(bool isGlobalROI)
{
    if (!isGlobalROI && frameHeight > 0 && image2DWnd) {
        // If the small frame is already there, only the drawing is started again.
        if (histogramDialog && !histogramSubFrame) {
            QWidget* area = image2DWnd->wdg2DImageWnd;
            histogramSubFrame = new HistogramSubFrame(area);
            histogramSubFrame->setCenterWidget(histogramDialog->histogramWidget->getCoustomPlotWidget());
            histogramSubFrame->move(
                area->width() - histogramSubFrame->width() - 5, area->height() - histogramSubFrame->height() - 5);
            histogramSubFrame->show();
            // Hidden, not closed: closing would delete the dialog and its panel, which are still
            // needed.
            histogramDialog->hide();
            connect(histogramSubFrame, &HistogramSubFrame::enlargeButtonClicked, this, [this] {
                givePlotBack();
                if (histogramDialog)
                    histogramDialog->show();
            });
        }
        localROIMode = true;
        KwoImageWnd* v = image2DWnd->view();
        v->setPen(0, 0, 255, 0);
        v->drawRect();
        return;
    }
    localROIMode = false;
    removeHistogramShapes();
}

void ImageWnd::onHistogramROIInfoUpdate(quint32 centerX, quint32 centerY, quint32 width, quint32 height)
{
    // The old shapes go even when local mode is off, so no outdated rectangle remains on the
    // image.
    removeHistogramShapes();
    if (!localROIMode || !image2DWnd)
        return;
    const quint32 hw = width / 2, hh = height / 2;
    // The remainder keeps odd sizes exact: centre 100 and width 5 give 98 to 103. The centre is
    // made a double before subtracting, so a rectangle reaching past the left or top edge gets a
    // negative coordinate instead of wrapping around.
    LyxROI rect = rectROI(double(centerX) - hw, double(centerY) - hh, double(centerX + hw + width % 2),
        double(centerY + hh + height % 2));
    KwoImageWnd* v = image2DWnd->view();
    v->setPen(0, 0, 255, 0);
    histogramROIShapeId = v->displayROI(rect, KwoImageWnd::ActiveLayerIndex);
    emit v->selectShape(histogramROIShapeId);
}

// Only a rectangle drawn while a local ROI is asked for becomes the histogram ROI, never the AOI or the line.
void ImageWnd::roiClicked(long id)
{
    // Turns down the measuring line, shapes listed in roiShapeMap, and any further rectangle while
    // a histogram ROI exists.
    if (!localROIMode || id == measureShapeId || histogramROIShapeId != -1 || roiShapeMap.values().contains(id))
        return;
    histogramROIShapeId = id;
    roiShape2DChanged(id);
}

// The histogram ROI, kept inside the frame; the statistics follow the rectangle that is shown.
bool ImageWnd::histogramRoiChanged(long id)
{
    if (histogramROIShapeId == -1 || id != histogramROIShapeId || !image2DWnd)
        return false;
    KwoImageWnd* v = image2DWnd->view();
    LyxROI edited;
    LyxPoint a, b;
    if (v->getROIShape(id, &edited) != 0 || !edited.GetRect1(&a, &b))
        return true;
    const AoiRect r = snapAoi({ a.x, a.y, b.x, b.y }, { frameWidth, frameHeight, 0, 0, 0, 0 });
    LyxROI rect = rectROI(r.x1, r.y1, r.x2, r.y2);
    // A rectangle flattened to no width or height is replaced by the last good one, if there is
    // one.
    if ((r.x1 == r.x2 || r.y1 == r.y2) && lastHistogramROI.GetRect1(&a, &b))
        rect = lastHistogramROI;
    v->removeShape(id);
    v->setPen(0, 0, 255, 0);
    // Drawing the corrected rectangle gives it a new id, so the id passed in is no longer valid
    // after this.
    histogramROIShapeId = v->displayROI(rect, KwoImageWnd::ActiveLayerIndex);
    emit v->selectShape(histogramROIShapeId);
    lastHistogramROI = rect;
    // The centre is truncated and the size rounded: 10 to 15 is sent as centre 12, width 5, which
    // onHistogramROIInfoUpdate turns back into 10 to 15.
    if (histogramDialog && rect.GetRect1(&a, &b))
        histogramDialog->histogramWidget->setMeasureROI(quint32((a.x + b.x) * 0.5), quint32((a.y + b.y) * 0.5),
            quint32(std::lround(b.x - a.x)), quint32(std::lround(b.y - a.y)));
    return true;
}

void ImageWnd::showBox(const QString& text)
{
    // The box deletes itself when closed: it cannot live on the stack.
    auto* box = new CMessageBox(ImageWndText::tr("Info"), text, CMessageBox::MessageLevel(0), this);
    box->exec();
}

void ImageWnd::showTip(bool ok, const QString& text, const QString& path)
{
    auto* tip = new COperationTipWidget(this);
    QPixmap pixmap(ok ? ":/Resource/icons/tipStatus/right.png" : ":/Resource/icons/tipStatus/error.png");
    tip->setPixmap(pixmap);
    tip->setText(text);
    if (ok)
        tip->setLinkInfo(ImageWndText::tr("View"), path);
    tip->show();
    // With the pane as context object, the timer does not fire once the pane has been destroyed.
    QTimer::singleShot(1500, this, [tip] { emit tip->closeTip(); });
}

// The series or recording folder: the automatic one or a chosen one, with the camera's own folder under it.
bool ImageWnd::chooseFolder(int autoId, int pathId)
{
    QString base;
    if (service_.GetParamterInfo(autoId) == "1") {
        base = QString::fromUtf8(service_.GetParamterInfo(pathId).c_str());
        if (!QDir(base).exists()) {
            showBox(ImageWndText::tr("Dir is not exist"));
            return false;
        }
    } else {
        // askPath, when set, takes the place of the file dialogs; its argument is true for a
        // folder and false for a file.
        base = askPath ? askPath(true)
                       : QFileDialog::getExistingDirectory(
                           nullptr, ImageWndText::tr("Select a folder"), QString(), QFileDialog::ShowDirsOnly);
        if (base.isEmpty())
            return false;
    }
    // The id comes from the device: it names one folder under the base and nothing else.
    const QString folder = cameraFolder(base, ui->lbImageWndTitle->text());
    // mkdir creates a single level, so the base folder itself has to exist already.
    if (folder.isEmpty() || (!QDir(folder).exists() && !QDir().mkdir(folder))) {
        showBox(ImageWndText::tr("Create dir failed!"));
        return false;
    }
    savePath = folder;
    return true;
}

// Places a 200 x 200 panel in the upper right corner of the image area. image2DWnd must not be
// null, which both callers check beforehand.
ImageMultiSaveInfoWidget* ImageWnd::makePanel()
{
    auto* panel = new ImageMultiSaveInfoWidget(image2DWnd->wdg2DImageWnd);
    panel->resize(200, 200);
    panel->move(image2DWnd->wdg2DImageWnd->width() - 200, 0);
    panel->show();
    return panel;
}

// Saves the picture the view shows at this moment rather than waiting for the next frame.
void ImageWnd::singleSave()
{
    if (!image2DWnd)
        return;
    SaveImageTool* saver = saveTool.get();
    if (selected(image2DWnd->btnMultiSave) || selected(image2DWnd->btnRecording)) {
        // A running series or recording keeps its saver: this picture gets one of its own.
        onceSavers_.push_back(std::make_unique<SaveImageTool>(service_));
        saver = onceSavers_.back().get();
        connect(this, &ImageWnd::saveImageStart, saver, &SaveImageTool::saveAction);
        connect(saver, &SaveImageTool::saveFinish, this, &ImageWnd::onSaveFinish);
        // Such a saver handles this one picture only; onSaveFinish removes it from onceSavers_
        // afterwards.
        saver->setSaveOnceQuit();
    }
    if (service_.GetParamterInfo(kImagePathAuto) == "1") {
        const QString folder = QString::fromUtf8(service_.GetParamterInfo(kImagePath).c_str());
        if (!QDir(folder).exists()) {
            showBox(ImageWndText::tr("Dir is not exist"));
            return;
        }
        savePath = folder;
        saver->setTarget(folder);
    } else {
        const QString filters = ImageWndText::tr("Bitmap (*.bmp);;Jpg (*.jpg);;Png (*.png);;TIFF (*.tif);;RAW (*.raw)");
        // The dialog opens with the first filter chosen; a name typed without a suffix takes the chosen one.
        QString chosen = filters.section(";;", 0, 0);
        const QString file = withChosenSuffix(askPath
                ? askPath(false)
                : QFileDialog::getSaveFileName(this, ImageWndText::tr("Save File"), "image", filters, &chosen),
            chosen);
        if (file.isEmpty())
            return;
        saver->setTarget(file);
    }
    // Target and mode are set before the thread starts, so the saver finds them in place when it
    // begins.
    saver->setSaveMode(SaveImageTool::SaveSingle);
    saver->threadStart();
    QImage shown;
    image2DWnd->getImage(&shown);
    saver->appendSaveImage(shown);
    emit saveImageStart();
}

// Works as a toggle: the second press stops the timers and ends the series. A new series is paced
// either by time, strategy "1", or by a number of frames.
void ImageWnd::multiSave()
{
    if (!image2DWnd)
        return;
    if (selected(image2DWnd->btnMultiSave)) {
        intervalTimer.stop();
        limitTimer.stop();
        multiButtonCancelSelected();
        return;
    }
    if (!chooseFolder(kImagePathAuto, kImagePath))
        return;
    auto number = [&](int id) { return leadingInt(service_.GetParamterInfo(id), 0); };
    if (service_.GetParamterInfo(kStrategy) == "1") {
        multiSaveByTime = true;
        // The setting is in seconds and the timer in milliseconds: 5 becomes 5000. The lower bound
        // of 1 keeps a setting of 0 from making the timer fire continuously.
        intervalTimer.start(std::max(number(kIntervalTime), 1) * 1000);
        if (number(kTimeLimitEnable) != 0)
            limitTimer.start(std::max(number(kTimeLimit), 1) * 1000);
        else
            limitTimer.stop();
        // A series paced by time runs without the saver's count limit; one paced by frames keeps
        // it.
        saveTool->setCountLimitOff(true);
    } else {
        multiSaveByTime = false;
        saveFrameInterval = std::max(number(kIntervalFrames), 0);
        saveTool->setCountLimitOff(false);
    }
    if (!multiSaveInfoWidget)
        multiSaveInfoWidget = makePanel();
    setSelected(image2DWnd->btnMultiSave, true, "multiSave");
    image2DWnd->btnRecording->setEnabled(false);
    isMultiSaving = true;
    saveFrameCounter = 0;
    saveTool->setTarget(savePath);
    saveTool->setSaveMode(SaveImageTool::SaveMulti);
    saveTool->threadStart();
    emit saveImageStart();
}

void ImageWnd::recordingClicked()
{
    if (!image2DWnd)
        return;
    if (selected(image2DWnd->btnRecording)) {
        recordingCancelSelected();
        return;
    }
    // Text that is no number also reads as 0 here and is refused like a standing camera.
    if (std::atof(service_.GetCameraInfo(cameraId.toUtf8().toStdString(), kCameraFrameRate).c_str()) <= 0) {
        showBox(ImageWndText::tr("Recording failure, current frame rate is zero."));
        return;
    }
    if (!chooseFolder(kVideoPathAuto, kVideoPath))
        return;
    if (!recordingInfoWidget) {
        recordingInfoWidget = makePanel();
        // The same panel type serves both uses; this switches it to its recording form.
        recordingInfoWidget->setVideoRecordMode();
    }
    setSelected(image2DWnd->btnRecording, true, "recording");
    image2DWnd->btnMultiSave->setEnabled(false);
    isRecording = true;
    saveTool->setCameraId(cameraId);
    saveTool->setTarget(savePath);
    saveTool->setSaveMode(SaveImageTool::SaveVideo);
    saveTool->threadStart();
    emit saveImageStart();
}

// Ends a series, whether the user stopped it or the saver finished. isMultiSaving is cleared
// before threadStop, so feedSavers adds no frame to a stopping saver.
void ImageWnd::multiButtonCancelSelected()
{
    if (image2DWnd) {
        setSelected(image2DWnd->btnMultiSave, false, "multiSave");
        // Recording becomes available again only if the start button is not visible.
        image2DWnd->btnRecording->setEnabled(!image2DWnd->btnStartGrab->isVisible());
    }
    delete multiSaveInfoWidget;
    multiSaveInfoWidget = nullptr;
    isMultiSaving = false;
    saveFrameCounter = 0;
    saveTool->threadStop();
}

void ImageWnd::recordingCancelSelected()
{
    if (image2DWnd) {
        setSelected(image2DWnd->btnRecording, false, "recording");
        image2DWnd->btnMultiSave->setEnabled(true);
    }
    // Deleting a null pointer does nothing, so no check for an open panel is needed.
    delete recordingInfoWidget;
    recordingInfoWidget = nullptr;
    isRecording = false;
    saveTool->threadStop();
}

void ImageWnd::multiSaveInfoUpdate(unsigned int total, unsigned char usageRate, int dealCount, int discardCount)
{
    // The two panels do not normally exist together, as each activity disables the other's button.
    // The total is passed on for a series only.
    ImageMultiSaveInfoWidget* panel = multiSaveInfoWidget ? multiSaveInfoWidget : recordingInfoWidget;
    if (!panel)
        return;
    if (panel == multiSaveInfoWidget)
        panel->setTotalCount(total);
    panel->setCacheUsageRate(usageRate);
    panel->setHasDealCount(unsigned(dealCount));
    panel->setDiscardCount(unsigned(discardCount));
}

void ImageWnd::onSaveFinish(bool status, QString path, int droppedFrames)
{
    // The sender tells a single picture's own saver from the shared saveTool. Only the shared one
    // affects the series button and the recording messages.
    auto* saver = qobject_cast<SaveImageTool*>(sender());
    if (saver && saver != saveTool.get()) {
        showTip(
            status, status ? ImageWndText::tr("Picture saved.") : ImageWndText::tr("Picture saving failure!"), path);
        // The once-only saver has ended its thread; it goes with the next event round.
        QTimer::singleShot(0, this,
            [this, saver] { std::erase_if(onceSavers_, [saver](const auto& s) { return s.get() == saver; }); });
        return;
    }
    // The saver can finish a series by itself, so the button, panel and flags are reset here too.
    if (image2DWnd && selected(image2DWnd->btnMultiSave)) {
        multiButtonCancelSelected();
        // With the start button hidden, the end of the series also sends the stop command, which
        // the pane manager forwards like a press of the stop button.
        if (image2DWnd->btnStartGrab->isHidden())
            emit buttonClick(StopGrabButton);
    }
    if (saveTool->mode() == SaveImageTool::SaveVideo) {
        // A recording that could not be written whole left no file: the user must not miss that.
        if (status) {
            // %n is replaced by droppedFrames, and Qt picks the matching plural form from the
            // translation.
            showTip(true,
                droppedFrames > 0 ? ImageWndText::tr(
                    "Video saved; %n frame(s) could not be encoded and were left out.", nullptr, droppedFrames)
                                  : ImageWndText::tr("Video saved."),
                path);
            return;
        }
        auto* box = new CMessageBox(
            ImageWndText::tr("Error"), ImageWndText::tr("Save video failed"), CMessageBox::Error, this);
        box->setButtonText(CMessageBox::ConfirmButton, ImageWndText::tr("I know"));
        box->setButtonHidden(CMessageBox::CancleButton, true);
        // A modal box instead of the short tip, so the failure stays on screen until the user
        // confirms it.
        box->exec();
        return;
    }
    showTip(status, status ? ImageWndText::tr("Picture saved.") : ImageWndText::tr("Picture saving failure!"), path);
}

} // namespace imagewnd
