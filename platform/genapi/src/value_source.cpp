// Value storage and indirection of value nodes: constants, pointers, selector-indexed values and copies.
#include "value_source.h"

#include "saturating_int.h"

#include <cmath>

namespace GenApi_3_4::detail {

namespace {

// Fills the forms of a constant from its property text. A float must parse, or the node is
// rejected; an integer or text node accepts text that is no number, keeping it in s with i and d
// at 0. For a non-float node, "12" gives s "12", i 12 and d 12.0.
void readConstant(Node& owner, const Property& p, bool isFloat, int64_t& i, double& d, std::string& s)
{
    s = p.text;
    if (isFloat) {
        if (!parseNumber(p.text, d))
            throw PROPERTY_EXCEPTION(
                "Node '%s': %s '%s' is not a number", owner.name().c_str(), p.name.c_str(), p.text.c_str());
        i = saturatingInt(d);
    } else if (parseInteger(p.text, i)) {
        d = static_cast<double>(i);
    } else {
        d = 0;
        i = 0;
    }
}

} // namespace

// Decides once where the value lives, before any getter or setter runs. pValue wins over Value,
// and a pIndex together with indexed entries overrides both. It appends to indexed_ and copies_,
// so a second call on the same object would add every entry again.
void ValueSource::resolve(Node& owner, bool isFloat)
{
    owner_ = &owner;
    if (const auto* p = owner.prop("pValue")) {
        kind_ = Kind::Pointer;
        own_.node = owner.lookup(p->text, "pValue");
        // Registers the target as a dependency of the owner, as is done below for indexed and
        // default targets.
        owner.dependOn(own_.node);
    } else if (const auto* v = owner.prop("Value")) {
        kind_ = Kind::Constant;
        readConstant(owner, *v, isFloat, own_.i, own_.d, own_.s);
    }
    if (owner.prop("pIndex") && (owner.prop("pValueIndexed") || owner.prop("ValueIndexed"))) {
        kind_ = Kind::Indexed;
        index_ = owner.refNode("pIndex");
        for (const auto& p : owner.desc().properties) {
            const bool pointer = p.name == "pValueIndexed";
            if (!pointer && p.name != "ValueIndexed")
                continue;
            Slot s;
            const std::string* idx = p.attribute("Index");
            // An entry without a parsable Index could not be selected, so the description is
            // refused here and not at the first read.
            if (!idx || !parseInteger(*idx, s.index))
                throw PROPERTY_EXCEPTION("Node '%s': %s without a valid Index", owner.name().c_str(), p.name.c_str());
            if (pointer) {
                s.node = owner.lookup(p.text, "pValueIndexed");
                owner.dependOn(s.node);
            } else {
                readConstant(owner, p, isFloat, s.i, s.d, s.s);
            }
            indexed_.push_back(std::move(s));
        }
        if (const auto* p = owner.prop("pValueDefault")) {
            default_.node = owner.lookup(p->text, "pValueDefault");
            owner.dependOn(default_.node);
            hasDefault_ = true;
        } else if (const auto* d = owner.prop("ValueDefault")) {
            readConstant(owner, *d, isFloat, default_.i, default_.d, default_.s);
            hasDefault_ = true;
        }
    }
    for (const auto* p : owner.desc().findAll("pValueCopy")) {
        // Copies are only written and never read back, so the owner does not depend on them.
        Node* c = owner.lookup(p->text, "pValueCopy");
        copies_.push_back(c);
    }
}

// Picks the storage that getters and setters work on. Kinds other than Indexed use own_. For
// Indexed, the index node is read on each call, and the first entry with that index wins. With
// entries 1 and 2 and an index of 3, the default is returned if there is one; otherwise this
// throws. The pointer stays valid because indexed_ grows only in resolve.
ValueSource::Slot* ValueSource::slot(bool) const
{
    auto* self = const_cast<ValueSource*>(this);
    if (kind_ != Kind::Indexed)
        return &self->own_;
    const int64_t idx = index_->getInt(false, false);
    for (auto& s : self->indexed_)
        if (s.index == idx)
            return &s;
    if (hasDefault_)
        return &self->default_;
    throw OUT_OF_RANGE_EXCEPTION(
        "Node '%s': no value for index %lld", owner_->name().c_str(), static_cast<long long>(idx));
}

Node* ValueSource::target(bool verify) const
{
    return kind_ == Kind::None ? nullptr : slot(verify)->node;
}

EAccessMode ValueSource::access() const
{
    // Checked apart from target, which returns null for a missing value and for a constant alike;
    // only the constant is RW.
    if (kind_ == Kind::None)
        return NA;
    try {
        Node* t = target(false);
        return t ? t->accessMode() : RW;
    } catch (const GenICam_3_4::GenericException&) {
        // An index without an entry or default, or one that cannot be read, makes the node
        // unavailable and does not throw at the caller asking for its mode.
        return NA;
    }
}

// A constant has nothing to go stale, so it counts as valid; a failing slot selection counts as
// invalid.
bool ValueSource::cacheValid() const
{
    try {
        Node* t = target(false);
        return t ? t->ownCacheValid() : true;
    } catch (const GenICam_3_4::GenericException&) {
        return false;
    }
}

bool ValueSource::isFloatValued() const
{
    // Only a plain pValue is looked at, so no index has to be evaluated; indexed values report
    // false.
    Node* t = kind_ == Kind::Pointer ? own_.node : nullptr;
    return t && t->isFloatValued();
}

int64_t ValueSource::getInt(bool verify, bool ignoreCache) const
{
    Slot* s = slot(verify);
    return s->node ? s->node->getInt(verify, ignoreCache) : s->i;
}

double ValueSource::getFloat(bool verify, bool ignoreCache) const
{
    Slot* s = slot(verify);
    return s->node ? s->node->getFloat(verify, ignoreCache) : s->d;
}

std::string ValueSource::getText(bool verify, bool ignoreCache) const
{
    Slot* s = slot(verify);
    return s->node ? s->node->getText(verify, ignoreCache) : s->s;
}

void ValueSource::setInt(int64_t value, bool verify)
{
    Slot* s = slot(verify);
    if (s->node) {
        s->node->setInt(value, verify);
    } else {
        s->i = value;
        // Both number forms are set, so that getFloat after setInt(7) returns 7.0.
        s->d = static_cast<double>(value);
        owner_->changed();
    }
    // Copies follow the main write, so if that throws, none of them is written.
    for (Node* c : copies_)
        c->setInt(value, verify);
}

void ValueSource::setFloat(double value, bool verify)
{
    Slot* s = slot(verify);
    if (s->node) {
        s->node->setFloat(value, verify);
    } else {
        s->d = value;
        // Keeps the integer form in step, so getInt reflects the new value through saturatingInt.
        s->i = saturatingInt(value);
        owner_->changed();
    }
    for (Node* c : copies_)
        c->setFloat(value, verify);
}

void ValueSource::setText(const std::string& value, bool verify)
{
    Slot* s = slot(verify);
    if (s->node) {
        s->node->setText(value, verify);
    } else {
        s->s = value;
        owner_->changed();
    }
    for (Node* c : copies_)
        c->setText(value, verify);
}

} // namespace GenApi_3_4::detail
