// camviewer: the viewer's program start.
#include "lyx/clock.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QFile sheet(QApplication::applicationDirPath() + "/skin/style.qss");
  if (sheet.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = sheet.readAll();
    app.setStyleSheet(QString::fromLatin1(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'))));
    sheet.close();
  }
  int code = 0;
  {
    ZUBCameraViewerMain window({viewerLogic(), lyx::Clock::steady(), QApplication::applicationDirPath()});
    window.show();
    code = app.exec();
  }
  return code;
}
