// Event relay: every report records first, emits second and calls the callback last.
#include "event_thread.h"

namespace {
// Numbers the event kinds and uses them as indexes into the callback and user data arrays.
// Registration stores a callback and its pointer under one kind, and the send methods hand the
// same kind to shapeEvent or mouseEvent, which look both up. Shape kinds are 0, 1 and 4, mouse
// kinds 2 and 3, so one userData_ array serves both without a clash. kButton lies past the five
// slots and must not be used as an index.
enum Kind { kResize = 0, kMove = 1, kMouseMove = 2, kLClick = 3, kClicked = 4, kButton = 5 };
}

EventThread::EventThread(QObject* parent)
    : QObject(parent)
{
}

// Registering again replaces the earlier callback, and a null one switches the call off.
void EventThread::RegisterShapeResizeEvent(ShapeCallback cb, void* user)
{
    shapeCallbacks_[kResize] = cb;
    userData_[kResize] = user;
}
void EventThread::RegisterShapeMoveEvent(ShapeCallback cb, void* user)
{
    shapeCallbacks_[kMove] = cb;
    userData_[kMove] = user;
}
void EventThread::RegisterShapeClickEvent(ShapeCallback cb, void* user)
{
    shapeCallbacks_[kClicked] = cb;
    userData_[kClicked] = user;
}
void EventThread::RegisterMouseMoveEvent(MouseCallback cb, void* user)
{
    mouseCallbacks_[kMouseMove] = cb;
    userData_[kMouseMove] = user;
}
void EventThread::RegisterMouseLClickEvent(MouseCallback cb, void* user)
{
    mouseCallbacks_[kLClick] = cb;
    userData_[kLClick] = user;
}

void EventThread::shapeEvent(int kind, long long id)
{
    kind_ = kind;
    lastId_ = id;
    if (kind == kResize)
        emit shapeResized(static_cast<long>(id));
    else if (kind == kMove)
        emit shapeMoved(static_cast<long>(id));
    else
        emit shapeClicked(static_cast<long>(id));
    // Uses the arguments, not kind_ and lastId_, which a directly connected slot may have changed
    // by sending another event during the emit.
    if (shapeCallbacks_[kind])
        shapeCallbacks_[kind](windowId_, static_cast<long>(id), userData_[kind]);
}

void EventThread::mouseEvent(int kind, float x, float y)
{
    kind_ = kind;
    lastPos_ = QPointF(x, y);
    if (mouseCallbacks_[kind])
        mouseCallbacks_[kind](
            windowId_, static_cast<float>(lastPos_.x()), static_cast<float>(lastPos_.y()), userData_[kind]);
}

void EventThread::sendShapeResize(long long id)
{
    shapeEvent(kResize, id);
}
void EventThread::sendShapeMove(long long id)
{
    shapeEvent(kMove, id);
}
void EventThread::sendShapeClicked(long long id)
{
    shapeEvent(kClicked, id);
}
void EventThread::sendMouseMove(float x, float y)
{
    mouseEvent(kMouseMove, x, y);
}
void EventThread::sendMosueLClick(float x, float y)
{
    mouseEvent(kLClick, x, y);
}

void EventThread::sendButtonClick(int button)
{
    kind_ = kButton;
    lastButton_ = button;
    // Other button numbers are recorded without a signal.
    if (button >= 1 && button <= 4)
        emit Zoom(button);
}
