// Event relay of one image window: records user events, emits them and calls plain callbacks.
#pragma once

#include "imageview_export.h"

#include <QObject>
#include <QPointF>

// Stands between the input handling of a window and its listeners. Shape events go out as a signal
// and a callback, mouse events only as a callback and button clicks only as Zoom. eventKind()
// tells what came last, while the last id and button keep their values until the next event of
// their own sort.
class IMAGEVIEW_EXPORT EventThread : public QObject {
    Q_OBJECT
public:
    using ShapeCallback = void (*)(long long windowId, long shapeId, void* userData);
    using MouseCallback = void (*)(long long windowId, float x, float y, void* userData);

    explicit EventThread(QObject* parent = nullptr);
    // The id is passed first to each callback; it is 0 until set.
    void setCurrentMainWindowID(long long id) { windowId_ = id; }
    void RegisterShapeResizeEvent(ShapeCallback cb, void* user);
    void RegisterShapeMoveEvent(ShapeCallback cb, void* user);
    void RegisterMouseMoveEvent(MouseCallback cb, void* user);
    void RegisterMouseLClickEvent(MouseCallback cb, void* user);
    void RegisterShapeClickEvent(ShapeCallback cb, void* user);

    void sendShapeResize(long long id);
    void sendShapeMove(long long id);
    void sendShapeClicked(long long id);
    void sendMouseMove(float x, float y);
    void sendMosueLClick(float x, float y);
    void sendButtonClick(int button);

    int eventKind() const { return kind_; }
    long long lastId() const { return lastId_; }
    int lastButton() const { return lastButton_; }

signals:
    void Zoom(int model);
    void shapeResized(long id);
    void shapeMoved(long id);
    void shapeClicked(long id);

private:
    void shapeEvent(int kind, long long id);
    void mouseEvent(int kind, float x, float y);

    // No event has come yet while this is -1.
    int kind_ = -1;
    ShapeCallback shapeCallbacks_[5] = {};
    MouseCallback mouseCallbacks_[5] = {};
    // Handed back to the callback of the same kind; the relay does not free it.
    void* userData_[5] = {};
    QPointF lastPos_;
    long long lastId_ = 0;
    long long windowId_ = 0;
    int lastButton_ = 0;
};
