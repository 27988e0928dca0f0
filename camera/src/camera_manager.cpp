// The camera registry: one camera object per device, released all together when the layer stops.
#include "camera_manager.h"

#include "camera.h"
#include "camera_info.h"
#include "cl_camera.h"
#include "gev_camera.h"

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
    for (auto* camera : cameras) {
        camera->Release();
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
}

CCamera* CCameraManager::CreateCamera(CCameraInfo* info)
{
    if (info == nullptr || info->GetCti() == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    for (auto* camera : m_cameras) {
        if (camera->GetInfo()->Equal(info)) {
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
