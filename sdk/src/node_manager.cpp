// NodeManager lookup and CameraNode's typed forwarding to the logical camera.
#include "node_manager.h"

#include "logic_camera.h"
#include "sdk_codes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LYXSDK {

// Hands out one CameraNode per source and requested name, and lets that node turn typed calls into
// the logical camera's access by name. The cache creates a node at its first lookup, under the
// mutex, and keeps owning it; callers hold plain pointers. A node checks its arguments and its
// stored type before it calls LogicCamera, converts between integer and floating point when asked
// for the other kind, and handles enumeration indexes as positions in the entry list it reads from
// the camera.
CameraNode* NodeManager::GetNode(LogicCamera* camera, const std::string& nodeName, const std::string& requestedName,
    LyxNodeType type, LyxXmlSource source)
{
    // Checked before the value is used as an index. Callers have to expect null, as
    // LogicCamera::SetDevNodeValue does.
    if (source < 0 || static_cast<std::size_t>(source) >= kSources) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Indexing the map inserts an empty slot for a new name, and the reference lets the next lines
    // fill it. The lock spans both steps, so two threads asking for one name get the same node.
    auto& slot = m_caches[static_cast<std::size_t>(source)][requestedName];
    // On a hit the nodeName and type of this call are ignored: the node keeps what its first
    // lookup found.
    if (!slot) {
        slot = std::make_unique<CameraNode>(camera, nodeName, requestedName, type, source);
    }
    return slot.get();
}

CameraNode::CameraNode(
    LogicCamera* camera, std::string nodeName, std::string requestedName, LyxNodeType type, LyxXmlSource source)
    : m_camera(camera)
    , m_nodeName(std::move(nodeName))
    , m_requestedName(std::move(requestedName))
    , m_type(type)
    , m_source(source)
{
}

std::int64_t CameraNode::GetBool(bool* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    // Tested after the argument, so a null output reports kInvalidParameter whatever the type is.
    if (m_type != LyxNode_Boolean) {
        return kNodeTypeMismatch;
    }
    return m_camera->GetBoolValue(m_nodeName, m_source, *value);
}

namespace {

// Truncated toward zero; limits such as a float's largest double saturate instead of overflowing.
std::int64_t Truncated(double value)
{
    // A double cannot hold this number exactly; it rounds to 2^63, the first value too large for
    // 64 bits. Hence >= below: the next smaller double still fits and can be cast.
    constexpr double kLimit = 9223372036854775807.0;
    // Not a number fails every comparison, so it would slip past both limits into a cast that is
    // undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

void Deliver(std::int64_t* out, double value)
{
    if (out != nullptr) {
        *out = Truncated(value);
    }
}

void Deliver(double* out, std::int64_t value)
{
    // Exact up to 2^53; beyond that it rounds, so 9007199254740993 becomes 9007199254740992.
    if (out != nullptr) {
        *out = static_cast<double>(value);
    }
}

// Reads a feature of the other numeric type and hands on the values wanted, converted.
template <class Native, class Out, class Read>
std::int64_t ReadConverted(Out* value, Out* min, Out* max, Out* inc, Read read)
{
    // Native is the feature's own type, and the argument types pick the matching Deliver. Nothing
    // reaches the caller unless the read succeeded.
    Native v {}, lo {}, hi {}, step {};
    const std::int64_t code = read(v, &lo, &hi, &step);
    if (code == kSuccess) {
        Deliver(value, v);
        Deliver(min, lo);
        Deliver(max, hi);
        Deliver(inc, step);
    }
    return code;
}

} // namespace

std::int64_t CameraNode::GetInt(std::int64_t* value, std::int64_t* min, std::int64_t* max, std::int64_t* inc)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    if (m_type == LyxNode_Integer) {
        return m_camera->GetIntValue(m_nodeName, m_source, *value, min, max, inc);
    }
    if (m_type != LyxNode_Float) {
        return kNodeTypeMismatch;
    }
    // Every value is truncated, the step too: a float feature at 12.7 with a step of 0.5 reads as
    // 12 with a step of 0.
    return ReadConverted<double>(value, min, max, inc, [&](double& v, double* lo, double* hi, double* step) {
        return m_camera->GetFloatValue(m_nodeName, m_source, v, lo, hi, step);
    });
}

std::int64_t CameraNode::GetFloat(double* value, double* min, double* max, double* inc)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    if (m_type == LyxNode_Float) {
        return m_camera->GetFloatValue(m_nodeName, m_source, *value, min, max, inc);
    }
    if (m_type != LyxNode_Integer) {
        return kNodeTypeMismatch;
    }
    return ReadConverted<std::int64_t>(
        value, min, max, inc, [&](std::int64_t& v, std::int64_t* lo, std::int64_t* hi, std::int64_t* step) {
            return m_camera->GetIntValue(m_nodeName, m_source, v, lo, hi, step);
        });
}

std::int64_t CameraNode::GetEnumString(std::string* value, std::vector<std::string>* entries)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    if (m_type != LyxNode_Enumeration) {
        return kNodeTypeMismatch;
    }
    // Takes the entries when the caller wants none, as GetEnumValue needs a vector to fill.
    std::vector<std::string> scratch;
    return m_camera->GetEnumValue(m_nodeName, m_source, *value, entries != nullptr ? *entries : scratch);
}

std::int64_t CameraNode::GetEnumIndex(std::int64_t* index, std::vector<std::string>* entries)
{
    if (index == nullptr) {
        return kInvalidParameter;
    }
    if (m_type != LyxNode_Enumeration) {
        return kNodeTypeMismatch;
    }
    std::vector<std::string> scratch;
    // The position is looked up in the same list the caller receives, so the index always fits
    // those entries.
    std::vector<std::string>& list = entries != nullptr ? *entries : scratch;
    std::string current;
    const std::int64_t code = m_camera->GetEnumValue(m_nodeName, m_source, current, list);
    *index = -1;
    // Counts from zero: with entries Off, Once, Continuous and Continuous current, the index is 2.
    if (code == kSuccess) {
        const auto it = std::find(list.begin(), list.end(), current);
        if (it != list.end()) {
            *index = it - list.begin();
        }
    }
    // A failed read and a current entry missing from the list both leave -1, and both answer
    // kNodeTypeMismatch.
    return *index == -1 ? kNodeTypeMismatch : code;
}

std::int64_t CameraNode::GetString(std::string* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    if (m_type != LyxNode_String) {
        return kNodeTypeMismatch;
    }
    return m_camera->GetStringValue(m_nodeName, m_source, *value);
}

std::int64_t CameraNode::GetRegister(std::string* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    if (m_type != LyxNode_Register) {
        return kNodeTypeMismatch;
    }
    return m_camera->GetRegisterValue(m_nodeName, m_source, *value);
}

std::int64_t CameraNode::SetBool(bool value)
{
    return m_type == LyxNode_Boolean ? m_camera->SetBoolValue(m_nodeName, m_source, value) : kNodeTypeMismatch;
}

std::int64_t CameraNode::SetInt(std::int64_t value)
{
    // For an enumeration the number is a position, not a value the entry may carry: SetInt(2)
    // writes the third entry.
    switch (m_type) {
    case LyxNode_Integer:
        return m_camera->SetIntValue(m_nodeName, m_source, value);
    case LyxNode_Float:
        return m_camera->SetFloatValue(m_nodeName, m_source, static_cast<double>(value));
    case LyxNode_Enumeration:
        return SetEnumIndex(value);
    default:
        return kNodeTypeMismatch;
    }
}

std::int64_t CameraNode::SetFloat(double value)
{
    // Not a number has no place in any range: it would be written as is, or truncate to 0 for an integer.
    if (std::isnan(value) && (m_type == LyxNode_Integer || m_type == LyxNode_Float)) {
        return kInvalidParameter;
    }
    switch (m_type) {
    case LyxNode_Integer:
        // 2.9 writes 2 and -2.9 writes -2; an infinite value saturates at the 64-bit limit.
        return m_camera->SetIntValue(m_nodeName, m_source, Truncated(value));
    case LyxNode_Float:
        return m_camera->SetFloatValue(m_nodeName, m_source, value);
    default:
        return kNodeTypeMismatch;
    }
}

std::int64_t CameraNode::SetEnumIndex(std::int64_t index)
{
    if (m_type != LyxNode_Enumeration) {
        return kNodeTypeMismatch;
    }
    std::string current;
    std::vector<std::string> entries;
    // The entries are read anew for each write, so the index is checked against the list as it is
    // now, at the price of a camera read.
    const std::int64_t code = GetEnumString(&current, &entries);
    if (code != kSuccess) {
        return code;
    }
    // The sign is tested before the cast, and index equal to the size is already out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return kInvalidParameter;
    }
    return SetEnumString(entries[static_cast<std::size_t>(index)].c_str());
}

std::int64_t CameraNode::SetEnumString(const char* value)
{
    // Must come before the call below, which builds a std::string from the pointer; doing that
    // from null is undefined.
    if (value == nullptr) {
        return kInvalidParameter;
    }
    return m_type == LyxNode_Enumeration ? m_camera->SetEnumStringValue(m_nodeName, m_source, value)
                                         : kNodeTypeMismatch;
}

std::int64_t CameraNode::SetString(const std::string& value)
{
    // Tested before the type, so an empty text on a node of another type gives kInvalidParameter,
    // not kNodeTypeMismatch. SetRegister keeps the same order.
    if (value.empty()) {
        return kInvalidParameter;
    }
    return m_type == LyxNode_String ? m_camera->SetStringValue(m_nodeName, m_source, value) : kNodeTypeMismatch;
}

std::int64_t CameraNode::SetRegister(const std::string& value)
{
    if (value.empty()) {
        return kInvalidParameter;
    }
    return m_type == LyxNode_Register ? m_camera->SetRegisterValue(m_nodeName, m_source, value) : kNodeTypeMismatch;
}

std::int64_t CameraNode::Execute(int timeoutMs)
{
    // The timeout goes on unchanged and unchecked; a node that is not a command never reaches the
    // camera.
    return m_type == LyxNode_Command ? m_camera->ExecuteNode(m_nodeName, m_source, timeoutMs) : kNodeTypeMismatch;
}

} // namespace LYXSDK
