// Helpers of widget tests: review screenshots of real windows, and waiting on the event loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lyx::guitest {

// True when the program runs on a real window system (not the offscreen platform).
bool onRealDisplay();

// Shows the window if needed, waits until the window system has exposed and painted it, grabs its
// area from the screen and writes <dir>/<name>.png. Returns the file written, empty on failure.
// The folder is $LYX_SCREENSHOT_DIR, else build/screenshots.
QString saveScreenshot(QWidget& window, const QString& name);

// Runs the event loop until `condition` holds or `timeoutMs` have passed; true when it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace lyx::guitest
