// Node: the common part of every node of a node map (names, links, access, invalidation).
#pragma once

#include "GenApi/GenApi.h"
#include "description.h"
#include "node_context.h"

#include <mutex>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

class NodeContext;

const char* accessModeName(EAccessMode mode);

constexpr EAccessMode combineAccessByRules(EAccessMode a, EAccessMode b)
{
    if (a == NI || b == NI)
        return NI;
    if (a == NA || b == NA)
        return NA;
    if (a == _CycleDetectAccesMode || b == _CycleDetectAccesMode)
        return _CycleDetectAccesMode;
    if (a == _UndefinedAccesMode)
        return b;
    if (b == _UndefinedAccesMode)
        return a;
    if (a == RW)
        return b;
    if (b == RW)
        return a;
    return a == b ? a : NA;
}

constexpr EAccessMode imposeAccessByRules(EAccessMode mode, EAccessMode imposed)
{
    switch (imposed) {
    case RO:
        return mode == RW ? RO : (mode == WO ? NA : mode);
    case WO:
        return mode == RW ? WO : (mode == RO ? NA : mode);
    case NA:
        return mode == NI ? NI : NA;
    case NI:
        return NI;
    default:
        return mode;
    }
}

// Every access check combines and imposes modes: looked up in tables made from the rules above.
struct AccessTables {
    static constexpr int kModes = _CycleDetectAccesMode + 1;
    EAccessMode combine[kModes][kModes] {};
    EAccessMode impose[kModes][kModes] {};
    constexpr AccessTables()
    {
        for (int a = 0; a < kModes; ++a)
            for (int b = 0; b < kModes; ++b) {
                combine[a][b] = combineAccessByRules(EAccessMode(a), EAccessMode(b));
                impose[a][b] = imposeAccessByRules(EAccessMode(a), EAccessMode(b));
            }
    }
};
inline constexpr AccessTables kAccessTables;

// The access of a register node over a port: the register's own mode combined with the port's, which is
// the connected port's mode with the port node's imposed mode, and then the mode imposed on the register
// node; by [register][imposed on the port][imposed on the register][connected port]. Eight of each, so
// that one test of the four ORed together finds them all in range; the modes beyond are what the rules give.
struct RegisterAccessTable {
    static constexpr int kSide = 8;
    uint8_t mode[kSide][kSide][kSide][kSide] {};
    constexpr RegisterAccessTable()
    {
        for (int r = 0; r < kSide; ++r)
            for (int pi = 0; pi < kSide; ++pi)
                for (int ri = 0; ri < kSide; ++ri)
                    for (int c = 0; c < kSide; ++c)
                        mode[r][pi][ri][c] = static_cast<uint8_t>(imposeAccessByRules(
                            combineAccessByRules(EAccessMode(r), imposeAccessByRules(EAccessMode(c), EAccessMode(pi))),
                            EAccessMode(ri)));
    }
};
inline constexpr RegisterAccessTable kRegisterAccess;

inline bool isAccessMode(EAccessMode m)
{
    return static_cast<unsigned>(m) < static_cast<unsigned>(AccessTables::kModes);
}
inline EAccessMode combineAccess(EAccessMode a, EAccessMode b)
{
    return isAccessMode(a) && isAccessMode(b) ? kAccessTables.combine[a][b] : combineAccessByRules(a, b);
}
inline EAccessMode imposeAccess(EAccessMode mode, EAccessMode imposed)
{
    return isAccessMode(mode) && isAccessMode(imposed) ? kAccessTables.impose[mode][imposed]
                                                       : imposeAccessByRules(mode, imposed);
}

// Parses an integer literal of a description: decimal or 0x hexadecimal, with an optional sign.
bool parseInteger(const std::string& text, int64_t& out);
bool parseNumber(const std::string& text, double& out);

class Node : public virtual INode {
public:
    Node(NodeContext& map, NodeDesc desc, EInterfaceType type);
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Links the node to the nodes it names; runs once all nodes exist.
    virtual void resolve();

    // The value protocol between nodes; the public interfaces are built on it.
    virtual bool hasNumericValue() const { return false; }
    virtual bool isFloatValued() const { return false; }
    virtual int64_t getInt(bool verify, bool ignoreCache);
    virtual void setInt(int64_t value, bool verify);
    virtual double getFloat(bool verify, bool ignoreCache);
    virtual void setFloat(double value, bool verify);
    virtual int64_t intMin();
    virtual int64_t intMax();
    virtual int64_t intInc();
    virtual double floatMin();
    virtual double floatMax();
    virtual bool floatHasInc();
    virtual double floatInc();
    virtual std::string getText(bool verify, bool ignoreCache);
    virtual void setText(const std::string& text, bool verify);
    // Drops what the node holds in its cache; registers override it.
    virtual void dropCache() { }
    virtual bool ownCacheValid() const { return true; }
    // The access the node has by its type and links, before availability, locks and imposed modes.
    virtual EAccessMode baseAccess() const { return RO; }

    const std::string& name() const { return desc_.name; }
    const NodeDesc& desc() const { return desc_; }
    NodeContext& context() const { return map_; }
    std::unique_lock<FairRecursiveMutex> lock() const { return std::unique_lock(map_.mutex()); }
    void checkReadable() const
    {
        const EAccessMode m = accessMode();
        if (!GenApi_3_4::IsReadable(m))
            notReadable(m);
    }
    void checkWritable() const
    {
        const EAccessMode m = accessMode();
        if (!GenApi_3_4::IsWritable(m))
            notWritable(m);
    }
    // Tells the map that this node's value changed, so everything depending on it is invalidated.
    void changed()
    {
        // Once the walk has listed what a change reaches, a change only drops those caches.
        if (!reachKnown_) [[unlikely]]
            return map_.changed(this, false);
        for (Node* d : reach_)
            d->dropCache();
    }
    // A number that stays the same while the value the node keeps stays the same; zero where the node
    // keeps none. Formulas keep their variables' values by it.
    uint64_t valueStamp() const { return *valueStamp_; }
    const uint64_t* valueStampAt() const { return valueStamp_; }
    void stampValue() { *valueStamp_ = map_.newStamp(); }
    void unstampValue()
    {
        *valueStamp_ = 0;
        map_.newStamp(); // not kept: only the count moves
    }
    void markFeature() { isFeature_ = true; }
    void poll(int64_t elapsed);
    const std::vector<Node*>& selected() const { return selected_; }
    const std::vector<Node*>& dependents() const { return dependents_; }
    const std::vector<Node*>& readingChildren() const { return readingChildren_; }

    // Description look-ups, checked at load.
    const Property* prop(const char* key) const { return desc_.find(key); }
    std::string text(const char* key, const std::string& fallback = {}) const;
    int64_t integer(const char* key, int64_t fallback) const;
    double number(const char* key, double fallback) const;
    Node* lookup(const std::string& nodeName, const char* key) const;
    Node* refNode(const char* key); // resolves a single pointer element, null when absent
    std::vector<Node*> refNodes(const char* key); // resolves every element of that name
    // Records that this node reads target: target's changes invalidate this node.
    void dependOn(Node* target);
    void addChild(Node* child, std::vector<Node*>& list);

    // INode / IBase
    EAccessMode GetAccessMode() const override;
    // The access mode for callers that already hold the map's lock.
    EAccessMode accessMode() const { return plainAccess_ ? imposeAccess(baseAccess(), imposed_) : guardedAccess(); }
    // As accessMode, for a node type that knows its own baseAccess (base() gives it) and calls it directly.
    template <class Base> EAccessMode accessModeOver(Base base) const
    {
        return plainAccess_ ? imposeAccess(base(), imposed_) : guardedAccess();
    }
    gcstring GetName(bool FullQualified = false) const override;
    ENameSpace GetNameSpace() const override;
    EVisibility GetVisibility() const override;
    void InvalidateNode() override;
    bool IsCachable() const override;
    ECachingMode GetCachingMode() const override;
    int64_t GetPollingTime() const override { return pollingTime_; }
    gcstring GetToolTip() const override;
    gcstring GetDescription() const override;
    gcstring GetDisplayName() const override;
    gcstring GetDeviceName() const override;
    gcstring GetDocuURL() const override;
    bool IsDeprecated() const override;
    gcstring GetEventID() const override;
    bool IsStreamable() const override;
    bool IsFeature() const override { return isFeature_; }
    bool IsSelector() const override { return !selected_.empty(); }
    void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const override;
    void GetParents(NodeList_t& Parents) const override;
    void GetSelectedFeatures(FeatureList_t& Features) const override;
    void GetSelectingFeatures(FeatureList_t& Features) const override;
    void GetPropertyNames(gcstring_vector& PropertyNames) const override;
    bool GetProperty(const gcstring& PropertyName, gcstring& ValueStr, gcstring& AttributeStr) override;
    void ImposeAccessMode(EAccessMode ImposedAccessMode) override;
    void ImposeVisibility(EVisibility ImposedVisibility) override;
    INode* GetAlias() const override { return alias_; }
    INode* GetCastAlias() const override { return castAlias_; }
    INodeMap* GetNodeMap() const override;
    EInterfaceType GetPrincipalInterfaceType() const override { return type_; }

protected:
    // Throws when the node is already evaluating further up the stack (a cycle of references).
    class Busy {
    public:
        explicit Busy(const Node& node)
            : node_(node)
        {
            if (node.busy_)
                node.cycle();
            node.map_.enter(node.name());
            node.busy_ = true;
        }
        ~Busy()
        {
            node_.busy_ = false;
            node_.map_.leave();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        const Node& node_;
    };
    // Bounds the depth of evaluation so that cycles through limits or formulas end in an exception.
    class Depth {
    public:
        explicit Depth(const Node& node)
            : node_(node)
        {
            node.map_.enter(node.name());
        }
        ~Depth() { node_.map_.leave(); }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;

    private:
        const Node& node_;
    };
    // True where baseAccess reaches no other node, or only a port: a cycle through such a node passes
    // through a guarded one all the same, so the node itself needs no cycle guard.
    virtual bool shallowBaseAccess() const { return false; }
    [[noreturn]] void noValue(const char* what) const;
    [[noreturn]] void cycle() const;
    [[noreturn]] void notReadable(EAccessMode mode) const;
    [[noreturn]] void notWritable(EAccessMode mode) const;
    bool flag(Node* node, bool fallback) const;

    // What every access reads comes first, near the object's start: one cache line for the hot path.
    NodeContext& map_;
    uint64_t* valueStamp_; // kept by the map beside the stamps of the nodes built next to this one
    EAccessMode imposed_ = RW;
    EInterfaceType type_;
    mutable bool busy_ = false;
    mutable bool accessBusy_ = false;
    bool plainAccess_ = false; // no pIsImplemented, pIsAvailable or pIsLocked, and a shallow base access
    bool isFeature_ = false;
    std::vector<Node*> dependents_;
    std::vector<Node*> selected_;
    std::vector<Node*> reach_; // what a change of this node invalidates, found at its first change
    bool reachKnown_ = false;
    NodeDesc desc_;
    std::vector<Node*> readingChildren_;
    std::vector<Node*> writingChildren_;
    std::vector<Node*> invalidators_;
    std::vector<Node*> parents_;
    std::vector<Node*> selecting_;
    Node* isImplemented_ = nullptr;
    Node* isAvailable_ = nullptr;
    Node* isLocked_ = nullptr;
    Node* alias_ = nullptr;
    Node* castAlias_ = nullptr;
    EVisibility visibility_ = Beginner;
    int64_t pollingTime_ = -1;
    int64_t pollElapsed_ = 0;

private:
    EAccessMode guardedAccess() const;

    friend class NodeContext;
    uint64_t seenInWalk_ = 0; // the last change walk that reached this node as a dependent
    uint64_t belowInWalk_ = 0; // ... and as a node read by a selected one
};

} // namespace GenApi_3_4::detail
