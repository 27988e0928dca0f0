// CDevice feature values: node lookup with the Abs/Raw fallback and the twelve typed reads and writes.
#include "c_device.h"
#include "c_utils.h"
#include "sdk_codes.h"

#include <chrono>
#include <string>

namespace LYXSDK::capi {
namespace {

// Reaches camera features by name through a GenApi node map and turns failures, including
// exceptions thrown during the work, into result codes. The typed methods check their own
// pointers, then hand a lambda to Access, which finds the node through GetNode, tests its access
// mode, casts it to the wanted interface and runs the lambda. Getters reset their output before
// the lookup, so a failed one leaves zeros or an empty string instead of stale data. Value setters
// write first and then read the feature back if it is readable.
constexpr const char* kSpecialSuffixes[] = { "Abs", "Raw" };
constexpr auto kCommandWait = std::chrono::milliseconds(200);
constexpr auto kCommandPoll = std::chrono::milliseconds(1);

// Steps 2 and 3 of the integer write: clamp to the limits, then onto the increment grid.
std::int64_t AdjustToGrid(std::int64_t value, std::int64_t min, std::int64_t max, std::int64_t inc)
{
    if (value < min) {
        value = min;
    }
    if (value > max) {
        value = max;
    }
    // An increment of 0 would make the remainders below divide by zero, and a negative one defines
    // no grid, so the clamped value is returned as it is.
    if (inc <= 0) {
        return value;
    }
    // The remainder counts from a minimum above 0, otherwise from 0 (truncating: a negative value moves up
    // towards 0). Neither subtraction can overflow with value within [min, max].
    const std::int64_t r = min > 0 ? (value - min) % inc : value % inc;
    // With min 5 and inc 10, 27 gives r = 2 and becomes 25. With min -5 and inc 4, 6 gives r = 2
    // and becomes 4, but its offset 9 is not a multiple of 4, so the fallback returns 6 - 11 % 4 =
    // 3, which is 8 above the minimum.
    const std::int64_t adjusted = value - r;
    // Unsigned differences cannot overflow for any minimum.
    const auto offsetOf
        = [min](std::int64_t v) { return static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(min); };
    const auto step = static_cast<std::uint64_t>(inc);
    // The maximum needs its own test because truncation can move a negative value up: in the range
    // -8 to -5 with inc 4, -5 becomes -4. The fallback then returns -5 - 3 % 4 = -8.
    if (adjusted <= max && offsetOf(adjusted) % step == 0) {
        return adjusted;
    }
    // A minimum off that grid, or a step past the maximum, would give a value the feature refuses: the
    // feature's own grid, from its minimum, instead.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) - offsetOf(value) % step);
}

// The read-back after a write; a write-only feature has nothing to read back.
template <class View, class Read> void ReadBack(View& feature, Read read)
{
    if (GenApi::IsReadable(feature.GetAccessMode())) {
        // An exception here reaches the catch in Access, so a write can report kCameraException
        // although the value was already sent.
        read();
    }
}

} // namespace

// Checks the arguments, the open state, the XML and the node map in that order, so the code names
// the first thing that is missing. The caller holds UseNodeMaps, since this method does not take
// it. The node argument is assigned only once the map lookup is reached.
unsigned int CDevice::GetNode(unsigned int xmlType, const char* name, GenApi::INode*& node)
{
    if (xmlType > LyxCamDeviceXml_DataStream || name == nullptr) {
        return kInvalidParameter;
    }
    if (Camera() == nullptr || !IsOpen()) {
        return kNotOpen;
    }
    RODIDEZORI::IXml* xml = GetXML(xmlType);
    if (xml == nullptr) {
        return kXmlTypeError;
    }
    GenApi::INodeMap* map = xml->GetNodeMap();
    if (map == nullptr) {
        return kDeviceNodeMapNull;
    }
    node = map->GetNode(name);
    if (node == nullptr && IsSpecialNode(name)) {
        // The exact name has priority; for a special node the Abs variant is then preferred to the
        // Raw one. The loop leaves node null if neither exists, which the return below turns into
        // kNodeNameInvalid.
        for (const char* suffix : kSpecialSuffixes) {
            node = map->GetNode((std::string(name) + suffix).c_str());
            if (node != nullptr) {
                break;
            }
        }
    }
    return node != nullptr ? kSuccess : kNodeNameInvalid;
}

// Common frame of the typed methods. The read and write flags name the access the work needs, and
// they are tested before the cast, so an unreadable node of the wrong type reports
// kNodeNotReadable, not kNodeTypeMismatch. The guard from UseNodeMaps lives until the return,
// covering the lookup as well as the work.
template <class View, class Work>
unsigned int CDevice::Access(unsigned int xmlType, const char* name, bool read, bool write, Work work)
{
    const auto maps = UseNodeMaps();
    try {
        GenApi::INode* node = nullptr;
        const unsigned int found = GetNode(xmlType, name, node);
        if (found != kSuccess) {
            return found;
        }
        if (read && !GenApi::IsReadable(node)) {
            return kNodeNotReadable;
        }
        if (write && !GenApi::IsWritable(node)) {
            return kNodeNotWritable;
        }
        // The cast yields an invalid pointer if the node does not implement View, for example when
        // a float feature is opened as IInteger.
        GenApi::CPointer<View> view(node);
        if (!view.IsValid()) {
            return kNodeTypeMismatch;
        }
        return work(*view);
    } catch (...) {
        return kCameraException;
    }
}

unsigned int CDevice::GetIntValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_INT_* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    *value = {};
    return Access<GenApi::IInteger>(xmlType, name, true, false, [&](GenApi::IInteger& feature) {
        value->curValue = feature.GetValue(false, false);
        value->maxValue = feature.GetMax();
        value->minValue = feature.GetMin();
        value->incValue = feature.GetInc();
        return kSuccess;
    });
}

unsigned int CDevice::SetIntValue(unsigned int xmlType, const char* name, std::int64_t value)
{
    // Read access is required as well as write access because the limits and the increment come
    // from the feature itself. The value actually written can therefore differ from the requested
    // one, and the caller still gets kSuccess.
    return Access<GenApi::IInteger>(xmlType, name, true, true, [&](GenApi::IInteger& feature) {
        feature.SetValue(AdjustToGrid(value, feature.GetMin(), feature.GetMax(), feature.GetInc()), false);
        ReadBack(feature, [&] { feature.GetValue(true, true); });
        return kSuccess;
    });
}

unsigned int CDevice::GetFloatValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_FLOAT_* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    *value = {};
    return Access<GenApi::IFloat>(xmlType, name, true, false, [&](GenApi::IFloat& feature) {
        value->curValue = feature.GetValue(false, false);
        value->minValue = feature.GetMin();
        value->maxValue = feature.GetMax();
        // Only a fixed increment has one step size to report; otherwise incValue keeps the 0 set
        // above.
        if (feature.HasInc() && feature.GetIncMode() == GenApi::fixedIncrement) {
            value->incValue = feature.GetInc();
        }
        return kSuccess;
    });
}

unsigned int CDevice::SetFloatValue(unsigned int xmlType, const char* name, double value)
{
    return Access<GenApi::IFloat>(xmlType, name, true, true, [&](GenApi::IFloat& feature) {
        const double min = feature.GetMin();
        const double max = feature.GetMax();
        // Out-of-range requests are clamped, not refused: with limits 10 to 100, 250 is written as
        // 100. Unlike the integer write, no increment is applied here.
        if (min > value) {
            value = min;
        }
        if (value > max) {
            value = max;
        }
        feature.SetValue(value, false);
        ReadBack(feature, [&] { feature.GetValue(true, true); });
        return kSuccess;
    });
}

unsigned int CDevice::GetBoolValue(unsigned int xmlType, const char* name, bool* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    *value = false;
    return Access<GenApi::IBoolean>(xmlType, name, true, false, [&](GenApi::IBoolean& feature) {
        *value = feature.GetValue(false, false);
        return kSuccess;
    });
}

unsigned int CDevice::SetBoolValue(unsigned int xmlType, const char* name, bool value)
{
    return Access<GenApi::IBoolean>(xmlType, name, false, true, [&](GenApi::IBoolean& feature) {
        feature.SetValue(value, false);
        ReadBack(feature, [&] { feature.GetValue(true, true); });
        return kSuccess;
    });
}

unsigned int CDevice::GetStringValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_STRING_* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    value->text[0] = '\0';
    return Access<GenApi::IString>(xmlType, name, true, false, [&](GenApi::IString& feature) {
        const GenICam::gcstring text = feature.GetValue(false, false);
        CUtils::str_cpy(value->text, sizeof value->text, text.c_str());
        return kSuccess;
    });
}

unsigned int CDevice::SetStringValue(unsigned int xmlType, const char* name, const char* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    return Access<GenApi::IString>(xmlType, name, false, true, [&](GenApi::IString& feature) {
        feature.SetValue(value, false);
        ReadBack(feature, [&] { feature.GetValue(true, true); });
        return kSuccess;
    });
}

unsigned int CDevice::GetEnumValue(unsigned int xmlType, const char* name, _LYX_NODE_VAL_ENUM_* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    // Only the current value and the count are reset, so callers may read entries only below
    // entryCount.
    value->curValue = 0;
    value->entryCount = 0;
    return Access<GenApi::IEnumeration>(xmlType, name, true, false, [&](GenApi::IEnumeration& feature) {
        value->curValue = feature.GetIntValue(false, false);
        GenApi::NodeList_t entries;
        feature.GetEntries(entries);
        // The loop stops when the fixed array is full; further entries of the feature are dropped
        // without an error.
        for (std::size_t i = 0; i < entries.size() && value->entryCount < LYX_MAX_ENUM_ENTRY_COUNT; ++i) {
            GenApi::CEnumEntryPtr entry(entries[i]);
            // Skipped entries leave no gap, because the output position is entryCount and not i:
            // if the second of three is unavailable, the first and third land in slots 0 and 1.
            if (!entry.IsValid() || !GenApi::IsAvailable(entry)) {
                continue;
            }
            _LYX_NODE_ENUM_ENTRY_& out = value->entries[value->entryCount];
            out.entryValue = entry->GetValue();
            CUtils::str_cpy(out.entryName, sizeof out.entryName, entry->GetSymbolic().c_str());
            ++value->entryCount;
        }
        return kSuccess;
    });
}

unsigned int CDevice::SetEnumValue(unsigned int xmlType, const char* name, std::int64_t value)
{
    return Access<GenApi::IEnumeration>(xmlType, name, false, true, [&](GenApi::IEnumeration& feature) {
        feature.SetIntValue(value, false);
        ReadBack(feature, [&] { feature.GetIntValue(true, true); });
        return kSuccess;
    });
}

unsigned int CDevice::SetEnumValueByString(unsigned int xmlType, const char* name, const char* value)
{
    if (value == nullptr) {
        return kInvalidParameter;
    }
    return Access<GenApi::IEnumeration>(xmlType, name, false, true, [&](GenApi::IEnumeration& feature) {
        feature.FromString(value, false);
        ReadBack(feature, [&] { feature.GetIntValue(true, true); });
        return kSuccess;
    });
}

unsigned int CDevice::SetCommandValue(unsigned int xmlType, const char* name)
{
    return Access<GenApi::ICommand>(xmlType, name, false, true, [&](GenApi::ICommand& feature) {
        const auto start = m_services.clock.now();
        // Waits for an earlier execution to finish before starting a new one. The state is tested
        // before the time limit, so an idle command starts at once, and a command still busy after
        // more than 200 ms returns kOccupied without being executed.
        while (!feature.IsDone(true)) {
            if (m_services.clock.now() - start > kCommandWait) {
                return kOccupied;
            }
            m_services.clock.sleep_for(kCommandPoll);
        }
        // Success means the command was started; its completion is not awaited.
        feature.Execute(true);
        return kSuccess;
    });
}

} // namespace LYXSDK::capi
