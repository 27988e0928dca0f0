// The node-map guard shared by the device objects of one camera.
#include "camera_use.h"

#include <unordered_map>

namespace LYXSDK::capi {
namespace {

thread_local CameraUse* t_sharing = nullptr;

} // namespace

CameraUse::Shared::Shared(CameraUse* use)
{
    if (use == nullptr || t_sharing == use) {
        return;
    }
    {
        std::lock_guard gate(use->m_gate);
        use->m_maps.lock_shared();
    }
    m_use = use;
    t_sharing = use;
}

CameraUse::Shared::~Shared()
{
    if (m_use != nullptr) {
        t_sharing = nullptr;
        m_use->m_maps.unlock_shared();
    }
}

std::unique_lock<std::shared_mutex> CameraUse::Exclusive()
{
    std::lock_guard gate(m_gate);
    return std::unique_lock(m_maps);
}

std::shared_ptr<CameraUse> CameraUse::Of(RODIDEZORI::ICamera* camera)
{
    static std::mutex lock;
    static std::unordered_map<RODIDEZORI::ICamera*, std::weak_ptr<CameraUse>> uses;
    std::lock_guard guard(lock);
    // A camera lives while any device holds it, and so does its entry; an expired one belongs to a camera
    // since destroyed whose address came back.
    std::weak_ptr<CameraUse>& slot = uses[camera];
    std::shared_ptr<CameraUse> use = slot.lock();
    if (!use) {
        use = std::make_shared<CameraUse>();
        slot = use;
    }
    for (auto it = uses.begin(); it != uses.end();) {
        it = it->second.expired() ? uses.erase(it) : std::next(it);
    }
    return use;
}

} // namespace LYXSDK::capi
