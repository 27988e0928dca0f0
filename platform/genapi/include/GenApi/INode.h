// INode: what every node of a node map tells about itself and its links.
#pragma once

#include "GenApi/Container.h"
#include "GenApi/IBase.h"

namespace GenApi_3_4 {

// Describes a node apart from its value: identity, visibility, caching, links to other nodes and
// membership in a node map. A value is reached by a dynamic_cast from INode to IValue or a typed
// interface, and IValue::GetNode leads back. Both sides inherit IBase virtually, so a class that
// implements both has one IBase and one GetAccessMode.
struct INodeMap;

struct GENAPI_EXPORT INode : virtual public IBase {
    virtual gcstring GetName(bool FullQualified = false) const = 0;
    virtual ENameSpace GetNameSpace() const = 0;
    virtual EVisibility GetVisibility() const = 0;
    virtual void InvalidateNode() = 0;
    virtual bool IsCachable() const = 0;
    virtual ECachingMode GetCachingMode() const = 0;
    virtual int64_t GetPollingTime() const = 0;
    virtual gcstring GetToolTip() const = 0;
    virtual gcstring GetDescription() const = 0;
    virtual gcstring GetDisplayName() const = 0;
    virtual gcstring GetDeviceName() const = 0;
    virtual gcstring GetDocuURL() const = 0;
    virtual bool IsDeprecated() const = 0;
    virtual gcstring GetEventID() const = 0;
    virtual bool IsStreamable() const = 0;
    virtual bool IsFeature() const = 0;
    virtual bool IsSelector() const = 0;
    // Links are asked for one kind at a time; without a LinkType only the reading children are
    // meant.
    virtual void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const = 0;
    virtual void GetParents(NodeList_t& Parents) const = 0;
    virtual void GetSelectedFeatures(FeatureList_t& Features) const = 0;
    virtual void GetSelectingFeatures(FeatureList_t& Features) const = 0;
    virtual void GetPropertyNames(gcstring_vector& PropertyNames) const = 0;
    // The result tells whether the property was found; value and attribute come back through the
    // two reference parameters.
    virtual bool GetProperty(const gcstring& PropertyName, gcstring& ValueStr, gcstring& AttributeStr) = 0;
    virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
    virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
    virtual INode* GetAlias() const = 0;
    virtual INode* GetCastAlias() const = 0;
    // INodeMap.h includes this header, so the type is only declared above; code that calls into
    // the returned map must include INodeMap.h itself.
    virtual INodeMap* GetNodeMap() const = 0;
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
};

} // namespace GenApi_3_4
