// NodeManager and CameraNode: one cached record per requested feature name and description of a camera.
#pragma once

#include <LYXSDK/LyxTypes.h>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace LYXSDK {

class LogicCamera;

// A feature of one camera; forwards typed access to its logical camera. Its fields never change.
class CameraNode {
public:
    CameraNode(
        LogicCamera* camera, std::string nodeName, std::string requestedName, LyxNodeType type, LyxXmlSource source);
    virtual ~CameraNode() = default;

    const char* Name() const { return m_requestedName.c_str(); }
    LyxNodeType Type() const { return m_type; }

    std::int64_t GetBool(bool* value);
    // Limits that are not wanted may be null.
    std::int64_t GetInt(std::int64_t* value, std::int64_t* min, std::int64_t* max, std::int64_t* inc);
    std::int64_t GetFloat(double* value, double* min, double* max, double* inc);
    // A null entry list is replaced by a scratch list.
    std::int64_t GetEnumString(std::string* value, std::vector<std::string>* entries);
    std::int64_t GetEnumIndex(std::int64_t* index, std::vector<std::string>* entries);
    std::int64_t GetString(std::string* value);
    std::int64_t GetRegister(std::string* value);
    std::int64_t SetBool(bool value);
    std::int64_t SetInt(std::int64_t value);
    std::int64_t SetFloat(double value);
    // The position among the available entries, not the entry's integer value.
    std::int64_t SetEnumIndex(std::int64_t index);
    std::int64_t SetEnumString(const char* value);
    std::int64_t SetString(const std::string& value);
    std::int64_t SetRegister(const std::string& value);
    std::int64_t Execute(int timeoutMs);

private:
    LogicCamera* m_camera;
    std::string m_nodeName;
    std::string m_requestedName;
    LyxNodeType m_type;
    LyxXmlSource m_source;
};

class NodeManager {
public:
    NodeManager() = default;
    virtual ~NodeManager() = default;
    NodeManager(const NodeManager&) = delete;
    NodeManager& operator=(const NodeManager&) = delete;

    // The cached record of the requested name, made on first request; null for an unknown source.
    CameraNode* GetNode(LogicCamera* camera, const std::string& nodeName, const std::string& requestedName,
        LyxNodeType type, LyxXmlSource source);

private:
    static constexpr std::size_t kSources = 5;
    std::mutex m_mutex;
    std::array<std::unordered_map<std::string, std::unique_ptr<CameraNode>>, kSources> m_caches;
};

} // namespace LYXSDK
