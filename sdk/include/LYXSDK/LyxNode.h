// Feature nodes and camera descriptions of the SDK's C++ API: handles that address SDK records without owning them.
#pragma once

#include "LyxString.h"
#include "camsdk_export.h"

#include <cstdint>

namespace LYXSDK {

class CameraNode;
class CameraAttribute;
enum LyxNodeType : std::int32_t;
enum LyxProtocolType : std::int32_t;
enum LyxCameraStatus : std::int32_t;

// One feature of a camera; copies address the same feature. An empty node answers 100100001.
class CAMSDK_EXPORT LyxNode {
public:
    LyxNode() = default;
    explicit LyxNode(CameraNode* node)
        : m_node(node)
    {
    }
    LyxNode(const LyxNode&) = default;
    LyxNode& operator=(const LyxNode&) = default;
    virtual ~LyxNode() = default;

    const char* Name() const;
    LyxNodeType Type() const;
    std::int64_t GetBool(bool* value);
    // Values of wider features saturate at the 32-bit limits.
    std::int64_t GetInt(std::int32_t* value, std::int32_t* min, std::int32_t* max, std::int32_t* inc);
    std::int64_t GetFloat(float* value, float* min, float* max, float* inc);
    std::int64_t GetEnumIndex(std::int32_t* index, LyxStringArray* entries);
    std::int64_t GetEnumString(LyxString* value, LyxStringArray* entries);
    std::int64_t GetString(LyxString* value);
    std::int64_t GetRegister(LyxString* value);
    std::int64_t SetBool(bool value);
    std::int64_t SetInt(std::int32_t value);
    // Not a number answers 100100002 and writes nothing.
    std::int64_t SetFloat(float value);
    std::int64_t SetEnumIndex(std::int32_t index);
    std::int64_t SetEnumString(const LyxString& value);
    std::int64_t Execute(std::int32_t timeoutMs);
    std::int64_t SetString(const LyxString& value);
    std::int64_t SetRegister(const LyxString& value);

private:
    CameraNode* m_node = nullptr;
};

// The description of one camera; discovery may refresh what it reads.
class CAMSDK_EXPORT LyxCameraAttribute {
public:
    LyxCameraAttribute() = default;
    explicit LyxCameraAttribute(CameraAttribute* record)
        : m_record(record)
    {
    }
    LyxCameraAttribute(const LyxCameraAttribute&) = default;
    LyxCameraAttribute& operator=(const LyxCameraAttribute&) = default;
    virtual ~LyxCameraAttribute() = default;

    LyxProtocolType ProtocolType();
    const char* CameraName();
    const char* CameraManufactureName();
    const char* CameraModel();
    const char* CameraSerialNumber();
    const char* CameraVersion();
    const char* UserdefName();
    LyxCameraStatus CameraStatus();
    const char* CameraMac();
    const char* CameraIp();
    const char* CameraMask();
    const char* CameraGateway();
    const char* CameraID();
    const char* AdapterName();
    const char* AdapterIP();
    const char* AdapterMask();
    bool IsNetSegmentConsistent();
    bool SetCameraAddress(const char* ip, const char* mask, const char* gateway, bool persistent);
    const char* CameraGUID();
    const char* GenCPVersion();
    const char* U3VVersion();
    std::uint8_t SpeedSupport();
    const char* FamilyName();
    const char* DisplayName();

private:
    CameraAttribute* m_record = nullptr;
};

} // namespace LYXSDK
