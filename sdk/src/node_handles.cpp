// LyxNode and LyxCameraAttribute: forwarding to the node cache and the attribute record.
#include "camera_attribute.h"
#include "log_system.h"
#include "node_manager.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxTypes.h>
#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

namespace LYXSDK {
namespace {

// Values past the 32-bit interface saturate: a wide maximum must not read as a small or negative number.
std::int32_t Narrow(std::int64_t value)
{
    // The clamp comes before the cast: 3000000000 becomes 2147483647, where the cast alone would
    // give -1294967296. The explicit template argument is needed because the limits are 32-bit and
    // would not deduce to the same type as value.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void Fill(LyxStringArray* out, const std::vector<std::string>& entries)
{
    if (out != nullptr) {
        // The caller's array is replaced, not appended to; an empty list leaves it empty.
        out->clear();
        for (const std::string& entry : entries) {
            out->push_back(LyxString(entry.c_str()));
        }
    }
}

// A null handle still yields a string, so the %s of the log formats has something to print.
const char* NameOf(CameraNode* node)
{
    return node != nullptr ? node->Name() : "";
}

// The API call log's request of one node operation, after it ran.
template <class... Values>
std::int64_t NodeLogged(
    CameraNode* node, const char* operation, const char* arguments, std::int64_t code, const Values&... values)
{
    // The arguments fragment must hold one conversion for each value, in the same order, and end
    // in a comma and a space. "[out]pVal: %s, " for GetBool builds "API: LyxNode::GetBool,
    // nodename: %s, [out]pVal: %s, return: %d ."; a fragment that disagrees with the values would
    // make the log read wrong arguments.
    const std::string format
        = std::string("API: LyxNode::") + operation + ", nodename: %s, " + arguments + "return: %d .";
    // Level 1 for success, 3 for every other code. The code is returned unchanged, so the methods
    // below can end in this call.
    m_logSystem.writeLog(code == kSuccess ? 1 : 3, format.c_str(), NameOf(node), values..., code);
    return code;
}

template <class Number> Number Out(const Number* value)
{
    // An output the caller did not ask for logs as zero, since its conversion in the format needs
    // a value all the same.
    return value != nullptr ? *value : Number {};
}

// The attribute handles' requests: texts and flags as text, the two enumerations as numbers.
template <class Result> Result AttributeLogged(const char* operation, Result result)
{
    const std::string head = std::string("API: LyxCameraAttribute::") + operation;
    // The branch is chosen at compile time so that the conversion fits the type; what is neither
    // bool nor enumeration must be a C string. A flag is the one result that can show failure
    // here, so false is logged at level 3 while texts and enumerations stay at 1.
    if constexpr (std::is_same_v<Result, bool>) {
        m_logSystem.writeLog(result ? 1 : 3, (head + ", return: %s .").c_str(), result ? "true" : "false");
    } else if constexpr (std::is_enum_v<Result>) {
        m_logSystem.writeLog(1, (head + ", return: %d .").c_str(), result);
    } else {
        m_logSystem.writeLog(1, (head + ", return: %s .").c_str(), result);
    }
    return result;
}

// Takes a pointer so that it serves both the getters, where the output may be null, and the
// setters, which pass the address of their reference.
const char* Text(const LyxString* value)
{
    return value != nullptr ? value->getStr() : "";
}

// A null value is not checked here: CameraNode::GetBool refuses it with kInvalidParameter.
std::int64_t GetBoolOf(CameraNode* m_node, bool* value)
{
    return m_node != nullptr ? m_node->GetBool(value) : kInvalidHandle;
}

std::int64_t GetIntOf(CameraNode* m_node, std::int32_t* value, std::int32_t* min, std::int32_t* max, std::int32_t* inc)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    // The node always gets four real addresses, so a caller may leave out any of the outputs,
    // value included. Passing a null value straight on would make CameraNode::GetInt refuse the
    // call.
    std::int64_t v = 0, lo = 0, hi = 0, step = 0;
    const std::int64_t code = m_node->GetInt(&v, &lo, &hi, &step);
    for (auto [out, in] :
        { std::pair { value, v }, std::pair { min, lo }, std::pair { max, hi }, std::pair { inc, step } }) {
        // Outputs are written on success alone; after a failure the caller's variables keep what
        // they held.
        if (out != nullptr && code == kSuccess) {
            *out = Narrow(in);
        }
    }
    return code;
}

std::int64_t GetFloatOf(CameraNode* m_node, float* value, float* min, float* max, float* inc)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    // Read as double and narrowed at the end, so large whole numbers lose digits: 16777217 arrives
    // as 16777216.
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

std::int64_t GetEnumIndexOf(CameraNode* m_node, std::int32_t* index, LyxStringArray* entries)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    std::int64_t position = 0;
    std::vector<std::string> names;
    const std::int64_t code = m_node->GetEnumIndex(&position, &names);
    // The node sets position to -1 when it finds no match, but that comes with a failing code, so
    // the caller's index is not overwritten with it.
    if (index != nullptr && code == kSuccess) {
        *index = Narrow(position);
    }
    // Filled whatever the code was. When the current entry is missing from the list, GetEnumIndex
    // fails but has already gathered the names, and the caller still gets them.
    Fill(entries, names);
    return code;
}

std::int64_t GetEnumStringOf(CameraNode* m_node, LyxString* value, LyxStringArray* entries)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    // Read into a local first, so a failed read leaves the caller's string as it was, while the
    // entries are replaced in either case.
    std::string current;
    std::vector<std::string> names;
    const std::int64_t code = m_node->GetEnumString(&current, &names);
    if (value != nullptr && code == kSuccess) {
        *value = current.c_str();
    }
    Fill(entries, names);
    return code;
}

std::int64_t GetStringOf(CameraNode* m_node, LyxString* value)
{
    if (m_node == nullptr) {
        return kInvalidHandle;
    }
    // A null value is no error here: the node reads into the local string, and the code still
    // tells whether the read worked.
    std::string text;
    const std::int64_t code = m_node->GetString(&text);
    if (value != nullptr && code == kSuccess) {
        *value = text.c_str();
    }
    return code;
}

std::int64_t GetRegisterOf(CameraNode* m_node, LyxString* value)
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

} // namespace

const char* LyxNode::Name() const
{
    // Fetched once, so the pointer logged is the one returned. It comes from the node and is not
    // copied here; a null handle gives an empty text.
    const char* name = NameOf(m_node);
    m_logSystem.writeLog(1, "API: LyxNode::Name, return: %s .", name);
    return name;
}
LyxNodeType LyxNode::Type() const
{
    // With no code to return, a null handle shows as LyxNode_Unknown and is logged at level 1 like
    // the rest.
    const LyxNodeType type = m_node != nullptr ? m_node->Type() : LyxNode_Unknown;
    m_logSystem.writeLog(1, "API: LyxNode::Type, nodename: %s, return: %d .", NameOf(m_node), type);
    return type;
}

std::int64_t LyxNode::GetBool(bool* value)
{
    // The read has a statement of its own here and in the getters below: function arguments are
    // evaluated in no fixed order, so inside the NodeLogged call the output could be looked at
    // before it was filled.
    const std::int64_t code = GetBoolOf(m_node, value);
    return NodeLogged(m_node, "GetBool", "[out]pVal: %s, ", code, value != nullptr && *value ? "true" : "false");
}

std::int64_t LyxNode::GetInt(std::int32_t* value, std::int32_t* min, std::int32_t* max, std::int32_t* inc)
{
    const std::int64_t code = GetIntOf(m_node, value, min, max, inc);
    // The order of the values has to follow the fragment: val, min, max, step.
    return NodeLogged(m_node, "GetInt", "[out]val: %d, [out]min: %d, [out]max: %d, [out]step: %d, ", code, Out(value),
        Out(min), Out(max), Out(inc));
}

std::int64_t LyxNode::GetFloat(float* value, float* min, float* max, float* inc)
{
    const std::int64_t code = GetFloatOf(m_node, value, min, max, inc);
    return NodeLogged(m_node, "GetFloat", "[out]val: %f, [out]min: %f, [out]max: %f, [out]step: %f, ", code, Out(value),
        Out(min), Out(max), Out(inc));
}

std::int64_t LyxNode::GetEnumIndex(std::int32_t* index, LyxStringArray* entries)
{
    const std::int64_t code = GetEnumIndexOf(m_node, index, entries);
    // Of the two outputs the index alone is logged, not the entries.
    return NodeLogged(m_node, "GetEnumIndex", "[out]val: %d, ", code, Out(index));
}

std::int64_t LyxNode::GetEnumString(LyxString* value, LyxStringArray* entries)
{
    const std::int64_t code = GetEnumStringOf(m_node, value, entries);
    return NodeLogged(m_node, "GetEnumString", "[out]val: %s, ", code, Text(value));
}

std::int64_t LyxNode::GetString(LyxString* value)
{
    const std::int64_t code = GetStringOf(m_node, value);
    return NodeLogged(m_node, "GetString", "[out]val: %s, ", code, Text(value));
}

std::int64_t LyxNode::GetRegister(LyxString* value)
{
    const std::int64_t code = GetRegisterOf(m_node, value);
    return NodeLogged(m_node, "GetRegister", "[out]val: %s, ", code, Text(value));
}

std::int64_t LyxNode::SetBool(bool value)
{
    // The setters can make their call inside the argument list, because what they log is an input
    // that the call does not change. A null handle skips the call and is still logged, with
    // kInvalidHandle.
    return NodeLogged(m_node, "SetBool", "[in]val: %s, ", m_node != nullptr ? m_node->SetBool(value) : kInvalidHandle,
        value ? "true" : "false");
}
std::int64_t LyxNode::SetInt(std::int32_t value)
{
    // The node decides what the number means: an integer feature takes it as is, a float feature
    // gets it converted, and an enumeration takes it as a position in its entry list.
    return NodeLogged(
        m_node, "SetInt", "[in]val: %d, ", m_node != nullptr ? m_node->SetInt(value) : kInvalidHandle, value);
}
std::int64_t LyxNode::SetFloat(float value)
{
    // On an integer feature the fraction is cut off, so 2.9 writes 2; not a number is refused by
    // the node.
    return NodeLogged(
        m_node, "SetFloat", "[in]val: %f, ", m_node != nullptr ? m_node->SetFloat(value) : kInvalidHandle, value);
}
std::int64_t LyxNode::SetEnumIndex(std::int32_t index)
{
    // Widening to 64 bits keeps the sign, so a negative index reaches the node as negative and is
    // refused there.
    return NodeLogged(m_node, "SetEnumIndex", "[in]val: %d, ",
        m_node != nullptr ? m_node->SetEnumIndex(index) : kInvalidHandle, index);
}
std::int64_t LyxNode::SetEnumString(const LyxString& value)
{
    return NodeLogged(m_node, "SetEnumString", "[in]val: %s, ",
        m_node != nullptr ? m_node->SetEnumString(value.getStr()) : kInvalidHandle, Text(&value));
}
std::int64_t LyxNode::Execute(std::int32_t timeoutMs)
{
    // The log calls this operation Excute, which is the text to search for.
    return NodeLogged(m_node, "Excute", "[in]timeout: %d, ",
        m_node != nullptr ? m_node->Execute(timeoutMs) : kInvalidHandle, timeoutMs);
}
std::int64_t LyxNode::SetString(const LyxString& value)
{
    // An empty text is refused by the node with kInvalidParameter, here and in SetRegister.
    return NodeLogged(m_node, "SetString", "[in]val: %s, ",
        m_node != nullptr ? m_node->SetString(value.getStr()) : kInvalidHandle, Text(&value));
}
std::int64_t LyxNode::SetRegister(const LyxString& value)
{
    return NodeLogged(m_node, "SetRegister", "[in]val: %s, ",
        m_node != nullptr ? m_node->SetRegister(value.getStr()) : kInvalidHandle, Text(&value));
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

// Turns one row into one method: X(CameraMac, GigeCameraMac) defines
// LyxCameraAttribute::CameraMac(), which returns m_record->GigeCameraMac() and logs under the
// public name. Without a record the text is empty. A new row also needs the method declared in the
// class.
#define LYX_ATTRIBUTE_TEXT(name, recordName)                                                                           \
    const char* LyxCameraAttribute::name()                                                                             \
    {                                                                                                                  \
        return AttributeLogged(#name, m_record != nullptr ? m_record->recordName() : "");                              \
    }
LYX_ATTRIBUTE_TEXTS(LYX_ATTRIBUTE_TEXT)
#undef LYX_ATTRIBUTE_TEXT

LyxProtocolType LyxCameraAttribute::ProtocolType()
{
    // The Unknown given for a null record is what CameraVersion and UserdefName rely on to stay
    // away from m_record.
    return AttributeLogged("ProtocolType", m_record != nullptr ? m_record->ProtocolType() : LyxProtocol_Unknown);
}

const char* LyxCameraAttribute::CameraVersion()
{
    // Not in the table above because the record keeps this text per protocol. The two cases can
    // use m_record unchecked, as ProtocolType() answers Unknown without a record and that ends in
    // default. ProtocolType() logs too, so one call writes two log lines.
    switch (ProtocolType()) {
    case LyxProtocol_GigE:
        return AttributeLogged("CameraVersion", m_record->GigeCameraVersion());
    case LyxProtocol_Usb3:
        return AttributeLogged("CameraVersion", m_record->Usb3CameraVersion());
    default:
        return AttributeLogged("CameraVersion", "");
    }
}

const char* LyxCameraAttribute::UserdefName()
{
    // Same scheme as CameraVersion: the protocol picks the record's text, and other protocols or a
    // missing record give an empty one.
    switch (ProtocolType()) {
    case LyxProtocol_GigE:
        return AttributeLogged("UserdefName", m_record->GigeUserdefName());
    case LyxProtocol_Usb3:
        return AttributeLogged("UserdefName", m_record->Usb3UserdefName());
    default:
        return AttributeLogged("UserdefName", "");
    }
}

LyxCameraStatus LyxCameraAttribute::CameraStatus()
{
    // A missing record reads as an unavailable camera, so the caller cannot tell the two apart.
    return AttributeLogged(
        "CameraStatus", m_record != nullptr ? m_record->CameraStatus() : LyxCameraStatus_Unavailable);
}

bool LyxCameraAttribute::IsNetSegmentConsistent()
{
    // False stands for a missing record as well as for a segment that does not match, and both are
    // logged at level 3.
    return AttributeLogged("IsNetSegmentConsistent", m_record != nullptr && m_record->GigeIsNetSegmentConsistent());
}

bool LyxCameraAttribute::SetCameraAddress(const char* ip, const char* mask, const char* gateway, bool persistent)
{
    // The addresses reach the record as they were given, null included; the empty texts below
    // stand in for null in the log alone.
    const bool changed = m_record != nullptr && m_record->GigeSetCameraAddress(ip, mask, gateway, persistent);
    // Logged directly because AttributeLogged has no place for arguments. The five conversions
    // must keep the order ip, mask, gateway, persistent, result.
    m_logSystem.writeLog(changed ? 1 : 3,
        "API: LyxCameraAttribute::SetCameraAddress, [out]ip: %s, [out]mask: %s, [out]gateway: %s, [in]persistent: %s, "
        "return: %s .",
        ip != nullptr ? ip : "", mask != nullptr ? mask : "", gateway != nullptr ? gateway : "",
        persistent ? "true" : "false", changed ? "true" : "false");
    return changed;
}

std::uint8_t LyxCameraAttribute::SpeedSupport()
{
    // Gives 0 without a record and writes no log line. The cast keeps the low eight bits of the
    // record's value.
    return m_record != nullptr ? static_cast<std::uint8_t>(m_record->Usb3SpeedSupport()) : 0;
}

} // namespace LYXSDK
