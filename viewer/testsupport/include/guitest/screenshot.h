// Review screenshots of real windows: shown, exposed, grabbed from the screen and saved as PNG.
#pragma once

#include <QString>

class QWidget;

namespace lyx::guitest {

// True when the program runs on a real window system (not the offscreen platform).
bool onRealDisplay();

// Shows the window if needed, waits until the window system has exposed and painted it, grabs its
// area from the screen and writes <dir>/<name>.png. Returns the file written, empty on failure.
// The folder is $LYX_SCREENSHOT_DIR, else build/screenshots.
QString saveScreenshot(QWidget& window, const QString& name);

}  // namespace lyx::guitest
