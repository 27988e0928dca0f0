// Common node behaviour: description look-ups, links, access modes, invalidation and properties.
#include "node.h"

#include "node_context.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace GenApi_3_4::detail {

// Gives every node its links, access mode and properties, plus default value methods that throw or
// convert. The constructor reads only the node's own description; resolve then turns names into
// pointers and records each link on both ends, so that reads can go down to the children and
// dependency searches up to the dependents. The access mode is computed from those links on
// request, with a guard against cycles. Public calls that touch changeable state take the lock
// first, and changes are reported through the map.
const char* accessModeName(EAccessMode mode)
{
    // Indexed directly by the enum value, so the order must follow EAccessMode.
    static const char* const names[] = { "NI", "NA", "WO", "RO", "RW", "Undefined", "CycleDetect" };
    return mode >= NI && mode <= _CycleDetectAccesMode ? names[mode] : "?";
}

// Accepts an optional sign, decimal or 0x digits, and trailing blanks. A leading zero does not
// mean octal: "010" is 10. The output is written only on success.
bool parseInteger(const std::string& text, int64_t& out)
{
    if (text.empty())
        return false;
    const char* s = text.c_str();
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (!*s)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, base);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // The sign was consumed above, and strtoull would take a second one by itself, so "--5" has to
    // be refused here. Values up to 2^64 - 1 pass and wrap: 0xFFFFFFFFFFFFFFFF becomes -1, which
    // lets the hex text of a negative number be read back.
    if (errno == ERANGE || !end || *end || *s == '-' || *s == '+')
        return false;
    // Negated while unsigned, so that -9223372036854775808 works without signed overflow.
    out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

bool parseNumber(const std::string& text, double& out)
{
    int64_t i = 0;
    // Hex goes through parseInteger first to keep its wrapping: 0xFFFFFFFFFFFFFFFF gives -1.0, not
    // about 1.8e19.
    if (text.size() > 2 && text.find("0x") != std::string::npos && parseInteger(text, i)) {
        out = static_cast<double>(i);
        return true;
    }
    if (text.empty())
        return false;
    char* end = nullptr;
    // Written even when the text is then refused, so callers must not use the output after false.
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

Node::Node(NodeContext& map, NodeDesc desc, EInterfaceType type)
    : map_(map)
    , valueStamp_(&map.stampSlot())
    , type_(type)
    , desc_(std::move(desc))
{
    static const std::pair<const char*, EVisibility> visibilities[]
        = { { "Beginner", Beginner }, { "Expert", Expert }, { "Guru", Guru }, { "Invisible", Invisible } };
    if (const auto* v = prop("Visibility")) {
        // An element with an unknown text leaves the visibility undefined; only a missing element
        // keeps the default.
        visibility_ = _UndefinedVisibility;
        for (const auto& [n, e] : visibilities)
            if (v->text == n)
                visibility_ = e;
    }
    static const std::pair<const char*, EAccessMode> modes[] = { { "RO", RO }, { "WO", WO }, { "RW", RW } };
    if (const auto* m = prop("ImposedAccessMode")) {
        for (const auto& [n, e] : modes)
            if (m->text == n)
                imposed_ = e;
    }
    pollingTime_ = integer("PollingTime", -1);
}

Node::~Node() = default;

std::string Node::text(const char* key, const std::string& fallback) const
{
    const auto* p = prop(key);
    return p ? p->text : fallback;
}

// The fallback stands in for a missing element only; one that is present but malformed throws.
// number() follows the same rule.
int64_t Node::integer(const char* key, int64_t fallback) const
{
    const auto* p = prop(key);
    if (!p)
        return fallback;
    int64_t v = 0;
    if (!parseInteger(p->text, v))
        throw PROPERTY_EXCEPTION(
            "Node '%s': element %s holds '%s', not an integer", name().c_str(), key, p->text.c_str());
    return v;
}

double Node::number(const char* key, double fallback) const
{
    const auto* p = prop(key);
    if (!p)
        return fallback;
    double v = 0;
    if (!parseNumber(p->text, v))
        throw PROPERTY_EXCEPTION(
            "Node '%s': element %s holds '%s', not a number", name().c_str(), key, p->text.c_str());
    return v;
}

// Never returns null: a dangling name throws, so callers use the result unchecked.
Node* Node::lookup(const std::string& nodeName, const char* key) const
{
    Node* n = map_.find(nodeName);
    if (!n)
        throw PROPERTY_EXCEPTION(
            "Node '%s' refers through %s to the missing node '%s'", name().c_str(), key, nodeName.c_str());
    return n;
}

// For links whose value this node reads: besides finding the target, it registers this node as a
// dependent. Links that are not read, such as pAlias or pSelected, use lookup alone. Null means
// the element is absent.
Node* Node::refNode(const char* key)
{
    const auto* p = prop(key);
    if (!p)
        return nullptr;
    Node* n = lookup(p->text, key);
    dependOn(n);
    return n;
}

std::vector<Node*> Node::refNodes(const char* key)
{
    std::vector<Node*> out;
    for (const auto* p : desc_.findAll(key)) {
        Node* n = lookup(p->text, key);
        dependOn(n);
        out.push_back(n);
    }
    return out;
}

// Neither list gets duplicates, so a node linked through both pMin and pMax counts once as child
// and once as parent.
void Node::addChild(Node* child, std::vector<Node*>& list)
{
    if (std::find(list.begin(), list.end(), child) == list.end())
        list.push_back(child);
    if (std::find(child->parents_.begin(), child->parents_.end(), this) == child->parents_.end())
        child->parents_.push_back(this);
}

// Records the link both ways: down in readingChildren_, which the search for terminal nodes
// follows, and up in dependents_, which the search for depending nodes follows.
void Node::dependOn(Node* target)
{
    addChild(target, readingChildren_);
    if (std::find(target->dependents_.begin(), target->dependents_.end(), this) == target->dependents_.end())
        target->dependents_.push_back(this);
}

void Node::resolve()
{
    isImplemented_ = refNode("pIsImplemented");
    isAvailable_ = refNode("pIsAvailable");
    isLocked_ = refNode("pIsLocked");
    if (const auto* p = prop("pAlias"))
        alias_ = lookup(p->text, "pAlias");
    if (const auto* p = prop("pCastAlias"))
        castAlias_ = lookup(p->text, "pCastAlias");
    for (const auto* p : desc_.findAll("pInvalidator")) {
        Node* inv = lookup(p->text, "pInvalidator");
        invalidators_.push_back(inv);
        // An invalidator gets this node as a dependent but does not become a reading child,
        // because its value is not read.
        if (std::find(inv->dependents_.begin(), inv->dependents_.end(), this) == inv->dependents_.end())
            inv->dependents_.push_back(this);
    }
    for (const auto* p : desc_.findAll("pSelected")) {
        Node* sel = lookup(p->text, "pSelected");
        selected_.push_back(sel);
        sel->selecting_.push_back(this);
    }
    // Must follow the three flag links, which it tests. Where it is true, no other node's flag can
    // alter the access mode, which lets IntRegNode::keptValue skip the full evaluation.
    plainAccess_ = !isImplemented_ && !isAvailable_ && !isLocked_ && shallowBaseAccess();
}

void Node::cycle() const
{
    throw LOGICAL_ERROR_EXCEPTION("Node '%s' depends on itself through a cycle of references", name().c_str());
}

// Has to throw on every path, since getInt, intMin and getText end with this call and return
// nothing.
void Node::noValue(const char* what) const
{
    throw LOGICAL_ERROR_EXCEPTION("Node '%s' of type %s has no %s", name().c_str(), desc_.type.c_str(), what);
}

int64_t Node::getInt(bool, bool)
{
    noValue("integer value");
}
void Node::setInt(int64_t, bool)
{
    noValue("integer value");
}
// Goes through the integer value, so magnitudes above 2^53 may be rounded.
double Node::getFloat(bool verify, bool ignoreCache)
{
    return static_cast<double>(getInt(verify, ignoreCache));
}
void Node::setFloat(double value, bool verify)
{
    // Checked first because llround has no defined result for NaN or infinity. Halves round away
    // from zero: 2.5 is set as 3 and -2.5 as -3.
    if (!std::isfinite(value))
        throw INVALID_ARGUMENT_EXCEPTION("Node '%s': value is not finite", name().c_str());
    setInt(std::llround(value), verify);
}
int64_t Node::intMin()
{
    noValue("minimum");
}
int64_t Node::intMax()
{
    noValue("maximum");
}
int64_t Node::intInc()
{
    return 1;
}
double Node::floatMin()
{
    return static_cast<double>(intMin());
}
double Node::floatMax()
{
    return static_cast<double>(intMax());
}
bool Node::floatHasInc()
{
    return true;
}
double Node::floatInc()
{
    return static_cast<double>(intInc());
}
std::string Node::getText(bool, bool)
{
    noValue("text value");
}
void Node::setText(const std::string&, bool)
{
    noValue("text value");
}

// The fallback applies only where there is no node. A flag that cannot be read counts as false:
// the node then shows as not implemented or not available, or, for pIsLocked, as not locked.
bool Node::flag(Node* node, bool fallback) const
{
    if (!node)
        return fallback;
    try {
        return node->getInt(false, false) != 0;
    } catch (const GenICam_3_4::GenericException&) {
        return false;
    }
}

EAccessMode Node::GetAccessMode() const
{
    auto lk = lock();
    return accessMode();
}

EAccessMode Node::guardedAccess() const
{
    // A node reached again during its own evaluation reports the cycle as a mode instead of
    // recursing or throwing. The busy test comes first, so tryEnter is not called in that case and
    // needs no matching leave.
    if (accessBusy_ || !map_.tryEnter())
        return _CycleDetectAccesMode;
    accessBusy_ = true;
    // Undoes both steps on each return and on an exception. It is set up only after tryEnter
    // succeeded, which keeps enter and leave paired.
    struct Reset {
        const Node& n;
        ~Reset()
        {
            n.accessBusy_ = false;
            n.map_.leave();
        }
    } reset { *this };
    // The order settles which answer wins: not implemented hides not available, and either one
    // spares the evaluation of the base access and the lock flag.
    if (isImplemented_ && !flag(isImplemented_, true))
        return NI;
    if (isAvailable_ && !flag(isAvailable_, true))
        return NA;
    EAccessMode mode = imposeAccess(baseAccess(), imposed_);
    if (isLocked_ && flag(isLocked_, false))
        mode = imposeAccess(mode, RO);
    return mode;
}

void Node::notReadable(EAccessMode m) const
{
    throw ACCESS_EXCEPTION("Node is not readable : node '%s' has access mode %s", name().c_str(), accessModeName(m));
}

void Node::notWritable(EAccessMode m) const
{
    throw ACCESS_EXCEPTION("Node is not writable : node '%s' has access mode %s", name().c_str(), accessModeName(m));
}

void Node::poll(int64_t elapsed)
{
    if (pollingTime_ <= 0)
        return;
    pollElapsed_ += elapsed;
    if (pollElapsed_ >= pollingTime_) {
        // Restarts from zero and drops the excess: with a polling time of 1000 and steps of 400,
        // the third call fires at 1200 and the next count begins at 0, not 200.
        pollElapsed_ = 0;
        map_.changed(this, true);
    }
}

gcstring Node::GetName(bool FullQualified) const
{
    if (!FullQualified)
        return desc_.name;
    // A name space other than Standard, even an empty one, gives the prefix Cust::.
    return (GetNameSpace() == Standard ? "Std::" : "Cust::") + desc_.name;
}

ENameSpace Node::GetNameSpace() const
{
    return desc_.nameSpace == "Standard" ? Standard : Custom;
}
EVisibility Node::GetVisibility() const
{
    auto lk = lock(); // ImposeVisibility changes it
    return visibility_;
}
void Node::InvalidateNode()
{
    auto lk = lock();
    map_.changed(this, true);
}
bool Node::IsCachable() const
{
    return GetCachingMode() != NoCache;
}
ECachingMode Node::GetCachingMode() const
{
    const std::string c = text("Cachable", "WriteThrough");
    // A missing element and an unknown text both mean WriteThrough.
    return c == "NoCache" ? NoCache : (c == "WriteAround" ? WriteAround : WriteThrough);
}
gcstring Node::GetToolTip() const
{
    return text("ToolTip");
}
gcstring Node::GetDescription() const
{
    return text("Description");
}
gcstring Node::GetDisplayName() const
{
    return text("DisplayName", desc_.name);
}
gcstring Node::GetDeviceName() const
{
    return map_.deviceName();
}
gcstring Node::GetDocuURL() const
{
    return text("DocuURL");
}
bool Node::IsDeprecated() const
{
    return text("IsDeprecated") == "Yes";
}
gcstring Node::GetEventID() const
{
    return text("EventID");
}
bool Node::IsStreamable() const
{
    return text("Streamable") == "Yes";
}

namespace {

void appendUnique(NodeList_t& out, Node* n)
{
    // Converted first so that the search compares pointers of the list's own type.
    INode* i = n;
    if (std::find(out.begin(), out.end(), i) == out.end())
        out.push_back(i);
}

// Walks dependents and selected nodes with an explicit stack. The output list doubles as the
// visited set, which ends the walk on cycles, so it must be empty at the start; entries already in
// it would not be expanded. The start node is left out even if a cycle leads back to it.
void dependingClosure(const Node* start, NodeList_t& out)
{
    std::vector<const Node*> stack { start };
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        auto visit = [&](Node* d) {
            INode* i = d;
            if (d == start || std::find(out.begin(), out.end(), i) != out.end())
                return;
            out.push_back(i);
            stack.push_back(d);
        };
        for (Node* d : n->dependents())
            visit(d);
        for (Node* s : n->selected())
            visit(s);
    }
}

void terminals(const Node* n, NodeList_t& out, int depth)
{
    // Bounds the recursion where reading links form a cycle.
    if (depth > 256)
        return;
    if (n->readingChildren().empty()) {
        appendUnique(out, const_cast<Node*>(n));
        return;
    }
    for (Node* c : n->readingChildren())
        terminals(c, out, depth + 1);
}

} // namespace

void Node::GetChildren(NodeList_t& Children, ELinkType LinkType) const
{
    auto lk = lock();
    Children.clear();
    switch (LinkType) {
    case ctParentNodes:
        // GetParents takes the lock again, so the lock must be recursive.
        GetParents(Children);
        break;
    case ctReadingChildren:
        for (Node* n : readingChildren_)
            appendUnique(Children, n);
        break;
    case ctWritingChildren:
        for (Node* n : writingChildren_)
            appendUnique(Children, n);
        break;
    case ctInvalidatingChildren:
        for (Node* n : invalidators_)
            appendUnique(Children, n);
        break;
    case ctDependingNodes:
        dependingClosure(this, Children);
        break;
    case ctTerminalNodes:
        // A node that reads no other gets an empty list; without this test terminals would return
        // the node itself.
        if (!readingChildren_.empty())
            terminals(this, Children, 0);
        break;
    case ctValueChangingChildren:
        for (Node* n : writingChildren_)
            appendUnique(Children, n);
        break;
    }
}

void Node::GetParents(NodeList_t& Parents) const
{
    auto lk = lock();
    Parents.assign(parents_.begin(), parents_.end());
}

namespace {
void asValues(const std::vector<Node*>& nodes, FeatureList_t& out)
{
    out.clear();
    // Nodes without a value interface are left out, so the result can be shorter than the link
    // list.
    for (Node* n : nodes)
        if (auto* v = dynamic_cast<IValue*>(n))
            out.push_back(v);
}
} // namespace

void Node::GetSelectedFeatures(FeatureList_t& Features) const
{
    auto lk = lock();
    asValues(selected_, Features);
}

void Node::GetSelectingFeatures(FeatureList_t& Features) const
{
    auto lk = lock();
    asValues(selecting_, Features);
}

void Node::GetPropertyNames(gcstring_vector& PropertyNames) const
{
    auto lk = lock();
    // These five are listed even where the description lacks them, and GetProperty answers for the
    // missing ones with defaults or an empty text.
    PropertyNames = { "Name", "NodeType", "NameSpace", "Visibility", "Streamable" };
    for (const auto& p : desc_.properties)
        if (std::find(PropertyNames.begin(), PropertyNames.end(), p.name) == PropertyNames.end())
            PropertyNames.push_back(p.name);
}

bool Node::GetProperty(const gcstring& PropertyName, gcstring& ValueStr, gcstring& AttributeStr)
{
    auto lk = lock();
    ValueStr.clear();
    AttributeStr.clear();
    if (PropertyName == "Name") {
        ValueStr = desc_.name;
        return true;
    }
    if (PropertyName == "NodeType") {
        ValueStr = desc_.type;
        return true;
    }
    if (PropertyName == "NameSpace") {
        ValueStr = GetNameSpace() == Standard ? "Standard" : "Custom";
        return true;
    }
    // The default stands for the description's missing element; a visibility imposed later does
    // not show here.
    if (PropertyName == "Visibility" && !prop("Visibility")) {
        ValueStr = "Beginner";
        return true;
    }
    if (PropertyName == "Streamable" && !prop("Streamable")) {
        ValueStr = "No";
        return true;
    }
    bool found = false;
    for (const auto& p : desc_.properties) {
        if (p.name != PropertyName)
            continue;
        // Repeated elements are joined by tabs, so two entries "A" and "B" give "A", a tab, "B".
        // Testing found rather than the text keeps the tab after an empty first entry.
        if (found)
            ValueStr += "\t";
        ValueStr += p.text;
        for (const auto& [k, v] : p.attributes) {
            if (!AttributeStr.empty())
                AttributeStr += "\t";
            AttributeStr += k + "=" + v;
        }
        found = true;
    }
    return found;
}

void Node::ImposeAccessMode(EAccessMode ImposedAccessMode)
{
    auto lk = lock();
    imposed_ = ImposedAccessMode;
    // The new mode feeds into guardedAccess, so the change is reported as one of the node itself.
    map_.changed(this, true);
}

void Node::ImposeVisibility(EVisibility ImposedVisibility)
{
    auto lk = lock();
    // Can only make the node less visible: after Expert, imposing Beginner leaves Expert. This
    // relies on the enum rising from Beginner to Invisible.
    visibility_ = std::max(visibility_, ImposedVisibility);
}

INodeMap* Node::GetNodeMap() const
{
    return &map_.nodeMap();
}

} // namespace GenApi_3_4::detail
