// SaveImageTool: a pane's saver, writing pictures, series and recordings on a thread of its own.
#pragma once

#include "save_settings.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>
#include <functional>
#include <memory>

class ImageWndService;
class LyxImage;
class LyxIVideoRecorder;
class QThread;

namespace imagewnd {

// A picture over a vision image's pixels (no copy): grey stays grey, three channels are blue, green, red.
QImage pictureOf(const LyxImage& image);

class SaveImageTool : public QObject {
    Q_OBJECT
public:
    enum SaveMode { SaveSingle = 0, SaveMulti = 1, SaveVideo = 2 };
    using Clock = std::function<QDateTime()>;
    // How one frame reached a recording: in it, left out (the recording goes on), or the file failed.
    enum class FrameOutcome { Written, Dropped, Failed };
    using FrameWriter = std::function<FrameOutcome(LyxIVideoRecorder&, const unsigned char*)>;
    static FrameOutcome writeFrame(LyxIVideoRecorder& recorder, const unsigned char* frame);

    explicit SaveImageTool(ImageWndService& service, QObject* parent = nullptr);
    ~SaveImageTool() override;

    void appendSaveImage(const QImage& picture);
    // Same queue, limit and naming as pictures: a deep copy is queued, so the camera may reuse its buffer.
    void appendSaveLyxImage(const LyxImage& image);
    void setSaveMode(SaveMode mode) { saveMode = mode; }
    SaveMode mode() const { return saveMode; }
    void setSaveOnceQuit() { onceOnly = true; }
    void setCountLimitOff(bool off) { countLimitOff = off; }
    void setTarget(const QString& target) { target_ = target; }
    void setCameraId(const QString& id) { cameraId_ = id; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setFrameWriter(FrameWriter writer) { frameWriter_ = std::move(writer); }
    // Snapshots the settings and starts (or wakes) the thread; the run begins with saveAction.
    void threadStart();
    void threadStop();
    bool isRun();
    int queued();
    quint32 queueLimit();

signals:
    void saveInfoUpdate(unsigned int total, unsigned char usageRate, int dealCount, int discardCount);
    // droppedFrames: frames of a recording that could not be encoded and were left out of it.
    void saveFinish(bool saveSuccess, QString saveFullName, int droppedFrames = 0);

public slots:
    void saveAction();

private:
    struct Run;
    bool writePicture(const QImage& picture, Run& run);
    bool writeVideoFrame(const QImage& picture, Run& run);
    void finishRun(Run& run);

    ImageWndService& service_;
    SaveMode saveMode = SaveSingle;
    bool onceOnly = false;
    bool countLimitOff = false;
    QString target_;
    QString cameraId_;
    Clock clock_;
    FrameWriter frameWriter_ = writeFrame;

    QMutex lock_;
    QWaitCondition wake_;
    QList<QImage> pictures_;
    SaveSettings settings_;
    quint32 total_ = 0, usageRate_ = 0, processed_ = 0, discarded_ = 0;
    quint32 videoIndex_ = 0;
    bool entered_ = false;
    bool startRequested_ = false;
    bool stopPending_ = false;
    bool quit_ = false;
    QString lastFullName_;
    std::unique_ptr<QThread> thread_;
};

} // namespace imagewnd
