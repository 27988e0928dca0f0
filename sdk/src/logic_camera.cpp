// LogicCamera: construction, description replacement and guarded feature access.
#include "logic_camera.h"

#include "sdk_codes.h"

#include <GenApi/GenApi.h>

namespace LYXSDK {

LogicCamera::LogicCamera(RODIDEZORI::ICameraInfo* info, DeviceAccess& access, lyx::Clock& clock)
    : m_pCamera(std::make_shared<PhysicCamera>(access, clock)),
      m_attribute(std::make_shared<CameraAttribute>(this, info))
{
}

LogicCamera::~LogicCamera() = default;

std::shared_ptr<CameraAttribute> LogicCamera::getCurrentCamAttribute()
{
    std::lock_guard<std::mutex> lock(m_attributeMutex);
    return m_attribute;
}

bool LogicCamera::Is3DCamera() { return getCurrentCamAttribute()->Is3DCamera(); }
bool LogicCamera::IsSLCamera() { return getCurrentCamAttribute()->IsSLCamera(); }
std::string LogicCamera::GetCurrentCameraSN() { return getCurrentCamAttribute()->CameraSerialNumber(); }

void LogicCamera::replaceAttribute(RODIDEZORI::ICameraInfo* info)
{
    std::lock_guard<std::mutex> lock(m_attributeMutex);
    m_attribute->resetAttribute(this, info);
}

bool LogicCamera::SetGevIpAddress(RODIDEZORI::ICameraInfo& info, const char* ip, const char* mask,
                                  const char* gateway, bool persistent)
{
    return Guarded([&] { return GetPhysicCamera()->SetGevIpAddress(info, ip, mask, gateway, persistent); }) == 0;
}

std::shared_ptr<PhysicCamera> LogicCamera::GetPhysicCamera()
{
    std::lock_guard<std::mutex> lock(m_cameraMutex);
    return m_pCamera;
}

template <class Operation>
std::int64_t LogicCamera::Guarded(Operation operation)
{
    // No exception leaves the SDK.
    try {
        return operation();
    } catch (const GenICam::GenericException&) {
        return kCameraException;
    } catch (...) {
        return kCameraException;
    }
}

std::int64_t LogicCamera::GetBoolValue(const std::string& name, LyxXmlSource source, bool& value)
{
    return Guarded([&] { return GetPhysicCamera()->GetBool(name, source, value); });
}

std::int64_t LogicCamera::GetIntValue(const std::string& name, LyxXmlSource source, std::int64_t& value,
                                      std::int64_t* min, std::int64_t* max, std::int64_t* inc)
{
    return Guarded([&] { return GetPhysicCamera()->GetInt(name, source, value, min, max, inc); });
}

std::int64_t LogicCamera::GetFloatValue(const std::string& name, LyxXmlSource source, double& value, double* min,
                                        double* max, double* inc)
{
    return Guarded([&] { return GetPhysicCamera()->GetFloat(name, source, value, min, max, inc); });
}

std::int64_t LogicCamera::GetEnumValue(const std::string& name, LyxXmlSource source, std::string& value,
                                       std::vector<std::string>& entries)
{
    return Guarded([&] { return GetPhysicCamera()->GetEnum(name, source, value, entries); });
}

std::int64_t LogicCamera::GetStringValue(const std::string& name, LyxXmlSource source, std::string& value)
{
    return Guarded([&] { return GetPhysicCamera()->GetStr(name, source, value); });
}

std::int64_t LogicCamera::GetRegisterValue(const std::string& name, LyxXmlSource source, std::string& value)
{
    return Guarded([&] { return GetPhysicCamera()->GetReg(name, source, value); });
}

std::int64_t LogicCamera::SetBoolValue(const std::string& name, LyxXmlSource source, bool value)
{
    return Guarded([&] { return GetPhysicCamera()->SetBool(name, source, value); });
}

std::int64_t LogicCamera::SetIntValue(const std::string& name, LyxXmlSource source, std::int64_t value)
{
    return Guarded([&] { return GetPhysicCamera()->SetInt(name, source, value); });
}

std::int64_t LogicCamera::SetFloatValue(const std::string& name, LyxXmlSource source, double value)
{
    return Guarded([&] { return GetPhysicCamera()->SetFloat(name, source, value); });
}

std::int64_t LogicCamera::SetEnumStringValue(const std::string& name, LyxXmlSource source, const std::string& value)
{
    return Guarded([&] { return GetPhysicCamera()->SetEnumString(name, source, value); });
}

std::int64_t LogicCamera::SetStringValue(const std::string& name, LyxXmlSource source, const std::string& value)
{
    return Guarded([&] { return GetPhysicCamera()->SetStr(name, source, value); });
}

std::int64_t LogicCamera::SetRegisterValue(const std::string& name, LyxXmlSource source, const std::string& value)
{
    return Guarded([&] { return GetPhysicCamera()->SetReg(name, source, value); });
}

std::int64_t LogicCamera::ExecuteNode(const std::string& name, LyxXmlSource source, int timeoutMs)
{
    return Guarded([&] { return GetPhysicCamera()->Execute(name, source, timeoutMs); });
}

} // namespace LYXSDK
