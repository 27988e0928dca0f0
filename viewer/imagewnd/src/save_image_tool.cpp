// The saver: the bounded picture queue, the save loop, picture files, raw files and recordings.
#include "save_image_tool.h"

#include "cvbridge/LyxCvBridge.h"
#include "visiondata/image.h"

#include <QMutexLocker>
#include <QThread>
#include <cstdio>
#include <lyx/atomic_file.h>

namespace imagewnd {

namespace {

// 8-bit grey stays grey; everything else becomes blue, green, red, as the vision type keeps colour.
LyxImage visionImage(const QImage& picture)
{
    if (picture.format() == QImage::Format_Grayscale8)
        return LyxImage(const_cast<uchar*>(picture.constBits()), int(picture.bytesPerLine()), picture.height(),
            picture.width(), 1, LYX_IMAGE_8U);
    // The swap after the conversion puts blue first in memory: a pure red pixel becomes the bytes
    // 0, 0, 255. The row length is passed on too, as QImage may pad its rows.
    const QImage bgr = picture.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    return LyxImage(
        const_cast<uchar*>(bgr.constBits()), int(bgr.bytesPerLine()), bgr.height(), bgr.width(), 3, LYX_IMAGE_8U);
}

// A file of ours that did not exist before: opened exclusively, so nothing is overwritten.
struct CFile {
    // Null when the open failed, for example because the path exists, and after close; write and
    // close then return false.
    std::FILE* f = nullptr;
    explicit CFile(const QString& path)
        : f(std::fopen(path.toUtf8().constData(), "wbx"))
    {
    }
    ~CFile()
    {
        if (f)
            std::fclose(f);
    }
    bool write(const void* data, size_t n) { return f && std::fwrite(data, 1, n, f) == n; }
    bool close()
    {
        // Closing flushes buffered data, so a full disk may show up only here. Clearing f
        // afterwards keeps the destructor from closing the file twice.
        const bool ok = f && std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

struct RecorderRelease {
    void operator()(LyxIVideoRecorder* r) const { LyxReleaseVideoRecorder(r); }
};

} // namespace

// The result borrows the image's pixels and must not outlive them. Sizes of zero or less, other
// channel counts and other bit depths give a null picture, which the save loop skips.
QImage pictureOf(const LyxImage& image)
{
    if (image.Width() <= 0 || image.Height() <= 0 || (image.Channels() != 1 && image.Channels() != 3)
        || image.BitDepth() != LYX_IMAGE_8U)
        return {};
    return QImage(image.ImageData(), image.Width(), image.Height(), image.Step(),
        image.Channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
}

// The state of one run, from a start request to its finish. saveAction creates it on the save
// thread and hands it to the helpers, so it is used without the lock.
struct SaveImageTool::Run {
    SaveSettings settings;
    bool failed = false;
    std::unique_ptr<LyxIVideoRecorder, RecorderRelease> recorder;
    std::unique_ptr<CFile> rawVideo;
    // Set at the first frame even if opening then fails, so a run tries to open its file only
    // once.
    bool videoOpen = false;
    QSize videoSize;
    int dropped = 0;
};

SaveImageTool::FrameOutcome SaveImageTool::writeFrame(LyxIVideoRecorder& recorder, const unsigned char* frame)
{
    // The recorder returns false both for a frame left out and for a broken file; only a rise in
    // its dropped count tells the two apart.
    const std::uint64_t before = LyxRecordingDroppedFrames(&recorder);
    if (recorder.WriteFrame(frame))
        return FrameOutcome::Written;
    return LyxRecordingDroppedFrames(&recorder) > before ? FrameOutcome::Dropped : FrameOutcome::Failed;
}

// The parent is ignored on purpose of the thread move: Qt cannot move an object with a parent to
// another thread. The owner must therefore delete the saver itself.
SaveImageTool::SaveImageTool(ImageWndService& service, QObject*)
    : QObject(nullptr)
    , service_(service)
    , clock_([] { return QDateTime::currentDateTime(); })
{
}

SaveImageTool::~SaveImageTool()
{
    if (thread_) {
        {
            // Setting the flag under the lock and waking the loop lets saveAction leave its waits
            // and finish an open run; the wait below then blocks until the thread has ended.
            QMutexLocker lock(&lock_);
            quit_ = true;
            wake_.wakeAll();
        }
        thread_->quit();
        thread_->wait();
    }
}

void SaveImageTool::appendSaveImage(const QImage& picture)
{
    quint32 total, usage, processed, discarded;
    {
        QMutexLocker lock(&lock_);
        // Once a stop is pending, pictures are refused without being counted or reported.
        if (stopPending_)
            return;
        const quint32 limit = settings_.queueLimit;
        const auto n = quint32(pictures_.size());
        // The test uses the length before the append: with a limit of 10 the eleventh picture is
        // still taken, at a usage of 100, and the twelfth is discarded. The limit is also the
        // divisor, so it must be above zero.
        if (n <= limit) {
            // A deep copy is needed because the picture may only borrow a camera buffer that is
            // reused once this call returns.
            pictures_.append(picture.copy());
            usageRate_ = n * 100 / limit;
            wake_.wakeAll();
        } else {
            ++discarded_;
        }
        total = total_;
        usage = usageRate_;
        processed = processed_;
        discarded = discarded_;
    }
    // Emitted after the lock is released, since a directly connected slot may call queued or
    // isRun, which take the same non-recursive mutex.
    emit saveInfoUpdate(total, uchar(std::min<quint32>(usage, 255)), int(processed), int(discarded));
}

void SaveImageTool::appendSaveLyxImage(const LyxImage& image)
{
    appendSaveImage(pictureOf(image));
}

void SaveImageTool::threadStart()
{
    // The settings are read before locking, so the service call does not hold up the save loop or
    // the callers that append.
    const SaveSettings snapshot = SaveSettings::read(service_, cameraId_.toUtf8().toStdString());
    QMutexLocker lock(&lock_);
    settings_ = snapshot;
    startRequested_ = true;
    stopPending_ = false;
    wake_.wakeAll();
    // A later start only wakes the existing loop, which takes the new settings when it creates its
    // next run.
    if (thread_)
        return;
    thread_ = std::make_unique<QThread>();
    // The move comes before the start, so queued calls to saveAction are run by the new thread's
    // event loop.
    moveToThread(thread_.get());
    thread_->start();
}

// Returns at once and throws away the pictures not yet written. The loop then closes the files and
// emits saveFinish from its own thread.
void SaveImageTool::threadStop()
{
    QMutexLocker lock(&lock_);
    stopPending_ = true;
    pictures_.clear();
    wake_.wakeAll();
}

// Tells only that no stop is pending, which is also true before the first start and after a run
// has been finished.
bool SaveImageTool::isRun()
{
    QMutexLocker lock(&lock_);
    return !stopPending_;
}

int SaveImageTool::queued()
{
    QMutexLocker lock(&lock_);
    return int(pictures_.size());
}

quint32 SaveImageTool::queueLimit()
{
    QMutexLocker lock(&lock_);
    return settings_.queueLimit;
}

void SaveImageTool::saveAction()
{
    QMutexLocker lock(&lock_);
    // One loop serves all runs of this object, so a second call returns at once.
    if (entered_)
        return;
    entered_ = true;
    std::unique_ptr<Run> run;
    while (!quit_) {
        if (!run) {
            if (!startRequested_) {
                // The wait gives up the lock while sleeping; continuing afterwards checks quit_
                // and the request again, as a wake-up alone proves neither.
                wake_.wait(&lock_);
                continue;
            }
            startRequested_ = false;
            total_ = usageRate_ = processed_ = discarded_ = 0;
            run = std::make_unique<Run>();
            run->settings = settings_;
        }
        // Checked before the queue, so a stop takes effect ahead of waiting pictures. finishRun
        // takes the lock itself and must be called without it; stopPending_ is cleared only
        // afterwards, so new pictures are refused until the files are closed.
        if (stopPending_) {
            lock.unlock();
            finishRun(*run);
            lock.relock();
            run.reset();
            stopPending_ = false;
            continue;
        }
        if (pictures_.isEmpty()) {
            wake_.wait(&lock_, 10);
            continue;
        }
        const QImage picture = pictures_.takeFirst();
        // A null picture (a frame that could not be shown) is dropped: it is neither written nor counted.
        if (picture.isNull())
            continue;
        // Writing happens without the lock, so callers can go on queueing during slow disk or
        // encoder work.
        lock.unlock();
        const bool ok = saveMode == SaveVideo ? writeVideoFrame(picture, *run) : writePicture(picture, *run);
        lock.relock();
        // One failure marks the whole run as failed, though the loop goes on and the picture still
        // counts as processed.
        run->failed = run->failed || !ok;
        total_ = ++processed_;
        if (onceOnly) {
            const QString name = lastFullName_;
            // Dropping the run before the signal releases its files, and leaves finishRun nothing
            // to do after the loop, so saveFinish is emitted only once.
            run.reset();
            lock.unlock();
            emit saveFinish(ok, name);
            lock.relock();
            break;
        }
        const quint32 total = total_, usage = usageRate_, processed = processed_, discarded = discarded_;
        lock.unlock();
        emit saveInfoUpdate(total, uchar(std::min<quint32>(usage, 255)), int(processed), int(discarded));
        lock.relock();
        // Runs that end by themselves: a single picture after its first attempt, a series at its
        // limit (with 3, after the third picture), and a video whose file could not be opened. The
        // next pass finishes them like a stop from outside.
        if (saveMode == SaveSingle
            || (saveMode == SaveMulti && !countLimitOff && run->settings.limitEnabled
                && processed_ >= run->settings.limitNumber)
            || (saveMode == SaveVideo && !run->recorder && !run->rawVideo))
            stopPending_ = true;
    }
    lock.unlock();
    // Reached with a run still open when the saver is destroyed during it; its files are closed
    // and reported all the same.
    if (run)
        finishRun(*run);
    // Ends the event loop of the calling thread, so saveAction must run on the saver's own thread.
    QThread::currentThread()->quit();
}

void SaveImageTool::finishRun(Run& run)
{
    // A video that could not be completed is a failed run: the recorder then left no file behind.
    if (run.recorder && !run.recorder->StopRecording())
        run.failed = true;
    run.recorder.reset();
    if (run.rawVideo && !run.rawVideo->close())
        run.failed = true;
    run.rawVideo.reset();
    QString name;
    bool success = false;
    {
        QMutexLocker lock(&lock_);
        name = lastFullName_;
        // A run that processed no picture counts as unsuccessful, while frames left out by the
        // encoder do not.
        success = processed_ != 0 && !run.failed;
    }
    emit saveFinish(success, name, run.dropped);
}

// target_ is a complete file name for a single picture with a chosen path, and a folder otherwise.
// Failures are only returned; saveAction records them.
bool SaveImageTool::writePicture(const QImage& picture, Run& run)
{
    QString fullName;
    bool raw = false;
    if (saveMode == SaveSingle && !run.settings.pathAuto) {
        // A name the user chose (and agreed to replace) is used as it stands.
        fullName = target_;
        raw = fullName.contains(".raw");
    } else {
        // processed_ is read without the lock because only this thread changes it. It is still the
        // count before this picture, so the first one gets 0.
        const QString name = pictureName(run.settings, clock_(), processed_);
        fullName = freePath(target_ + "/" + name);
        raw = pictureExtension(run.settings.format) == ".raw";
    }
    {
        QMutexLocker lock(&lock_);
        lastFullName_ = fullName;
    }
    LyxImage image = visionImage(picture);
    // The quality is read for every picture, so a change applies from the next one on.
    if (!raw)
        return image.SaveImage(fullName.toUtf8().constData(), saveLevel(SaveSettings::readQuality(service_)));
    if (saveMode == SaveSingle && !run.settings.pathAuto) {
        // The file the user agreed to replace is replaced only by the whole picture.
        const std::string_view bytes(
            reinterpret_cast<const char*>(image.ImageData()), size_t(image.Step()) * size_t(image.Height()));
        // The call returns an error value, so the negation gives true on success.
        return !lyx::saveFileAtomically(std::filesystem::u8path(fullName.toStdString()), bytes);
    }
    CFile file(fullName);
    // Writes whole rows without a header, any row padding included. A failed close counts as a
    // failed save.
    return file.write(image.ImageData(), size_t(image.Step()) * size_t(image.Height())) && file.close();
}

bool SaveImageTool::writeVideoFrame(const QImage& picture, Run& run)
{
    LyxImage image = visionImage(picture);
    if (!run.videoOpen) {
        // Set before the attempt: if no writer can be opened, both pointers stay null, and
        // saveAction sees that and stops the run.
        run.videoOpen = true;
        const QString fullName = freePath(target_ + "/" + videoName(run.settings, clock_(), videoIndex_));
        {
            QMutexLocker lock(&lock_);
            lastFullName_ = fullName;
        }
        run.videoSize = QSize(image.Width(), image.Height());
        if (run.settings.videoRaw) {
            run.rawVideo = std::make_unique<CFile>(fullName);
            if (!run.rawVideo->f) {
                run.rawVideo.reset();
                return false;
            }
        } else {
            run.recorder.reset(LyxCreateVideoRecorder());
            // The rate as the camera or the setting gives it, fractions included (12.5, 29.97).
            if (!run.recorder
                || !LyxStartRecordingAtRate(run.recorder.get(), fullName.toUtf8().constData(),
                    std::uint32_t(image.Width()), std::uint32_t(image.Height()), run.settings.frameRate,
                    std::uint32_t(run.settings.videoQuality), image.Channels() == 3)) {
                run.recorder.reset();
                return false;
            }
        }
    }
    // Every frame is written, the one that opened the file too; the writer takes frames of its first size only.
    if (QSize(image.Width(), image.Height()) != run.videoSize)
        return false;
    if (run.rawVideo)
        return run.rawVideo->write(image.ImageData(), size_t(image.Step()) * size_t(image.Height()));
    if (!run.recorder)
        return false;
    // A frame the encoder refuses is only left out: the file stays whole and the run goes on.
    switch (frameWriter_(*run.recorder, image.ImageData())) {
    case FrameOutcome::Written:
        return true;
    case FrameOutcome::Dropped:
        // Returning true keeps the run successful; the count reaches the user through saveFinish.
        ++run.dropped;
        return true;
    case FrameOutcome::Failed:
        break;
    }
    return false;
}

} // namespace imagewnd
