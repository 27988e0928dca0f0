// Float nodes take limits from the node behind pValue unless they give their own.
#include "float_node.h"

#include <cmath>

namespace GenApi_3_4::detail {

// Connects the FloatBase rules to a value source that may hold a constant or point at another
// node. Resolve refuses a missing source or a target without a numeric value. Writes and natural
// limits then ask source_ for its current target, which may be null.
void FloatNode::resolve()
{
    FloatBase::resolve();
    source_.resolve(*this, true);
    if (!source_.present())
        throw PROPERTY_EXCEPTION("Float node '%s' has neither Value nor pValue", name().c_str());
    if (Node* t = source_.pointer()) {
        if (!t->hasNumericValue())
            throw PROPERTY_EXCEPTION(
                "Float node '%s': pValue '%s' has no numeric value", name().c_str(), t->name().c_str());
        addChild(t, writingChildren_);
    }
}

void FloatNode::writeValue(double value, bool verify)
{
    Node* t = source_.target(verify);
    if (t && !t->isFloatValued()) {
        // Rounds for integer targets, so 2.6 is written as 3 rather than cut to 2.
        source_.setInt(std::llround(value), verify);
        return;
    }
    source_.setFloat(value, verify);
}

double FloatNode::naturalMin()
{
    Node* t = source_.target(false);
    return t ? t->floatMin() : FloatBase::naturalMin();
}

double FloatNode::naturalMax()
{
    Node* t = source_.target(false);
    return t ? t->floatMax() : FloatBase::naturalMax();
}

bool FloatNode::naturalHasInc()
{
    Node* t = source_.target(false);
    // A target that is not float-valued moves in whole steps, so it is reported as having an
    // increment without being asked.
    return t && !t->isFloatValued() ? true : (t ? t->floatHasInc() : false);
}

double FloatNode::naturalInc()
{
    Node* t = source_.target(false);
    return t ? t->floatInc() : 0;
}

} // namespace GenApi_3_4::detail
