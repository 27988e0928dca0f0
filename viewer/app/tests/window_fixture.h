// One main window over the fake viewer logic, with a private program folder and a clock that never waits.
#pragma once

#include "fake_viewer_service.h"
#include "lyx/clock.h"
#include "modal_watch.h"
#include "zub_camera_viewer_main.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Time as the steady clock tells it, but sleeps end at once: busy tips close as soon as their call returns.
class InstantClock final : public lyx::Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    bool sleep_for(duration, std::stop_token) override { return true; }
};

struct WindowFixture : testing::Test {
    FakeViewerService service;
    InstantClock clock;
    QTemporaryDir programDir;
    ModalWatch watch;
    std::unique_ptr<ZUBCameraViewerMain> window;

    void open()
    {
        window = std::make_unique<ZUBCameraViewerMain>(MainWindowSetup { service, clock, programDir.path() });
    }
    // An opened camera "cam" on the network adapter "eth0".
    void openedCamera(const std::string& id = "cam")
    {
        service.cameraInfo[{ id, 0 }] = id + " display";
        service.cameraInfo[{ id, 1 }] = "eth0";
        service.cameraInfo[{ id, 3 }] = "1";
        service.cameraInfo[{ id, 4 }] = "1";
        service.cameraInfo[{ id, 10 }] = "0";
        service.cardInfo[{ "eth0", 1 }] = "1";
    }
};
