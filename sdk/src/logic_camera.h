// LogicCamera: the SDK's one object per serial number, over its physical camera, attribute and node cache.
#pragma once

#include "camera_attribute.h"
#include "device_access.h"
#include "node_manager.h"
#include "physic_camera.h"

#include <LYXSDK/LyxTypes.h>
#include <lyx/clock.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LYXSDK {

class LogicCamera {
public:
    // Takes over the description's reference.
    explicit LogicCamera(RODIDEZORI::ICameraInfo* info, DeviceAccess& access = DeviceAccess::System(),
                         lyx::Clock& clock = lyx::Clock::steady());
    virtual ~LogicCamera();
    LogicCamera(const LogicCamera&) = delete;
    LogicCamera& operator=(const LogicCamera&) = delete;

    std::shared_ptr<CameraAttribute> getCurrentCamAttribute();
    bool Is3DCamera();
    bool IsSLCamera();
    std::string GetCurrentCameraSN();
    // Gives the camera a newly discovered description; the one held so far is released.
    void replaceAttribute(RODIDEZORI::ICameraInfo* info);
    bool SetGevIpAddress(RODIDEZORI::ICameraInfo& info, const char* ip, const char* mask, const char* gateway,
                         bool persistent);

    // Written by the camera manager under its map lock; the online flag is also read without it.
    bool IsOnline() const { return m_online.load(); }
    void SetOnline(bool online) { m_online.store(online); }
    bool IsChecking() const { return m_checking; }
    void SetChecking(bool checking) { m_checking = checking; }

    std::shared_ptr<PhysicCamera> GetPhysicCamera();
    NodeManager& Nodes() { return m_nodes; }

    // Feature access by node name; an exception below becomes 100100010.
    std::int64_t GetBoolValue(const std::string& name, LyxXmlSource source, bool& value);
    std::int64_t GetIntValue(const std::string& name, LyxXmlSource source, std::int64_t& value, std::int64_t* min,
                             std::int64_t* max, std::int64_t* inc);
    std::int64_t GetFloatValue(const std::string& name, LyxXmlSource source, double& value, double* min,
                               double* max, double* inc);
    std::int64_t GetEnumValue(const std::string& name, LyxXmlSource source, std::string& value,
                              std::vector<std::string>& entries);
    std::int64_t GetStringValue(const std::string& name, LyxXmlSource source, std::string& value);
    std::int64_t GetRegisterValue(const std::string& name, LyxXmlSource source, std::string& value);
    std::int64_t SetBoolValue(const std::string& name, LyxXmlSource source, bool value);
    std::int64_t SetIntValue(const std::string& name, LyxXmlSource source, std::int64_t value);
    std::int64_t SetFloatValue(const std::string& name, LyxXmlSource source, double value);
    std::int64_t SetEnumStringValue(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t SetStringValue(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t SetRegisterValue(const std::string& name, LyxXmlSource source, const std::string& value);
    std::int64_t ExecuteNode(const std::string& name, LyxXmlSource source, int timeoutMs);

private:
    template <class Operation>
    std::int64_t Guarded(Operation operation);

    std::mutex m_cameraMutex;
    std::shared_ptr<PhysicCamera> m_pCamera;
    NodeManager m_nodes;
    std::mutex m_attributeMutex;
    std::shared_ptr<CameraAttribute> m_attribute;
    bool m_checking = false;
    std::atomic<bool> m_online{true};
};

} // namespace LYXSDK
