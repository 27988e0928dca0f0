// CGlobal: handle registration under a reader-writer lock.
#include "c_global.h"

#include "sdk_codes.h"

#include <memory>

namespace LYXSDK::capi {

CGlobal::CGlobal(DeviceServices& services)
    : m_services(services)
{
    m_services.access.Init();
}

CGlobal::~CGlobal()
{
    // Threads left running would call into a registry and access layer that are going away.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (void* handle : m_devices) {
        static_cast<CDevice*>(handle)->StopForUnload();
    }
}

CDevice* CGlobal::createDevice(const _LYX_DEVICE_INFO_* info)
{
    auto device = std::make_unique<CDevice>(info, m_services);
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_devices.insert(device.get());
    return device.release();
}

CDevice* CGlobal::findDevice(void* handle)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_devices.contains(handle) ? static_cast<CDevice*>(handle) : nullptr;
}

unsigned int CGlobal::deleteDevice(void* handle)
{
    std::unique_ptr<CDevice> device;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        if (!m_devices.contains(handle)) {
            return kInvalidParameter;
        }
        if (static_cast<CDevice*>(handle)->InOwnCallback()) {
            return kCallConflict;
        }
        m_devices.erase(handle);
        device.reset(static_cast<CDevice*>(handle));
    }
    return kSuccess;
}

} // namespace LYXSDK::capi
