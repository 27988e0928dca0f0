// A started layer with one mock GigE Vision camera, its remote device and stream described.
#pragma once

#include "descriptions.h"
#include "layer_fixture.h"

#include <chrono>
#include <functional>

namespace layertest {

class CameraFixture : public ::testing::Test {
protected:
    // Adds the device; tests change `device` and `remote` before calling Camera().
    void SetUp() override;
    // Installs the descriptions and creates the camera (not opened).
    RODIDEZORI::ICamera* Camera();
    // Camera() and Open with control access; fails the test when the open fails.
    RODIDEZORI::ICamera* Opened();

    // Reads the mock's state under its lock.
    template <typename F> auto Mock(F&& f)
    {
        std::lock_guard lock(producer->mutex);
        return f(*device);
    }
    // Waits (real time, at most 5 s) until the predicate holds on the mock's state.
    bool WaitFor(const std::function<bool(mockcti::Device&)>& predicate);

    // Starts a one-by-one run on the opened camera, delivers the frames 1 and 2 and grabs both in order.
    void StartAndGrabTwo(RODIDEZORI::ICamera* cam, RODIDEZORI::IImage*& first, RODIDEZORI::IImage*& second);

    // A Mono8 frame filled with its id.
    static mockcti::Frame MonoFrame(std::size_t width, std::size_t height, std::uint64_t id);

    LayerFolder folder;
    mockcti::Control* producer = nullptr;
    mockcti::Device* device = nullptr;
    RemoteSpec remote;
    bool describeStream = true;
    RODIDEZORI::ICamera* camera = nullptr;
};

} // namespace layertest
