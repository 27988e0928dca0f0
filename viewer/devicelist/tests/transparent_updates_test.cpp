// A transparent widget just shown is repainted as part of the opaque widget beneath it.
#include "transparent_updates.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Records the area of every paint.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        ++paints;
        QPainter(this).fillRect(rect(), fill);
    }

public:
    QColor fill = Qt::white;
};

// A leaf that passes its repaints on, as the camera rows do.
class Leaf : public Recorder {
public:
    using Recorder::Recorder;

protected:
    bool event(QEvent* event) override { return passUpdateToOpaqueAncestor(*this, event) || Recorder::event(event); }
};

struct Scene {
    Recorder window;
    QWidget* pane = nullptr; // transparent, between the window and the leaves
    Scene()
    {
        window.setAttribute(Qt::WA_OpaquePaintEvent);
        window.resize(200, 200);
        pane = new QWidget(&window);
        pane->setGeometry(20, 20, 100, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        window.painted = QRegion();
        window.paints = 0;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST(TransparentUpdates, AShownLeafIsPaintedWithinTheOpaqueWidgetBeneath)
{
    struct Case {
        const char* what;
        QRect geometry; // in the pane
        QRect windowArea; // what the window repaints
    };
    const Case cases[] = {
        { "inside the pane", QRect(10, 10, 30, 20), QRect(30, 30, 30, 20) },
        { "partly outside the pane", QRect(80, 90, 40, 40), QRect(100, 110, 20, 10) },
    };
    for (const Case& c : cases) {
        Scene scene;
        auto* leaf = new Leaf(scene.pane);
        leaf->fill = Qt::red;
        leaf->setGeometry(c.geometry);
        leaf->show();
        Scene::settle();
        EXPECT_EQ(leaf->paints, 1) << c.what;
        EXPECT_EQ(scene.window.painted, QRegion(c.windowArea)) << c.what;
        const QImage image = scene.window.grab().toImage();
        EXPECT_EQ(image.pixelColor(c.windowArea.topLeft()), QColor(Qt::red)) << c.what;
        EXPECT_EQ(image.pixelColor(c.windowArea.topLeft() - QPoint(1, 1)), QColor(Qt::white)) << c.what;
    }
}

TEST(TransparentUpdates, OpaqueOrHiddenLeavesAreLeftToTheirOwnRepaint)
{
    Scene scene;
    // An opaque leaf repaints itself alone, as without the pass.
    auto* opaque = new Leaf(scene.pane);
    opaque->setAttribute(Qt::WA_OpaquePaintEvent);
    opaque->setGeometry(0, 0, 10, 10);
    opaque->show();
    Scene::settle();
    EXPECT_EQ(opaque->paints, 1);
    EXPECT_EQ(scene.window.paints, 0);
    // A leaf hidden before its repaint comes asks for none.
    auto* hidden = new Leaf(scene.pane);
    hidden->setGeometry(50, 50, 10, 10);
    hidden->show();
    hidden->hide();
    Scene::settle();
    scene.window.painted = QRegion();
    QEvent later(QEvent::UpdateLater);
    EXPECT_TRUE(passUpdateToOpaqueAncestor(*hidden, &later));
    Scene::settle();
    EXPECT_TRUE(scene.window.painted.isEmpty());
    // Other events go to the widget.
    QEvent other(QEvent::Polish);
    EXPECT_FALSE(passUpdateToOpaqueAncestor(*hidden, &other));
}

} // namespace
