// Test scene with its layers, and mouse gestures sent through the scene as a view would send them.
#pragma once

#include "event_thread.h"
#include "image_ctrl_scene.h"
#include "shape_tool_manage.h"
#include "shaper_layer.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Gives each test a fresh scene with layers, a 640 by 480 area and select mode, and feeds it mouse
// events without needing a view. The gesture methods differ in the changed button and the held
// buttons they hand to send(), and drag() chains them into a whole stroke. Tests then read the
// outcome from the scene, its active layer or its event thread.
class ShapeScene : public ::testing::Test {
protected:
    ShapeScene()
    {
        scene.CreateLayers();
        scene.setSceneRect(0, 0, 640, 480);
        scene.SetDrawMode(DRAW_SELECT);
    }

    ShaperLayer* layer() const { return scene.GetActiveLayer(); }
    EventThread* relay() const { return scene.GetEventThread(); }

    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(p);
        event.setButton(button);
        event.setButtons(held);
        // Delivery is synchronous, so the event can live on the stack and its effects are visible
        // on return.
        QApplication::sendEvent(&scene, &event);
    }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton) { send(QEvent::GraphicsSceneMousePress, p, b, b); }
    void move(QPointF p, Qt::MouseButtons held = Qt::LeftButton)
    {
        // A move is caused by no button; the ones kept down travel in the held set.
        send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, held);
    }
    void release(QPointF p, Qt::MouseButton b = Qt::LeftButton)
    {
        send(QEvent::GraphicsSceneMouseRelease, p, b, Qt::NoButton);
    }
    void doubleClick(QPointF p) { send(QEvent::GraphicsSceneMouseDoubleClick, p, Qt::LeftButton, Qt::LeftButton); }
    // Press, move through the given points, release at the last one.
    void drag(QPointF from, std::initializer_list<QPointF> path, Qt::MouseButton b = Qt::LeftButton)
    {
        press(from, b);
        // With an empty path the release happens at the pressed point, which makes a click.
        QPointF last = from;
        for (QPointF p : path) {
            move(p, b);
            last = p;
        }
        release(last, b);
    }

    ImageCtrlScene scene;
};
