// camviewer: the viewer's program start.
#include "device_list_pane.h"
#include "lyx/clock.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFile sheet(QApplication::applicationDirPath() + "/skin/style.qss");
    if (sheet.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = sheet.readAll();
        app.setStyleSheet(
            QString::fromLatin1(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'))));
        sheet.close();
    }
    int code = 0;
    {
        ZUBCameraViewerMain window({ viewerLogic(), lyx::Clock::steady(), QApplication::applicationDirPath() });
        window.show();
        // For runs without a display: a screenshot once discovery has had its time, then the end.
        const QString shot = qEnvironmentVariable("LYX_CAMVIEWER_SCREENSHOT");
        if (!shot.isEmpty()) {
            // Asked for by `make run` without a display: the first listed camera grabs, so the picture shows it.
            if (qEnvironmentVariableIsSet("LYX_CAMVIEWER_GRAB_FIRST"))
                QTimer::singleShot(2500, &window, [&window] {
                    const QStringList cams = window.deviceList()->shownCameras();
                    if (!cams.isEmpty() && viewerLogic().OpenCamera(cams.first().toStdString()) == 0)
                        viewerLogic().StartGrab(cams.first().toStdString());
                });
            QTimer::singleShot(4000, &window, [&window, shot] {
                window.screen()
                    ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                    .save(shot, "PNG");
                window.close();
            });
        }
        code = app.exec();
    }
    return code;
}
