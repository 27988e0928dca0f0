// PhysicCamera features by name: lookup, listing, typed reads, clamped writes and commands.
#include "physic_camera.h"
#include "physic_camera_use.h"
#include "sdk_codes.h"

#include <algorithm>
#include <cmath>

namespace LYXSDK {
namespace {

// The number of tries for reading an integer or fetching the limits of a write before a GenICam
// exception counts as lasting.
constexpr int kReadAttempts = 3;

template <class T> void Deliver(T* out, T value)
{
    if (out != nullptr) {
        *out = value;
    }
}

} // namespace

// A node may implement several interfaces; the principal one decides. Interfaces not listed give
// LyxNode_Unknown, which makes GetNodes skip the node and GetNodeType return kNodeTypeInvalid.
LyxNodeType NodeTypeOf(GenApi::INode* node)
{
    if (node == nullptr) {
        return LyxNode_Unknown;
    }
    switch (node->GetPrincipalInterfaceType()) {
    case GenApi::intfIBoolean:
        return LyxNode_Boolean;
    case GenApi::intfIInteger:
        return LyxNode_Integer;
    case GenApi::intfIFloat:
        return LyxNode_Float;
    case GenApi::intfIEnumeration:
        return LyxNode_Enumeration;
    case GenApi::intfICommand:
        return LyxNode_Command;
    case GenApi::intfIString:
        return LyxNode_String;
    case GenApi::intfICategory:
        return LyxNode_Category;
    case GenApi::intfIRegister:
        return LyxNode_Register;
    default:
        return LyxNode_Unknown;
    }
}

// A source outside the five cases leaves xml null and so gives a null map, which LookUp reports as
// kNodeMapFailed. The map belongs to the camera, so callers must hold the connection while they
// use it.
GenApi::INodeMap* PhysicCamera::NodeMapOf(RODIDEZORI::ICamera& camera, LyxXmlSource source)
{
    RODIDEZORI::IXml* xml = nullptr;
    switch (source) {
    case LyxXmlSource_RemoteDevice:
        xml = camera.GetRMXml();
        break;
    case LyxXmlSource_LocalDevice:
        xml = camera.GetDEVXml();
        break;
    case LyxXmlSource_System:
        xml = camera.GetTLXml();
        break;
    case LyxXmlSource_Interface:
        xml = camera.GetIFXml();
        break;
    case LyxXmlSource_DataStream:
        xml = camera.GetDSXml();
        break;
    }
    return xml != nullptr ? xml->GetNodeMap() : nullptr;
}

PhysicCamera::Lookup PhysicCamera::LookUp(Use& use, const std::string& name, LyxXmlSource source)
{
    // Starts with kNotOpen, which stands when there is no connection or the device is no longer
    // open.
    Lookup found;
    if (use && use->IsOpen()) {
        GenApi::INodeMap* map = NodeMapOf(use.camera(), source);
        found.node = map != nullptr ? map->GetNode(name.c_str()) : nullptr;
        // The map is tested first: node is null in both failures, and only the map tells a missing
        // description from an unknown name.
        found.code = map == nullptr ? kNodeMapFailed : found.node != nullptr ? kSuccess : kNodeNameInvalid;
    }
    return found;
}

template <class Feature, class Operation>
std::int64_t PhysicCamera::WithFeature(const std::string& name, LyxXmlSource source, Operation operation)
{
    // Declared first and so destroyed last, after the feature pointer and the operation are
    // finished. That keeps the node valid even if another thread closes the camera meanwhile.
    Use use(*this);
    const Lookup found = LookUp(use, name, source);
    if (found.code != kSuccess) {
        return found.code;
    }
    // If the node does not have the requested interface, the Feature pointer is empty. Readers
    // catch this with IsReadable; in setters the first access through it throws a GenICam
    // exception.
    return operation(Feature(found.node));
}

template <class Feature, class Operation>
std::int64_t PhysicCamera::ReadFeature(const std::string& name, LyxXmlSource source, Operation operation)
{
    return WithFeature<Feature>(name, source, [&](const Feature& feature) {
        // Also false for an empty pointer, so operations of readers may dereference the feature
        // without a check of their own. Exceptions they throw afterwards still reach the caller.
        if (!GenApi::IsReadable(feature)) {
            return std::int64_t { kNodeNotReadable };
        }
        operation(feature);
        return std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::GetNode(const std::string& name, LyxXmlSource source, GenApi::INode*& out)
{
    // Cleared first, so that every failure leaves null. The connection is no longer held after the
    // return, so the node is usable only while the camera stays open.
    out = nullptr;
    return WithFeature<GenApi::CNodePtr>(name, source, [&](const GenApi::CNodePtr& node) {
        out = node;
        return std::int64_t { kSuccess };
    });
}

GenApi::INodeMap* PhysicCamera::GetNodesMap(LyxXmlSource source)
{
    Use use(*this);
    return use && use->IsOpen() ? NodeMapOf(use.camera(), source) : nullptr;
}

// Appends to the list without clearing it; entries the caller left there are kept.
std::int64_t PhysicCamera::GetNodes(LyxXmlSource source, NodeList& nodes)
{
    Use use(*this);
    if (!use || !use->IsOpen()) {
        return kNotOpen;
    }
    GenApi::INodeMap* map = NodeMapOf(use.camera(), source);
    if (map == nullptr) {
        return kNodeMapFailed;
    }
    GenApi::NodeList_t all;
    map->GetNodes(all);
    for (GenApi::INode* node : all) {
        const LyxNodeType type = NodeTypeOf(node);
        // Invisible is the highest visibility level, so beginner, expert and guru features pass.
        // IsFeature leaves out nodes that only serve the description internally.
        if (node->IsFeature() && node->GetVisibility() < GenApi::Invisible && type != LyxNode_Unknown) {
            nodes.emplace_back(node->GetName().c_str(), type);
        }
    }
    return kSuccess;
}

std::int64_t PhysicCamera::GetNodeType(const std::string& name, LyxXmlSource source, LyxNodeType& type)
{
    type = LyxNode_Unknown;
    return WithFeature<GenApi::CNodePtr>(name, source, [&](const GenApi::CNodePtr& node) {
        type = NodeTypeOf(node);
        return type == LyxNode_Unknown ? std::int64_t { kNodeTypeInvalid } : std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::GetBool(const std::string& name, LyxXmlSource source, bool& value)
{
    return ReadFeature<GenApi::CBooleanPtr>(name, source, [&](const auto& feature) { value = feature->GetValue(); });
}

std::int64_t PhysicCamera::GetStr(const std::string& name, LyxXmlSource source, std::string& value)
{
    // Cleared before the lookup, so a failed read leaves an empty string, not the previous value.
    value.clear();
    return ReadFeature<GenApi::CStringPtr>(
        name, source, [&](const auto& feature) { value = feature->GetValue().c_str(); });
}

std::int64_t PhysicCamera::GetReg(const std::string& name, LyxXmlSource source, std::string& value)
{
    value.clear();
    return ReadFeature<GenApi::CRegisterPtr>(
        name, source, [&](const auto& feature) { value = feature->ToString().c_str(); });
}

// Nothing is written to the outputs unless all four reads of one attempt succeed.
std::int64_t PhysicCamera::GetInt(const std::string& name, LyxXmlSource source, std::int64_t& value, std::int64_t* min,
    std::int64_t* max, std::int64_t* inc)
{
    bool read = false;
    const std::int64_t code = ReadFeature<GenApi::CIntegerPtr>(name, source, [&](const auto& feature) {
        for (int attempt = 0; attempt < kReadAttempts && !read; ++attempt) {
            try {
                // All four go to locals first. If GetInc throws after GetValue succeeded, the
                // caller does not see a new value next to old limits.
                const std::int64_t v = feature->GetValue();
                const std::int64_t lo = feature->GetMin();
                const std::int64_t hi = feature->GetMax();
                const std::int64_t step = feature->GetInc();
                value = v;
                Deliver(min, lo);
                Deliver(max, hi);
                Deliver(inc, step);
                read = true;
            } catch (const GenICam::GenericException&) {
                // A value that changed under a selector may read cleanly on the next attempt.
            }
        }
    });
    // The lookup succeeded but every attempt threw. Other failures, such as kNodeNotReadable, keep
    // their own code.
    return code == kSuccess && !read ? std::int64_t { kCameraException } : code;
}

// Makes a single attempt and lets exceptions through, so value may already be written when reading
// a limit throws.
std::int64_t PhysicCamera::GetFloat(
    const std::string& name, LyxXmlSource source, double& value, double* min, double* max, double* inc)
{
    return ReadFeature<GenApi::CFloatPtr>(name, source, [&](const auto& feature) {
        value = feature->GetValue();
        Deliver(min, feature->GetMin());
        Deliver(max, feature->GetMax());
        // A feature without a fixed increment reports 1.0, which is then a placeholder and not a
        // step the device enforces.
        if (inc != nullptr) {
            *inc = feature->HasInc() && feature->GetIncMode() == GenApi::fixedIncrement ? feature->GetInc() : 1.0;
        }
    });
}

std::int64_t PhysicCamera::GetEnum(
    const std::string& name, LyxXmlSource source, std::string& value, std::vector<std::string>& entries)
{
    value.clear();
    entries.clear();
    return ReadFeature<GenApi::CEnumerationPtr>(name, source, [&](const auto& feature) {
        value = feature->ToString().c_str();
        GenApi::NodeList_t all;
        feature->GetEntries(all);
        for (GenApi::INode* entryNode : all) {
            GenApi::CEnumEntryPtr entry(entryNode);
            // Leaves out entries the device does not offer at present, so positions in the list
            // can shift: with A, B and C where B is unavailable, C is at position 1.
            if (GenApi::IsAvailable(entry)) {
                entries.emplace_back(entry->GetSymbolic().c_str());
            }
        }
    });
}

// Fits a value to the node's range and step. It comes back unchanged when the node is not readable
// or all attempts fail; the device then decides whether to accept it.
std::int64_t PhysicCamera::GetEffectiveIntValue(GenApi::IInteger& node, std::int64_t value)
{
    if (!GenApi::IsReadable(&node)) {
        return value;
    }
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        try {
            const std::int64_t min = node.GetMin();
            const std::int64_t max = node.GetMax();
            const std::int64_t inc = node.GetInc();
            // std::clamp is undefined when its upper bound is below the lower one, so a maximum
            // below the minimum is raised to it.
            value = std::clamp(value, min, std::max(min, max));
            if (inc > 1) {
                // Valid values are min + k * inc; unsigned arithmetic keeps wide ranges from overflowing.
                const std::uint64_t offset = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(min);
                // Rounds down, so the result cannot pass the maximum. With min 16, inc 8 and value
                // 45 the offset is 29, the remainder 5 and the result 40.
                value = static_cast<std::int64_t>(static_cast<std::uint64_t>(min) + offset - offset % inc);
            }
            return value;
        } catch (const GenICam::GenericException&) {
        }
    }
    return value;
}

// Works like the integer version but rounds to the nearest step. With min 0.5, inc 0.25 and value
// 1.1 the quotient is about 2.4, which rounds to 2 and gives 1.0.
double PhysicCamera::GetEffectiveFloatValue(GenApi::IFloat& node, double value)
{
    if (!GenApi::IsReadable(&node)) {
        return value;
    }
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        try {
            const double min = node.GetMin();
            const double max = std::max(min, node.GetMax());
            value = std::clamp(value, min, max);
            if (node.HasInc() && node.GetIncMode() == GenApi::fixedIncrement) {
                const double inc = node.GetInc();
                // Guards the division below against a zero or negative increment; the value is
                // then only clamped.
                if (inc > 0) {
                    // Nearest valid value min + k * inc, ties to even as the IEEE remainder does.
                    double rounded = min + std::nearbyint((value - min) / inc) * inc;
                    // Rounding up can pass a maximum that is not on a step. With min 0, max 1.4
                    // and inc 0.5, the value 1.4 rounds to 1.5 and is taken back to 1.0.
                    if (rounded > max) {
                        rounded -= inc;
                    }
                    // Stepping back may land slightly below the minimum through floating-point
                    // error.
                    value = std::max(rounded, min);
                }
            }
            return value;
        } catch (const GenICam::GenericException&) {
        }
    }
    return value;
}

// Writes go out unverified; the verified read-back then fetches what the device really holds.
std::int64_t PhysicCamera::SetBool(const std::string& name, LyxXmlSource source, bool value)
{
    return WithFeature<GenApi::CBooleanPtr>(name, source, [&](const auto& feature) {
        feature->SetValue(value, false);
        // The second argument bypasses the node cache, so the value comes from the device. If this
        // read throws, the write has already been sent.
        feature->GetValue(true, true);
        return std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::SetInt(const std::string& name, LyxXmlSource source, std::int64_t value)
{
    return WithFeature<GenApi::CIntegerPtr>(name, source, [&](const auto& feature) {
        // The adjustment is silent: a request for 45 may be written as 40 and still return
        // kSuccess. Callers that need the exact value must read it back.
        feature->SetValue(GetEffectiveIntValue(*feature, value), false);
        feature->GetValue(true, true);
        return std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::SetFloat(const std::string& name, LyxXmlSource source, double value)
{
    TimeCount whole(name, 0.0);
    return WithFeature<GenApi::CFloatPtr>(name, source, [&](const auto& feature) {
        const double effective = GetEffectiveFloatValue(*feature, value);
        // Begins after the limits were read, so it spans only the write and the read-back, while
        // whole also spans the lookup and the adjustment.
        TimeCount write("SetValue", 0.0);
        feature->SetValue(effective, false);
        feature->GetValue(true, true);
        return std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::SetEnumString(const std::string& name, LyxXmlSource source, const std::string& value)
{
    return WithFeature<GenApi::CEnumerationPtr>(name, source, [&](const auto& feature) {
        feature->FromString(value.c_str(), false);
        // Reads back the integer value, which refreshes the node without converting it to a name.
        feature->GetIntValue(true, true);
        return std::int64_t { kSuccess };
    });
}

// Takes the integer value of the entry, not its position: if the second entry has the value 16,
// the caller must pass 16 and not 1.
std::int64_t PhysicCamera::SetEnumIndex(const std::string& name, LyxXmlSource source, std::int64_t value)
{
    return WithFeature<GenApi::CEnumerationPtr>(name, source, [&](const auto& feature) {
        feature->SetIntValue(value, false);
        feature->GetIntValue(true, true);
        return std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::SetStr(const std::string& name, LyxXmlSource source, const std::string& value)
{
    return WithFeature<GenApi::CStringPtr>(name, source, [&](const auto& feature) {
        feature->SetValue(value.c_str(), false);
        feature->GetValue(true, true);
        return std::int64_t { kSuccess };
    });
}

// Takes the text form that GetReg returns. It does no read-back, so success only means that the
// write raised no exception.
std::int64_t PhysicCamera::SetReg(const std::string& name, LyxXmlSource source, const std::string& value)
{
    return WithFeature<GenApi::CRegisterPtr>(name, source, [&](const auto& feature) {
        feature->FromString(value.c_str(), false);
        return std::int64_t { kSuccess };
    });
}

std::int64_t PhysicCamera::Execute(const std::string& name, LyxXmlSource source, int timeoutMs)
{
    return WithFeature<GenApi::CCommandPtr>(name, source, [&](const auto& command) {
        const auto start = m_clock.now();
        const auto timeout = std::chrono::milliseconds(timeoutMs);
        std::int64_t code = kSuccess;
        // The connection is held during this wait, so a concurrent Retire can block for up to the
        // timeout.
        while (!command->IsDone(true)) {
            // Checked only after IsDone said no, so a finished command never times out. A timeout
            // of 0 or less allows one check and no waiting.
            if (m_clock.now() - start >= timeout) {
                code = -1;
                break;
            }
            m_clock.sleep_for(std::chrono::microseconds(1));
        }
        // Runs whether or not the previous run finished in time.
        command->Execute(true);
        // A result of -1 therefore does not mean the command was skipped; repeating the call would
        // execute it again.
        return code;
    });
}

} // namespace LYXSDK
