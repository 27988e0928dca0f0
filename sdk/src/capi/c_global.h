// CGlobal: the registry of the C API's device handles.
#pragma once

#include "c_device.h"
#include "camsdk_export.h"
#include "device_services.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace LYXSDK::capi {

class CGlobal {
public:
    // Starts the access layer.
    explicit CGlobal(DeviceServices& services);
    // Ends the grab threads of devices still registered; the devices themselves stay.
    ~CGlobal();
    CGlobal(const CGlobal&) = delete;
    CGlobal& operator=(const CGlobal&) = delete;

    // One call on a registered device: the device's deletion waits for it to end.
    class Call {
    public:
        Call(CGlobal& registry, void* handle);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        // Null when the handle was not registered.
        CDevice* device() const { return m_device; }

    private:
        CGlobal& m_registry;
        CDevice* m_device = nullptr;
    };

    CDevice* createDevice(const _LYX_DEVICE_INFO_* info);
    // The handle itself when registered, else null.
    CDevice* findDevice(void* handle);
    // 100100002 when the handle was not registered; 100100006 from the device's own payload callback, which
    // runs on the grab thread the deletion would have to wait for (the device stays as it is). Calls other
    // threads have inside the device end first; calls after the handle is taken out are refused.
    unsigned int deleteDevice(void* handle);

    DeviceServices& services() { return m_services; }

private:
    struct Entry {
        // Calls inside the device.
        int calls = 0;
        // Taken out by a deletion that waits for the calls: no new ones come in.
        bool leaving = false;
    };

    DeviceServices& m_services;
    std::mutex m_lock;
    std::condition_variable m_callEnded;
    std::unordered_map<void*, Entry> m_devices;
};

// The library's registry; a test program defines its own over its fakes.
extern CAMSDK_EXPORT CGlobal global;

} // namespace LYXSDK::capi
