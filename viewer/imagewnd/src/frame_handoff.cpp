// Frame hand-off: tool lookup under the lock, conversion, wrapping with kept pixels, the stream-end copy.
#include "frame_handoff.h"

#include "RODIDEZORI/interfaces.h"
#include "listener_adapters.h"

namespace imagewnd {

namespace {

// What a QImage over converted or frame pixels holds until Qt drops the image.
struct KeptPixels {
    FrameHold frame;
    std::shared_ptr<const void> buffer;
};

void dropKept(void* kept)
{
    std::unique_ptr<KeptPixels>(static_cast<KeptPixels*>(kept)).reset();
}

} // namespace

FrameHold holdFrame(RODIDEZORI::IImage* frame)
{
    return FrameHold(frame, [](RODIDEZORI::IImage* f) { f->Release(); });
}

Wnd2DImageTransTool::Wnd2DImageTransTool(
    ImageUpdateManager* updateManager, QString cameraId, std::chrono::milliseconds streamEndWait)
    : updateManager_(updateManager)
    , cameraId_(std::move(cameraId))
    , streamEndWait_(streamEndWait)
{
}

// A frame still held is given back with the tool.
Wnd2DImageTransTool::~Wnd2DImageTransTool() = default;

QImage Wnd2DImageTransTool::wrap(const FrameHold& frame)
{
    const auto width = frame->GetImageWidth();
    const auto height = frame->GetImageHeight();
    DisplayPixels px = imgTool_.TransImage(
        frame->GetPayloadBuf(), frame->GetPayloadSize(), width, height, frame->GetPixelFormat(), true);
    if (!px)
        return {};
    // The frame itself is kept only when the image shows its own buffer.
    auto kept = std::make_unique<KeptPixels>(KeptPixels { px.keep ? nullptr : frame, px.keep });
    QImage image(px.data, int(width), int(height), px.bytesPerLine, px.format, dropKept, kept.get());
    if (image.isNull())
        return {};
    kept.release();
    return image;
}

void Wnd2DImageTransTool::OnUpdate(void* frame, int, int)
{
    if (frame) {
        FrameHold next = holdFrame(static_cast<RODIDEZORI::IImage*>(frame));
        if (!inFlight_.isNull())
            return;
        auto image = QSharedPointer<QImage>::create(wrap(next));
        DonePointer done = DonePointer::create(true);
        inFlight_ = done;
        emit updateManager_->imageUpdate(cameraId_, image, std::move(done), false);
        heldImage_ = std::move(next);
        return;
    }
    if (!heldImage_)
        return;
    auto copy = QSharedPointer<QImage>::create(wrap(heldImage_).copy());
    auto finish = DonePointer::create(false);
    emit updateManager_->imageUpdate(cameraId_, copy, finish, true);
    // Bounded: a window that is gone never sets the flag.
    finish->waitFor(streamEndWait_);
    heldImage_.reset();
}

ImageUpdateManager::~ImageUpdateManager() = default;

void ImageUpdateManager::OnUpdate(std::string id, void* frame, int mode, int scaler)
{
    std::shared_ptr<WndImageTransTool> tool;
    {
        std::unique_lock lock(toolMutex_);
        tool = toolMap_.value(fromUtf8(id));
    }
    // The tool is used outside the lock (its stream-end wait needs the GUI thread); the reference keeps it
    // alive while the GUI thread removes it.
    if (tool)
        tool->OnUpdate(frame, mode, scaler);
    else if (frame)
        static_cast<RODIDEZORI::IImage*>(frame)->Release();
}

void ImageUpdateManager::AppendImageTool(const QString& id, std::shared_ptr<WndImageTransTool> tool)
{
    std::unique_lock lock(toolMutex_);
    toolMap_.insert(id, std::move(tool));
}

void ImageUpdateManager::RemoveImageTool(const QString& id)
{
    std::shared_ptr<WndImageTransTool> gone;
    std::unique_lock lock(toolMutex_);
    gone = toolMap_.take(id);
}

} // namespace imagewnd
