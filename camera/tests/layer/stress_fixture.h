// The stress tests' shared set-up: a small opened camera, the mock's side of the stream, the buffer check.
#pragma once

#include "camera_fixture.h"

#include <cstdint>
#include <thread>

namespace layertest {

class StressFixture : public CameraFixture {
protected:
    static constexpr std::size_t kWidth = 64;
    static constexpr std::size_t kHeight = 8;

    // A 64 x 8 Mono8 camera opened with four buffers: small frames keep many of them in flight.
    RODIDEZORI::ICamera* OpenedSmall()
    {
        remote.width = kWidth;
        remote.height = kHeight;
        remote.payloadSize = 512;
        RODIDEZORI::ICamera* cam = Opened();
        if (cam != nullptr) {
            cam->SetAnnounceBufCount(4);
        }
        return cam;
    }

    // Delivers the frame after `id` into the oldest queued buffer; yields when none is queued.
    bool DeliverNext(std::uint64_t& id)
    {
        if (producer->deliver(*device, MonoFrame(kWidth, kHeight, ++id))) {
            return true;
        }
        std::this_thread::yield();
        return false;
    }

    // No buffer went back to the producer twice or after its revocation.
    void ExpectNoQueueErrors()
    {
        Mock([](mockcti::Device& d) {
            EXPECT_EQ(d.stream.queueErrors, 0) << "a buffer was given back twice or after its revocation";
            return 0;
        });
    }
};

} // namespace layertest
