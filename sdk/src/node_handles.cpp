// LyxNode and LyxCameraAttribute: forwarding to the node cache and the attribute record.
#include "camera_attribute.h"
#include "node_manager.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxTypes.h>

namespace LYXSDK {
namespace {

template <class Number> std::int32_t Narrow(Number value)
{
    return static_cast<std::int32_t>(value);
}

void Fill(LyxStringArray* out, const std::vector<std::string>& entries)
{
    if (out != nullptr) {
        out->clear();
        for (const std::string& entry : entries) {
            out->push_back(LyxString(entry.c_str()));
        }
    }
}

} // namespace

const char* LyxNode::Name() const
{
    return m_node != nullptr ? m_node->Name() : "";
}
LyxNodeType LyxNode::Type() const
{
    return m_node != nullptr ? m_node->Type() : LyxNode_Unknown;
}

std::int64_t LyxNode::GetBool(bool* value)
{
    return m_node != nullptr ? m_node->GetBool(value) : kInvalidHandle;
}

std::int64_t LyxNode::GetInt(std::int32_t* value, std::int32_t* min, std::int32_t* max, std::int32_t* inc)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    std::int64_t v = 0, lo = 0, hi = 0, step = 0;
    const std::int64_t code = m_node->GetInt(&v, &lo, &hi, &step);
    for (auto [out, in] :
        { std::pair { value, v }, std::pair { min, lo }, std::pair { max, hi }, std::pair { inc, step } }) {
        if (out != nullptr && code == kSuccess) {
            *out = Narrow(in);
        }
    }
    return code;
}

std::int64_t LyxNode::GetFloat(float* value, float* min, float* max, float* inc)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    double v = 0, lo = 0, hi = 0, step = 0;
    const std::int64_t code = m_node->GetFloat(&v, &lo, &hi, &step);
    for (auto [out, in] :
        { std::pair { value, v }, std::pair { min, lo }, std::pair { max, hi }, std::pair { inc, step } }) {
        if (out != nullptr && code == kSuccess) {
            *out = static_cast<float>(in);
        }
    }
    return code;
}

std::int64_t LyxNode::GetEnumIndex(std::int32_t* index, LyxStringArray* entries)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    std::int64_t position = 0;
    std::vector<std::string> names;
    const std::int64_t code = m_node->GetEnumIndex(&position, &names);
    if (index != nullptr && code == kSuccess) {
        *index = Narrow(position);
    }
    Fill(entries, names);
    return code;
}

std::int64_t LyxNode::GetEnumString(LyxString* value, LyxStringArray* entries)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    std::string current;
    std::vector<std::string> names;
    const std::int64_t code = m_node->GetEnumString(&current, &names);
    if (value != nullptr && code == kSuccess) {
        *value = current.c_str();
    }
    Fill(entries, names);
    return code;
}

std::int64_t LyxNode::GetString(LyxString* value)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    std::string text;
    const std::int64_t code = m_node->GetString(&text);
    if (value != nullptr && code == kSuccess) {
        *value = text.c_str();
    }
    return code;
}

std::int64_t LyxNode::GetRegister(LyxString* value)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    std::string text;
    const std::int64_t code = m_node->GetRegister(&text);
    if (value != nullptr && code == kSuccess) {
        *value = text.c_str();
    }
    return code;
}

std::int64_t LyxNode::SetBool(bool value)
{
    return m_node != nullptr ? m_node->SetBool(value) : kInvalidHandle;
}
std::int64_t LyxNode::SetInt(std::int32_t value)
{
    return m_node != nullptr ? m_node->SetInt(value) : kInvalidHandle;
}
std::int64_t LyxNode::SetFloat(float value)
{
    return m_node != nullptr ? m_node->SetFloat(value) : kInvalidHandle;
}
std::int64_t LyxNode::SetEnumIndex(std::int32_t index)
{
    return m_node != nullptr ? m_node->SetEnumIndex(index) : kInvalidHandle;
}
std::int64_t LyxNode::SetEnumString(const LyxString& value)
{
    return m_node != nullptr ? m_node->SetEnumString(value.getStr()) : kInvalidHandle;
}
std::int64_t LyxNode::Execute(std::int32_t timeoutMs)
{
    return m_node != nullptr ? m_node->Execute(timeoutMs) : kInvalidHandle;
}
std::int64_t LyxNode::SetString(const LyxString& value)
{
    return m_node != nullptr ? m_node->SetString(value.getStr()) : kInvalidHandle;
}
std::int64_t LyxNode::SetRegister(const LyxString& value)
{
    return m_node != nullptr ? m_node->SetRegister(value.getStr()) : kInvalidHandle;
}

// X(operation, record operation) of the attribute texts that forward one to one.
#define LYX_ATTRIBUTE_TEXTS(X)                                                                                         \
    X(CameraName, CameraName)                                                                                          \
    X(CameraManufactureName, CameraManufactureName)                                                                    \
    X(CameraModel, CameraModel)                                                                                        \
    X(CameraSerialNumber, CameraSerialNumber)                                                                          \
    X(CameraMac, GigeCameraMac)                                                                                        \
    X(CameraIp, GigeCameraIp)                                                                                          \
    X(CameraMask, GigeCameraMask)                                                                                      \
    X(CameraGateway, GigeCameraGateway)                                                                                \
    X(CameraID, GigeCameraID)                                                                                          \
    X(AdapterName, GigeAdapterName)                                                                                    \
    X(AdapterIP, GigeAdapterIP)                                                                                        \
    X(AdapterMask, GigeAdapterMask)                                                                                    \
    X(CameraGUID, Usb3CameraGUID)                                                                                      \
    X(GenCPVersion, Usb3GenCPVersion)                                                                                  \
    X(U3VVersion, Usb3U3VVersion)                                                                                      \
    X(FamilyName, Usb3FamilyName)                                                                                      \
    X(DisplayName, Usb3DisplayName)

#define LYX_ATTRIBUTE_TEXT(name, recordName)                                                                           \
    const char* LyxCameraAttribute::name()                                                                             \
    {                                                                                                                  \
        return m_record != nullptr ? m_record->recordName() : "";                                                      \
    }
LYX_ATTRIBUTE_TEXTS(LYX_ATTRIBUTE_TEXT)
#undef LYX_ATTRIBUTE_TEXT

LyxProtocolType LyxCameraAttribute::ProtocolType()
{
    return m_record != nullptr ? m_record->ProtocolType() : LyxProtocol_Unknown;
}

const char* LyxCameraAttribute::CameraVersion()
{
    switch (ProtocolType()) {
    case LyxProtocol_GigE:
        return m_record->GigeCameraVersion();
    case LyxProtocol_Usb3:
        return m_record->Usb3CameraVersion();
    default:
        return "";
    }
}

const char* LyxCameraAttribute::UserdefName()
{
    switch (ProtocolType()) {
    case LyxProtocol_GigE:
        return m_record->GigeUserdefName();
    case LyxProtocol_Usb3:
        return m_record->Usb3UserdefName();
    default:
        return "";
    }
}

LyxCameraStatus LyxCameraAttribute::CameraStatus()
{
    return m_record != nullptr ? m_record->CameraStatus() : LyxCameraStatus_Unavailable;
}

bool LyxCameraAttribute::IsNetSegmentConsistent()
{
    return m_record != nullptr && m_record->GigeIsNetSegmentConsistent();
}

bool LyxCameraAttribute::SetCameraAddress(const char* ip, const char* mask, const char* gateway, bool persistent)
{
    return m_record != nullptr && m_record->GigeSetCameraAddress(ip, mask, gateway, persistent);
}

std::uint8_t LyxCameraAttribute::SpeedSupport()
{
    return m_record != nullptr ? static_cast<std::uint8_t>(m_record->Usb3SpeedSupport()) : 0;
}

} // namespace LYXSDK
