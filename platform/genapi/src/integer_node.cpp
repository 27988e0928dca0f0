// Integer nodes take limits and representation from the node behind pValue unless they give their own.
#include "integer_node.h"

namespace GenApi_3_4::detail {

// Links an integer node to its value source and lets it borrow from the target whatever it does
// not state itself. The base links come first, then the source is resolved and checked, so a bad
// description fails here rather than at the first read. The natural hooks later ask the target.
void IntegerNode::resolve()
{
    IntegerBase::resolve();
    source_.resolve(*this, false);
    if (!source_.present())
        throw PROPERTY_EXCEPTION("Integer node '%s' has neither Value nor pValue", name().c_str());
    if (Node* t = source_.pointer(); t && !t->hasNumericValue())
        throw PROPERTY_EXCEPTION(
            "Integer node '%s': pValue '%s' has no numeric value", name().c_str(), t->name().c_str());
    if (Node* t = source_.pointer())
        addChild(t, writingChildren_);
}

int64_t IntegerNode::naturalMin()
{
    // Without a numeric target the full int64_t range applies. The target's intMin already
    // includes limits imposed on it.
    Node* t = source_.target(false);
    return t && t->hasNumericValue() ? t->intMin() : IntegerBase::naturalMin();
}

int64_t IntegerNode::naturalMax()
{
    Node* t = source_.target(false);
    return t && t->hasNumericValue() ? t->intMax() : IntegerBase::naturalMax();
}

int64_t IntegerNode::naturalInc()
{
    Node* t = source_.target(false);
    return t && t->hasNumericValue() ? t->intInc() : 1;
}

ERepresentation IntegerNode::naturalRepresentation()
{
    // A numeric target that is not an IInteger has no representation to borrow, so the cast yields
    // null.
    if (auto* i = dynamic_cast<IInteger*>(source_.target(false)))
        return i->GetRepresentation();
    return PureNumber;
}

} // namespace GenApi_3_4::detail
