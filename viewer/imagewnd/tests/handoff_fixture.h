// A pane manager over the fake service, with cameras opened through its device-list listener; a pane with a camera.
#pragma once

#include "fakes.h"
#include "image_2d_wnd.h"
#include "image_wnd.h"
#include "image_wnd_manager.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "save_settings.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace imagewnd_test {

struct WindowFixture {
    FakeService service;
    QWidget host;
    std::unique_ptr<LyxViewerImageWnd> wnd;

    WindowFixture()
    {
        host.resize(1000, 800);
        wnd = std::make_unique<LyxViewerImageWnd>(&host, service);
    }
    imagewnd::ImageWndManager& manager() { return *wnd->manager(); }

    // Reports the camera's new state the way the logic does: one card and one camera changed.
    void report(const std::string& id) { service.registered.deviceList->OnUpdate(1, { "card" }, { id }); }
    void open(const std::string& id)
    {
        service.open(id);
        report(id);
    }
    void close(const std::string& id)
    {
        service.info[{ id, 4 }] = "0";
        report(id);
    }
    void deliver(const std::string& id, RODIDEZORI::IImage* frame)
    {
        service.registered.image->OnUpdate(id, frame, 0, 0);
    }
};

// Camera "A" opened into pane 1, and a frame of its size.
struct PaneFixture : WindowFixture {
    imagewnd::ImageWnd* pane;
    QImage frame { 1280, 1024, QImage::Format_Grayscale8 };
    PaneFixture()
    {
        open("A");
        pane = manager().pane(1);
        frame.fill(5);
    }
};

// A raw series by frames into dir, named prefix_0, prefix_1, ..., taking every (interval + 1)th frame.
inline void startRawSeries(PaneFixture& f, const QTemporaryDir& dir, const char* prefix, const char* interval)
{
    f.service.params = { { imagewnd::kImagePathAuto, "1" }, { imagewnd::kImagePath, dir.path().toStdString() },
        { imagewnd::kImagePrefix, prefix }, { imagewnd::kImageNameRule, "2" }, { imagewnd::kImageFormat, "4" },
        { 6, "0" }, { 7, interval } };
    f.pane->showImage(f.frame, false);
    f.pane->view()->btnMultiSave->click();
}

} // namespace imagewnd_test
