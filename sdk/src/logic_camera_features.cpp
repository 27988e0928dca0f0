// LogicCamera: feature nodes by name, typed feature access, Camera Link parameters and the card file.
#include "card_file.h"
#include "logic_camera.h"
#include "sdk_codes.h"

#include <array>
#include <cstring>
#include <lyx/bounded_read.h>
#include <sstream>

namespace LYXSDK {
namespace {

// Name-based access to camera features: finding nodes, reading and writing typed values, and
// applying a card file. A lookup asks the physical camera for the node's type and then takes a
// CameraNode from m_nodes; that node later calls back into the typed getters and setters below
// with the name that was found. Those accessors do no type check of their own and run their camera
// call inside Guarded. The card file goes the whole way round: text, lookup on the local device,
// conversion by node type, then the node's own setter.
constexpr std::array<const char*, 4> kSpecialNames = { "ExposureTime", "Gain", "TriggerDelay", "AcquisitionFrameRate" };
// Tried in this order, the plain name first: ExposureTime, then ExposureTimeAbs, then
// ExposureTimeRaw.
constexpr std::array<const char*, 3> kSpecialSuffixes = { "", "Abs", "Raw" };

// Reads like std::stoi and std::stof: leading white space and a sign, stopping at the number's end.
template <class Convert> bool ParseNumber(const std::string& text, Convert convert)
{
    // The result travels through the lambda's capture, so it stays unassigned when the conversion
    // throws. No digits and a number out of range both throw types derived from std::exception.
    // "12.7" read as an integer gives 12, as the rest of the text is ignored.
    try {
        convert(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool LogicCamera::IsSpecialNode(const char* name)
{
    // The match is exact and case-sensitive: "Gain" is special, "GainRaw" is not and is looked up
    // as it stands. Null has to be ruled out before strcmp sees it.
    return name != nullptr && std::any_of(kSpecialNames.begin(), kSpecialNames.end(), [&](const char* special) {
        return std::strcmp(name, special) == 0;
    });
}

std::int64_t LogicCamera::GetNodeType(const std::string& name, LyxXmlSource source, LyxNodeType& type)
{
    return Guarded([&] { return GetPhysicCamera()->GetNodeType(name, source, type); });
}

std::int64_t LogicCamera::GetNodeByXmlType(const char* name, CameraNode** node, LyxXmlSource source)
{
    if (node == nullptr || name == nullptr) {
        return kInvalidParameter;
    }
    std::string found = name;
    LyxNodeType type = LyxNode_Unknown;
    std::int64_t code = kSuccess;
    if (IsSpecialNode(name)) {
        // Stops at the first spelling the camera knows. If all three fail, code holds the answer
        // for the Raw spelling, and that is what the caller gets.
        for (const char* suffix : kSpecialSuffixes) {
            found = std::string(name) + suffix;
            code = GetNodeType(found, source, type);
            if (code == kSuccess) {
                break;
            }
        }
    } else {
        code = GetNodeType(found, source, type);
    }
    // The node is cached under the name asked for but works with the name found: asking for "Gain"
    // on a camera that has GainRaw gives a node keyed "Gain" that reads GainRaw. On failure *node
    // is left untouched. GetNode answers null for a source outside its table, so success alone
    // does not promise a node.
    if (code == kSuccess) {
        *node = m_nodes.GetNode(this, found, name, type, source);
    }
    return code;
}

std::int64_t LogicCamera::GetNodesByXmlType(std::vector<CameraNode*>* nodes, LyxXmlSource source)
{
    if (nodes == nullptr) {
        return kInvalidParameter;
    }
    // Cleared before the camera is asked, so a failed call does not leave nodes of an earlier one.
    nodes->clear();
    NodeList list;
    const std::int64_t code = Guarded([&] { return GetPhysicCamera()->GetNodes(source, list); });
    // Runs whatever the code was, so names gathered before a failure are still handed on along
    // with it. Here both names are the same; GainRaw listed here and GainRaw reached through
    // "Gain" are therefore two nodes.
    for (const auto& [name, type] : list) {
        nodes->push_back(m_nodes.GetNode(this, name, name, type, source));
    }
    return code;
}

GenApi::INodeMap* LogicCamera::GetNodesMap(LyxXmlSource source)
{
    // The lock covers the lookup and ends on return, so the caller uses the map without it. An
    // exception from the camera turns into a null map, as there is no code to return.
    std::lock_guard<std::mutex> lock(m_cameraMutex);
    try {
        return m_pCamera->GetNodesMap(source);
    } catch (...) {
        return nullptr;
    }
}

std::int64_t LogicCamera::SetCLCameraParam(const char* protocol, const char* serialPort)
{
    return Guarded([&] { return GetPhysicCamera()->SetCLCameraParam(protocol, serialPort); });
}

std::int64_t LogicCamera::GetCLCameraParam(
    char* protocol, std::size_t protocolSize, char* serialPort, std::size_t serialPortSize)
{
    return Guarded(
        [&] { return GetPhysicCamera()->GetCLCameraParam(protocol, protocolSize, serialPort, serialPortSize); });
}

std::int64_t LogicCamera::SetClCardConfigFile(const char* path)
{
    // One open that never waits, bounded: a pipe or device named here would block the open or never end.
    std::string text;
    // A null path must be caught first. On any result but Ok nothing has been applied yet, since
    // the settings are parsed from the complete text.
    if (path == nullptr || lyx::readWholeFile(path, kMostCardFileBytes, text) != lyx::ReadResult::Ok) {
        return kConfigFileError;
    }
    std::istringstream in(text);
    // Lines that fail are skipped: the rest of the file still applies.
    for (const auto& [name, value] : ReadCardFileSettings(in)) {
        SetDevNodeValue(name, value);
    }
    // Says that the file was read and gone through, not that each setting was accepted.
    return kSuccess;
}

// Converts by the type of the node found on the local device, so the same text can be a flag, a
// number or an entry name. Special names get their suffixes here too, through GetNodeByXmlType.
std::int64_t LogicCamera::SetDevNodeValue(const std::string& name, const std::string& value)
{
    CameraNode* node = nullptr;
    const std::int64_t code = GetNodeByXmlType(name.c_str(), &node, LyxXmlSource_LocalDevice);
    if (code != kSuccess) {
        return code;
    }
    if (node == nullptr) {
        return kInvalidParameter;
    }
    switch (node->Type()) {
    case LyxNode_Boolean:
        // The comparison is exact: "True" writes true, other text such as "true" or "1" writes
        // false.
        return node->SetBool(value == "True");
    case LyxNode_Integer: {
        // std::stoi reads base 10 into an int: "0x10" gives 0, and a number past int's range
        // throws, so kNodeValueWrong is returned and nothing is written.
        int number = 0;
        if (!ParseNumber(value, [&](const std::string& text) { number = std::stoi(text); })) {
            return kNodeValueWrong;
        }
        return node->SetInt(number);
    }
    case LyxNode_Float: {
        // std::stof also accepts "nan"; that passes the parse and is then refused by
        // CameraNode::SetFloat with kInvalidParameter.
        float number = 0;
        if (!ParseNumber(value, [&](const std::string& text) { number = std::stof(text); })) {
            return kNodeValueWrong;
        }
        return node->SetFloat(number);
    }
    case LyxNode_Enumeration:
        return node->SetEnumString(value.c_str());
    case LyxNode_String:
        return node->SetString(value);
    case LyxNode_Register:
        return node->SetRegister(value);
    case LyxNode_Unknown:
    case LyxNode_Command:
    case LyxNode_Category:
        return kNodeTypeMismatch;
    default:
        return kSuccess;
    }
}

std::int64_t LogicCamera::GetBoolValue(const std::string& name, LyxXmlSource source, bool& value)
{
    return Guarded([&] { return GetPhysicCamera()->GetBool(name, source, value); });
}

// min, max and inc are passed on as they come and may be null: CameraNode::GetInt checks value
// alone.
std::int64_t LogicCamera::GetIntValue(const std::string& name, LyxXmlSource source, std::int64_t& value,
    std::int64_t* min, std::int64_t* max, std::int64_t* inc)
{
    return Guarded([&] { return GetPhysicCamera()->GetInt(name, source, value, min, max, inc); });
}

std::int64_t LogicCamera::GetFloatValue(
    const std::string& name, LyxXmlSource source, double& value, double* min, double* max, double* inc)
{
    return Guarded([&] { return GetPhysicCamera()->GetFloat(name, source, value, min, max, inc); });
}

// Both outputs are references, so a caller that does not want the entries still has to supply a
// vector, as CameraNode does.
std::int64_t LogicCamera::GetEnumValue(
    const std::string& name, LyxXmlSource source, std::string& value, std::vector<std::string>& entries)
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

// The setters from here on trust the caller for the type; CameraNode compares its stored type
// before it calls them.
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
