// Operation tip: rotation steps, closing from worker threads, the folder link and Escape.
#include "dialogkit/coperationtipwidget.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Drives the tip through its public calls and through child objects found by type or name, so the
// timer and labels are checked without access to private members. The rotation tests step the
// angle themselves instead of waiting for real time. The closing tests make the request on a
// worker thread and join it before the tip runs modally. The last two check the link label and a
// key press.
QPixmap arrow()
{
    QPixmap p(24, 24);
    p.fill(Qt::white);
    return p;
}

TEST(OperationTip, EighteenStepsMakeAFullTurn)
{
    COperationTipWidget tip;
    QPixmap base = arrow();
    tip.setPixmap(base);
    for (int i = 1; i <= 17; ++i) {
        tip.rotatePixmap();
        EXPECT_EQ(tip.rotationAngle(), 20 * i);
    }
    tip.rotatePixmap();
    EXPECT_EQ(tip.rotationAngle(), 0);
    // A hundred more steps are five full turns and ten steps, so the wrap to 0 is crossed again
    // and again.
    for (int i = 0; i < 100; ++i) {
        tip.rotatePixmap();
        ASSERT_LT(tip.rotationAngle(), 360);
    }
}

TEST(OperationTip, RotationRunsOnTheTimerAndStopsWhereItIs)
{
    COperationTipWidget tip;
    auto* timer = tip.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 100);
    tip.setRotatePixEnable(true);
    EXPECT_TRUE(timer->isActive());
    // Fired directly, so no event loop has to run for 200 ms: two timeouts of 20 degrees each give
    // the 40 checked below.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    tip.setRotatePixEnable(false);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(tip.rotationAngle(), 40);
}

// Runs the tip modally; true when the tip ended its loop and deleted itself. A watchdog ends a loop
// that the tip failed to end, so a fault fails the test instead of hanging it.
bool execClosesByItself(QPointer<COperationTipWidget> tip)
{
    bool fired = false;
    // With the tip as context, its deletion also drops this callback and the reference to fired
    // that it holds.
    QTimer::singleShot(10000, tip, [tip, &fired] {
        fired = true;
        tip->done(QDialog::Rejected);
    });
    tip->exec();
    return !fired && !tip;
}

TEST(OperationTip, CloseTipFromAWorkerBeforeExecStillCloses)
{
    QPointer<COperationTipWidget> tip = new COperationTipWidget;
    tip->setRotatePixEnable(true);
    std::thread worker([t = tip.data()] { emit t->closeTip(); });
    worker.join();
    EXPECT_TRUE(execClosesByItself(tip));
}

TEST(OperationTip, CloserWorksFromAWorkerAndAfterTheTipIsGone)
{
    QPointer<COperationTipWidget> tip = new COperationTipWidget;
    auto closer = tip->closer();
    std::thread worker([closer] { closer->close(); });
    worker.join();
    EXPECT_TRUE(execClosesByItself(tip));
    closer->close(); // the tip is deleted: nothing happens
    QCoreApplication::processEvents();
}

TEST(OperationTip, LinkOpensTheFolderOfTheFile)
{
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = { { "/a/b/c.png", "/a/b" }, { "c.png", "c.png" }, { "/c.png", "" } };
    for (const auto& c : cases)
        EXPECT_EQ(COperationTipWidget::linkFolder(c.path), c.folder) << c.path;

    QStringList opened;
    COperationTipWidget::setFolderOpener([&](const QString& folder) { opened << folder; });
    COperationTipWidget tip;
    auto* link = tip.findChild<QLabel*>("lbLink");
    // isHidden reads the label's own flag; isVisible would be false in any case, because the tip
    // is never shown.
    EXPECT_TRUE(link->isHidden());
    tip.setLinkInfo("View", "/a/b/c.png");
    EXPECT_FALSE(link->isHidden());
    EXPECT_TRUE(link->text().contains(">View<"));
    emit link->linkActivated("http://ignored.example/");
    EXPECT_EQ(opened, QStringList { "/a/b" });
    // The opener belongs to the class, not to one tip, and the earlier one refers to the local
    // list, so it is replaced before that list goes.
    COperationTipWidget::setFolderOpener([](const QString&) {});
}

TEST(OperationTip, EscapeLeavesItOpen)
{
    QPointer<COperationTipWidget> tip = new COperationTipWidget;
    tip->setText("Connecting Camera...");
    tip->show();
    QTest::keyClick(tip.data(), Qt::Key_Escape);
    // Runs whatever the key press may have posted, so that a delayed close would show in the
    // checks.
    QCoreApplication::processEvents();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->findChild<QLabel*>("lbText")->text(), "Connecting Camera...");
    delete tip.data();
}

} // namespace
