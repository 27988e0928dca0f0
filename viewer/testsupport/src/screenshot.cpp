// Screenshots of real windows for review.
#include "guitest/screenshot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace lyx::guitest {

// Reads the platform of the running application, so it is meaningful only once the application
// object exists. The "minimal" platform counts as no display too.
bool onRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0, and it gets a last test after the final wait.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short pause keeps the loop from using a full core when no events are pending.
        QTest::qWait(5);
    }
    return true;
}

QString saveScreenshot(QWidget& window, const QString& name)
{
    if (!window.isVisible())
        window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return {};
    // Let layouts settle and the first paints reach the server.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);

    QString dir = qEnvironmentVariable("LYX_SCREENSHOT_DIR", LYX_SCREENSHOT_DIR);
    if (!QDir().mkpath(dir))
        return {};
    QScreen* screen = window.windowHandle() ? window.windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QRect area = window.frameGeometry();
    // Reading the screen captures the window as displayed, including its frame and anything lying
    // over it. When that gives nothing, the widget is rendered directly, without the frame.
    QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull())
        shot = window.grab();
    const QString file = QDir(dir).filePath(name + ".png");
    return shot.save(file, "PNG") ? file : QString();
}

} // namespace lyx::guitest
