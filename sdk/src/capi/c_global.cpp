// CGlobal: handle registration under a reader-writer lock.
#include "c_global.h"

#include "sdk_codes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace LYXSDK::capi {

CGlobal::CGlobal(DeviceServices& services)
    : m_services(services)
{
    m_services.access.Init();
}

namespace {

// The devices whose calls this thread is inside: deleting one of them would wait for this very thread.
thread_local std::vector<void*> t_inside;

} // namespace

CGlobal::Call::Call(CGlobal& registry, void* handle)
    : m_registry(registry)
{
    std::lock_guard<std::mutex> lock(registry.m_lock);
    const auto it = registry.m_devices.find(handle);
    if (it != registry.m_devices.end() && !it->second.leaving) {
        ++it->second.calls;
        m_device = static_cast<CDevice*>(handle);
        t_inside.push_back(handle);
    }
}

CGlobal::Call::~Call()
{
    if (m_device == nullptr) {
        return;
    }
    t_inside.pop_back();
    std::lock_guard<std::mutex> lock(m_registry.m_lock);
    if (--m_registry.m_devices.at(m_device).calls == 0) {
        m_registry.m_callEnded.notify_all();
    }
}

CGlobal::~CGlobal()
{
    // Threads left running would call into a registry and access layer that are going away. The devices leave
    // first, so a payload callback that calls in while its thread is ended is refused instead of waiting for
    // the lock held here.
    std::vector<CDevice*> devices;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& [handle, entry] : m_devices) {
            entry.leaving = true;
            devices.push_back(static_cast<CDevice*>(handle));
        }
    }
    for (CDevice* device : devices) {
        device->StopForUnload();
    }
}

CDevice* CGlobal::createDevice(const _LYX_DEVICE_INFO_* info)
{
    auto device = std::make_unique<CDevice>(info, m_services);
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices.emplace(device.get(), Entry {});
    return device.release();
}

CDevice* CGlobal::findDevice(void* handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_devices.find(handle);
    return it != m_devices.end() && !it->second.leaving ? static_cast<CDevice*>(handle) : nullptr;
}

unsigned int CGlobal::deleteDevice(void* handle)
{
    std::unique_ptr<CDevice> device;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const auto it = m_devices.find(handle);
        if (it == m_devices.end() || it->second.leaving) {
            return kInvalidParameter;
        }
        if (static_cast<CDevice*>(handle)->InOwnCallback()
            || std::find(t_inside.begin(), t_inside.end(), handle) != t_inside.end()) {
            return kCallConflict;
        }
        it->second.leaving = true;
        m_callEnded.wait(lock, [&] { return m_devices.at(handle).calls == 0; });
        m_devices.erase(handle);
        device.reset(static_cast<CDevice*>(handle));
    }
    return kSuccess;
}

} // namespace LYXSDK::capi
