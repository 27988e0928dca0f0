// The camera registry: one camera object per device, shared by its holders, destroyed all together when the
// layer stops.
#include "camera_manager.h"

#include "camera.h"
#include "camera_info.h"
#include "cl_camera.h"
#include "gev_camera.h"

#include <algorithm>
#include <vector>

namespace RODIDEZORI {

CCameraManager::~CCameraManager()
{
    std::vector<CCamera*> cameras;
    {
        std::lock_guard lock(m_mutex);
        cameras.assign(m_cameras.begin(), m_cameras.end());
        m_cameras.clear();
    }
    // Whatever holders are left, the layer is going away.
    for (auto* camera : cameras) {
        camera->Destroy();
    }
}

void CCameraManager::Insert(CCamera* camera)
{
    std::lock_guard lock(m_mutex);
    m_cameras.insert(camera);
}

void CCameraManager::Remove(CCamera* camera)
{
    std::lock_guard lock(m_mutex);
    m_cameras.erase(camera);
    if (m_closing.erase(camera) != 0) {
        m_closed.notify_all();
    }
}

bool CCameraManager::Drop(CCamera* camera)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_cameras.find(camera);
    if (it == m_cameras.end()) {
        return false; // not listed: the layer's stop destroyed it already, nothing is left to give back
    }
    if (--camera->m_holders != 0) {
        return false;
    }
    // Unlisted under the same lock that counts, so no CreateCamera can pick up a camera being destroyed.
    m_cameras.erase(it);
    m_closing.insert(camera);
    return true;
}

CCamera* CCameraManager::CreateCamera(CCameraInfo* info)
{
    if (info == nullptr || info->GetCti() == nullptr) {
        return nullptr;
    }
    std::unique_lock lock(m_mutex);
    m_closed.wait(lock, [&] {
        return std::none_of(
            m_closing.begin(), m_closing.end(), [&](CCamera* closing) { return closing->GetInfo()->Equal(info); });
    });
    for (auto* camera : m_cameras) {
        if (camera->GetInfo()->Equal(info)) {
            ++camera->m_holders;
            return camera;
        }
    }
    // The camera registers itself and is destroyed through Release.
    switch (info->GetTLType()) {
    case TL_GEV:
        return new CGevCamera(info, this);
    case TL_CL:
    case TL_CLHS:
        return new CCLCamera(info, this);
    default:
        return new CCamera(info, this);
    }
}

} // namespace RODIDEZORI
