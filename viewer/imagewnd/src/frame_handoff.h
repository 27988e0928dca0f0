// The frame listener and the per-camera transform tools: deliver-thread frames to GUI-thread QImages.
#pragma once

#include "display_converter.h"
#include "done_flag.h"
#include "viewerlogic/listener_interfaces.h"
#include "visiondata/image.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVector>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace RODIDEZORI {
class IImage;
}

namespace imagewnd {

class ImageUpdateManager;

// One acquired frame, released exactly once when its last holder lets go.
using FrameHold = std::shared_ptr<RODIDEZORI::IImage>;
FrameHold holdFrame(RODIDEZORI::IImage* frame);

class WndImageTransTool {
public:
    virtual ~WndImageTransTool() = default;
    virtual void OnUpdate(void* frame, int mode, int scaler) = 0;
};

// Converts each frame of one camera and sends it as a QImage whose cleanup keeps its pixels alive, so
// the GUI may draw it for as long as it holds it. While one sent frame still waits for the GUI thread the
// next ones go back at once: a busy GUI holds at most that frame, never the stream's buffers. At a stream
// end it sends a deep copy of the last frame and waits, bounded, until the GUI thread has shown it.
class Wnd2DImageTransTool : public WndImageTransTool {
public:
    static constexpr std::chrono::milliseconds kStreamEndWait { 2000 };

    Wnd2DImageTransTool(
        ImageUpdateManager* updateManager, QString cameraId, std::chrono::milliseconds streamEndWait = kStreamEndWait);
    ~Wnd2DImageTransTool() override;
    void OnUpdate(void* frame, int mode, int scaler) override;

private:
    QImage wrap(const FrameHold& frame);

    ImageUpdateManager* updateManager_;
    QString cameraId_;
    CImgTool imgTool_ { false };
    std::chrono::milliseconds streamEndWait_;
    FrameHold heldImage_;
    QWeakPointer<DoneFlag> inFlight_; // alive while the last sent frame's update is queued
};

class ImageUpdateManager : public QObject, public ZuvozaVuv3::IImageUpdate {
    Q_OBJECT
public:
    ~ImageUpdateManager() override;
    void OnUpdate(std::string id, void* frame, int mode, int scaler) override;
    void AppendImageTool(const QString& id, std::shared_ptr<WndImageTransTool> tool);
    void RemoveImageTool(const QString& id);

signals:
    void imageUpdate(QString id, QSharedPointer<QImage> img, imagewnd::DonePointer isFinish, bool isCopyImage = false);
    // Declared for the image window's other kinds of data; nothing in the viewer emits them.
    void lyximageUpdate(QString id, QSharedPointer<LyxImage> img);
    void imageProfileUpdate(QString id, QSharedPointer<LyxImage> img, QVector<qreal> profile);
    void qimageProfileUpdate(QString id, QSharedPointer<QImage> img, QVector<qreal> profile);
    void profileUpdate(QString id, QVector<qreal> profile);
    void rangeImageUpdate(QString id, int32_t* rangeData, size_t imgId, int frameIndex, bool isEnd);
    void imageArrayUpdate(
        QString id, QMap<int, LyxImage*> imgMap, int32_t* rangeData, size_t imgId, int frameIndex, bool isEnd);

private:
    std::mutex toolMutex_; // a standard mutex, so race checkers see it
    QMap<QString, std::shared_ptr<WndImageTransTool>> toolMap_;
};

} // namespace imagewnd

Q_DECLARE_METATYPE(QSharedPointer<QImage>)
