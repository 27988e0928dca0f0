// A pane manager over the fake service, with cameras opened through its device-list listener.
#pragma once

#include "fakes.h"
#include "image_wnd_manager.h"
#include "imagewnd/lyx_viewer_image_wnd.h"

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

} // namespace imagewnd_test
