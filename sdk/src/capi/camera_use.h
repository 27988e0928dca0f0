// CameraUse: what the device objects sharing one access-layer camera share, the guard of its node maps.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace LYXSDK::capi {

// Feature calls use a camera's node maps together; its open and close, which build and destroy them, wait
// for those calls to end and keep new ones out meanwhile, from whichever handle they come.
class CameraUse {
public:
    // Held for the length of one feature call; nested calls on the same thread pass through.
    class Shared {
    public:
        explicit Shared(CameraUse* use);
        ~Shared();
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

    private:
        CameraUse* m_use = nullptr;
    };

    // Open and close: waits for the feature calls running and blocks new ones while it is held.
    std::unique_lock<std::shared_mutex> Exclusive();

    // The one object of the camera, made for its first holder.
    static std::shared_ptr<CameraUse> Of(RODIDEZORI::ICamera* camera);

private:
    // Taken briefly by both sides, and held by a waiting open or close, so readers cannot starve it.
    std::mutex m_gate;
    std::shared_mutex m_maps;
};

} // namespace LYXSDK::capi
