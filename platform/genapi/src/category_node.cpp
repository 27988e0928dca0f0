// Categories list their features in document order.
#include "category_node.h"

namespace GenApi_3_4::detail {

// Turns the pFeature names of a category into node pointers and hands them out as values; a
// category has no value of its own, so it reads as empty text and refuses writes.
void CategoryNode::resolve()
{
    Node::resolve();
    for (const auto* p : desc_.findAll("pFeature")) {
        Node* f = lookup(p->text, "pFeature");
        if (f == this)
            throw PROPERTY_EXCEPTION("Category '%s' lists itself", name().c_str());
        // Order and duplicates are kept: a feature named twice is listed twice.
        features_.push_back(f);
        addChild(f, readingChildren_);
    }
}

gcstring CategoryNode::ToString(bool, bool)
{
    return {};
}

void CategoryNode::FromString(const gcstring&, bool)
{
    throw ACCESS_EXCEPTION("Node is not writable : category '%s'", name().c_str());
}

void CategoryNode::GetFeatures(FeatureList_t& Features)
{
    auto lk = lock();
    // The caller's list is replaced, not extended. Nodes without an IValue interface are left out,
    // so it can be shorter than features_.
    Features.clear();
    for (Node* f : features_)
        if (auto* v = dynamic_cast<IValue*>(f))
            Features.push_back(v);
}

} // namespace GenApi_3_4::detail
