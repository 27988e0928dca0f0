// CGlobal: the registry of the C API's device handles.
#pragma once

#include "c_device.h"
#include "camsdk_export.h"
#include "device_services.h"

#include <shared_mutex>
#include <unordered_set>

namespace LYXSDK::capi {

class CGlobal {
public:
    // Starts the access layer.
    explicit CGlobal(DeviceServices& services);
    // Ends the grab threads of devices still registered; the devices themselves stay.
    ~CGlobal();
    CGlobal(const CGlobal&) = delete;
    CGlobal& operator=(const CGlobal&) = delete;

    CDevice* createDevice(const _LYX_DEVICE_INFO_* info);
    // The handle itself when registered, else null.
    CDevice* findDevice(void* handle);
    // 100100002 when the handle was not registered; 100100006 from the device's own payload callback, which
    // runs on the grab thread the deletion would have to wait for (the device stays as it is).
    unsigned int deleteDevice(void* handle);

    DeviceServices& services() { return m_services; }

private:
    DeviceServices& m_services;
    std::shared_mutex m_lock;
    std::unordered_set<void*> m_devices;
};

// The library's registry; a test program defines its own over its fakes.
extern CAMSDK_EXPORT CGlobal global;

} // namespace LYXSDK::capi
