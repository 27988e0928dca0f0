// Features read and written as text over a GenApi node map, with the access codes.
#include "utilities.h"
#include "value_text.h"

#include <GenApi/GenApi.h>
#include <exception>

namespace viewerlogic {

namespace {

using GenApi::INode;
using GenApi::INodeMap;

// These are the return values of GetNodeValue, SetNodeValue and GetIntNodeInfo: 0 for success, a
// distinct negative number for each kind of failure. Callers see the bare numbers, so changing one
// changes the interface.
constexpr int kOk = 0;
constexpr int kNoNodeMap = -1;
constexpr int kNoNode = -4;
constexpr int kAccess = -5;
constexpr int kUnsupported = -6;
constexpr int kGenICam = -7;
constexpr int kOther = -8;
constexpr int kUnavailable = -9;

// A value text that the node's type cannot take; reported like a GenICam refusal.
struct BadValueText {
    // Guarded copies this into the caller's error text.
    std::string description;
};

// A write-only, unavailable or unimplemented node is turned down here, so the caller gets kAccess
// instead of an exception from the read.
bool Readable(INode* node)
{
    const GenApi::EAccessMode mode = node->GetAccessMode();
    return mode == GenApi::RO || mode == GenApi::RW;
}

bool Writable(INode* node)
{
    const GenApi::EAccessMode mode = node->GetAccessMode();
    return mode == GenApi::WO || mode == GenApi::RW;
}

// Runs an access and turns whatever it throws into a code and an error text, so that nothing
// thrown by the node map, its lookup included, reaches the GUI.
template <class Access> int Guarded(std::string& error, Access&& access)
{
    // The two typed handlers pass a description on and share one code. Anything else gives kOther
    // and leaves the error text as the caller had it, since nothing is known about what was
    // thrown.
    try {
        return access();
    } catch (const GenICam::GenericException& e) {
        error = e.GetDescription();
        return kGenICam;
    } catch (const BadValueText& e) {
        error = e.description;
        return kGenICam;
    } catch (...) {
        return kOther;
    }
}

// Sets the text and hands the code back, so a check can fail in a single return statement.
int Fail(std::string& error, const char* text, int code)
{
    error = text;
    return code;
}

// The node of that name; null with the code and error text when there is no map or no node.
INode* FindNode(INodeMap* nodeMap, const std::string& name, std::string& error, int& code)
{
    // On success the code is left alone, so callers start it at kOk and look at it only when the
    // returned node is null.
    if (nodeMap == nullptr) {
        code = Fail(error, "Nodemap is NULL", kNoNodeMap);
        return nullptr;
    }
    INode* node = nodeMap->GetNode(name.c_str());
    if (node == nullptr) {
        code = Fail(error, "Node does not exist", kNoNode);
    }
    return node;
}

// The node named by "pIsAvailable" must read non-zero when it is an integer.
int CheckAvailable(INodeMap* nodeMap, INode* node, std::string& error)
{
    GenICam::gcstring decider;
    GenICam::gcstring attribute;
    // A node without this property, or with an empty one, has nothing that could make it
    // unavailable.
    if (!node->GetProperty("pIsAvailable", decider, attribute) || decider.empty()) {
        return kOk;
    }
    INode* available = nodeMap->GetNode(decider);
    if (available == nullptr) {
        return Fail(error, "Get pIsAvailable failed!", kUnavailable);
    }
    // A deciding node of another type is not evaluated, and the feature counts as available.
    if (available->GetPrincipalInterfaceType() != GenApi::intfIInteger) {
        return kOk;
    }
    // This inner try gives a failed read of the deciding node the code kUnavailable; left to
    // Guarded, the same exception would come out as kGenICam.
    try {
        GenApi::CIntegerPtr value(available);
        // The arguments ask for a verified read that ignores the cache, so the answer reflects the
        // present state and not an earlier one.
        if (!value.IsValid() || value->GetValue(true, true) == 0) {
            return Fail(error, "Get pIsAvailable failed!", kUnavailable);
        }
    } catch (const GenICam::GenericException& e) {
        error = e.GetDescription();
        return kUnavailable;
    }
    return kOk;
}

// The principal interface type picks the pointer class, so each cast matches its node. The empty
// default is not reached from GetNodeValue, which asks ReadSupported first.
std::string ReadText(INode* node)
{
    switch (node->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger:
        return std::to_string(GenApi::CIntegerPtr(node)->GetValue(true, true));
    case GenApi::intfIBoolean:
        return GenApi::CBooleanPtr(node)->GetValue(true, true) ? "True" : "False";
    case GenApi::intfIFloat:
        return Utilities::ToStringWithPrecision(GenApi::CFloatPtr(node)->GetValue(true, true), 6);
    case GenApi::intfIString:
        // Unlike the other types, strings are read without verification and may come from the
        // cache.
        return GenApi::CStringPtr(node)->GetValue(false, false).c_str();
    case GenApi::intfIEnumeration:
        return GenApi::CEnumerationPtr(node)->ToString(true, true).c_str();
    default:
        return {};
    }
}

// Must name the same types as the cases of ReadText: a type listed only here would read as empty
// text with kOk, and one handled only there would be refused.
bool ReadSupported(GenApi::EInterfaceType type)
{
    return type == GenApi::intfIInteger || type == GenApi::intfIBoolean || type == GenApi::intfIFloat
        || type == GenApi::intfIString || type == GenApi::intfIEnumeration;
}

// Numbers and booleans are parsed before the node is touched, so a text such as "abc" for an
// integer throws BadValueText and leaves the node unchanged. Guarded then reports it as kGenICam.
void WriteText(INode* node, const std::string& text)
{
    switch (node->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger: {
        std::int64_t value = 0;
        if (!ParseInteger(text, value)) {
            throw BadValueText { "Value \"" + text + "\" is not a decimal integer in range" };
        }
        // The true asks GenApi to verify access and range, so a value outside the node's limits
        // throws instead of being written.
        GenApi::CIntegerPtr(node)->SetValue(value, true);
        break;
    }
    case GenApi::intfIBoolean: {
        bool value = false;
        if (!ParseBoolean(text, value)) {
            throw BadValueText { "Value \"" + text + "\" is not True, False or an integer" };
        }
        GenApi::CBooleanPtr(node)->SetValue(value, true);
        break;
    }
    case GenApi::intfIFloat: {
        double value = 0;
        if (!ParseFloat(text, value)) {
            throw BadValueText { "Value \"" + text + "\" is not a decimal number" };
        }
        GenApi::CFloatPtr(node)->SetValue(value, true);
        break;
    }
    case GenApi::intfIString:
        GenApi::CStringPtr(node)->SetValue(text.c_str(), true);
        break;
    case GenApi::intfIEnumeration:
        // The text has to be the symbolic name of an entry, the form ReadText returns, not its
        // number.
        GenApi::CEnumerationPtr(node)->FromString(text.c_str(), true);
        break;
    case GenApi::intfICommand:
        // For a command the text is ignored: any value, even an empty one, executes it.
        GenApi::CCommandPtr(node)->Execute(true);
        break;
    default:
        break;
    }
}

bool WriteSupported(GenApi::EInterfaceType type)
{
    // A command can be executed but has no value, so it is accepted for writing only.
    return ReadSupported(type) || type == GenApi::intfICommand;
}

} // namespace

std::string Utilities::ToStringWithPrecision(double value, int decimals)
{
    return FormatFixed(value, decimals);
}

// Type and access are checked only after availability, so an unavailable node is reported as
// kUnavailable whatever its access mode. The value is assigned last; on any failure the caller's
// string keeps its content.
int Utilities::GetNodeValue(GenApi_3_4::INodeMap* nodeMap, std::string name, std::string& value, std::string& error)
{
    return Guarded(error, [&] {
        int code = kOk;
        INode* node = FindNode(nodeMap, name, error, code);
        if (node == nullptr) {
            return code;
        }
        if (const int available = CheckAvailable(nodeMap, node, error); available != kOk) {
            return available;
        }
        if (!ReadSupported(node->GetPrincipalInterfaceType())) {
            return Fail(error, "Unsupported type", kUnsupported);
        }
        if (!Readable(node)) {
            return Fail(error, "Node unreadable", kAccess);
        }
        value = ReadText(node);
        return kOk;
    });
}

// The type is checked before the access mode, so a category node, for instance, gives kUnsupported
// and not kAccess.
int Utilities::SetNodeValue(GenApi_3_4::INodeMap* nodeMap, std::string name, std::string value, std::string& error)
{
    return Guarded(error, [&] {
        int code = kOk;
        INode* node = FindNode(nodeMap, name, error, code);
        if (node == nullptr) {
            return code;
        }
        if (!WriteSupported(node->GetPrincipalInterfaceType())) {
            return Fail(error, "Unsupported type", kUnsupported);
        }
        if (!Writable(node)) {
            return Fail(error, "Node unwritable", kAccess);
        }
        WriteText(node, value);
        return kOk;
    });
}

int Utilities::GetIntNodeInfo(GenApi_3_4::INodeMap* nodeMap, std::string name, std::string& value, std::string& min,
    std::string& max, std::string& inc, std::string& error)
{
    return Guarded(error, [&] {
        int code = kOk;
        INode* node = FindNode(nodeMap, name, error, code);
        if (node == nullptr) {
            return code;
        }
        // Minimum, maximum and increment are read through the integer interface, so floats are
        // refused here although GetNodeValue reads them.
        if (node->GetPrincipalInterfaceType() != GenApi::intfIInteger) {
            return Fail(error, "Unsupported type", kUnsupported);
        }
        if (!Readable(node)) {
            return Fail(error, "Node unreadable", kAccess);
        }
        GenApi::CIntegerPtr integer(node);
        // All four numbers are read into locals first: if one read throws, the caller's strings
        // are untouched and do not mix new values with old ones.
        const std::string current = std::to_string(integer->GetValue(true, true));
        const std::string lowest = std::to_string(integer->GetMin());
        const std::string highest = std::to_string(integer->GetMax());
        const std::string step = std::to_string(integer->GetInc());
        value = current;
        min = lowest;
        max = highest;
        inc = step;
        return kOk;
    });
}

} // namespace viewerlogic
