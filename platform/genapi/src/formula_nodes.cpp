// Formula nodes evaluate their expressions over the current values of their variables.
#include "formula_nodes.h"

#include "formula_typed.h"

#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace GenApi_3_4::detail {

namespace {

// Returns a reference into the owner's property, so the text is not copied here. An absent
// property and an empty one raise the same error, so a node without a usable formula fails in
// resolve rather than at its first read.
const std::string& formulaText(const Node& owner, const char* key)
{
    const Property* p = owner.prop(key);
    if (!p || p->text.empty())
        throw PROPERTY_EXCEPTION("Node '%s' has no %s", owner.name().c_str(), key);
    return p->text;
}

[[noreturn]] void readOnly(const Node& owner)
{
    throw ACCESS_EXCEPTION("Node is not writable : formula node '%s' is read-only", owner.name().c_str());
}

} // namespace

namespace {

// Whether anything the node reads, at any depth, changes without telling: uncached or polled nodes.
bool readsVolatile(const Node& owner)
{
    // The owner counts as seen from the start and each node is pushed once, so shared variables
    // are walked once and a cycle of readers still ends.
    std::unordered_set<const Node*> seen { &owner };
    std::vector<const Node*> stack { &owner };
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        // The owner itself is tested too: a formula node that is NoCache or polled is volatile
        // even if all its variables are cachable.
        if (n->GetCachingMode() == NoCache || n->GetPollingTime() > 0)
            return true;
        for (const Node* c : n->readingChildren())
            if (seen.insert(c).second)
                stack.push_back(c);
    }
    return false;
}

} // namespace

// The walk over the readers runs at the first call only, and its verdict stays for the node's
// life; dropping the value does not repeat it. Call this before store() and keeps(), which both
// treat Unknown as not cachable. With ignoreCache the kept value is passed over but stays valid
// until a new one replaces it.
const Number* FormulaCache::get(const Node& owner, bool ignoreCache)
{
    if (kind_ == Kind::Unknown)
        kind_ = readsVolatile(owner) ? Kind::Volatile : Kind::Cachable;
    return valid_ && !ignoreCache ? &value_ : nullptr;
}

bool FormulaCache::store(Number value)
{
    if (kind_ != Kind::Cachable)
        return false;
    value_ = value;
    valid_ = true;
    return true;
}

void KnifeFormula::resolve(Node& owner)
{
    // The variables come first because the formula is parsed through them.
    vars.resolve(owner, false);
    formula = vars.parse(formulaText(owner, "Formula"));
}

[[gnu::always_inline]] inline Number KnifeFormula::evaluate(bool floatMode, bool ignoreCache)
{
    // keeps() is false until the cache has been asked once, so readValue calls cache.get before
    // this. A volatile node, or a read with ignoreCache, fetches its variables anew.
    if (cache.keeps() && !ignoreCache) {
        auto kept = vars.kept(floatMode);
        return formula.evaluateKept(kept, floatMode);
    }
    return formula.evaluate(vars.fetcher(floatMode, ignoreCache, false), floatMode);
}

void IntSwissKnifeNode::resolve()
{
    IntegerBase::resolve();
    knife_.resolve(*this);
}

// The value, inline in getInt and in GetValue: one frame between the public read and the evaluation.
[[gnu::always_inline]] inline int64_t IntSwissKnifeNode::value(bool verify, bool ignoreCache)
{
    int64_t v = 0;
    {
        Busy busy(*this);
        // Access is settled before the formula runs, so an unreadable node raises its error
        // without reading any variable for the value.
        const EAccessMode m = accessModeOver([] { return RO; });
        if (!GenApi_3_4::IsReadable(m))
            notReadable(m);
        v = IntSwissKnifeNode::readValue(verify, ignoreCache);
    }
    if (verify)
        checkRange(v);
    return v;
}

int64_t IntSwissKnifeNode::getInt(bool verify, bool ignoreCache)
{
    return value(verify, ignoreCache);
}

int64_t IntSwissKnifeNode::GetValue(bool Verify, bool IgnoreCache)
{
    // The public read takes the map's lock; getInt takes none itself.
    const std::lock_guard lk(map_.mutex());
    return value(Verify, IgnoreCache);
}

[[gnu::always_inline]] inline int64_t IntSwissKnifeNode::readValue(bool, bool ignoreCache)
{
    // Even in integer mode a formula with a floating-point literal or variable can yield a float,
    // and asInt cuts it.
    if (const Number* hit = knife_.cache.get(*this, ignoreCache))
        return hit->asInt();
    const Number v = knife_.evaluate(false, ignoreCache);
    // Only a kept result is stamped and settled. If the evaluation throws, neither happens and the
    // cache stays as it was.
    if (knife_.cache.store(v)) {
        stampValue();
        knife_.formula.settle(false, map_.stampCount());
    }
    return v.asInt();
}
void IntSwissKnifeNode::writeValue(int64_t, bool)
{
    readOnly(*this);
}

void SwissKnifeNode::resolve()
{
    FloatBase::resolve();
    knife_.resolve(*this);
}

[[gnu::always_inline]] inline double SwissKnifeNode::value(bool verify, bool ignoreCache)
{
    double v = 0;
    {
        Busy busy(*this);
        const EAccessMode m = accessModeOver([] { return RO; });
        if (!GenApi_3_4::IsReadable(m))
            notReadable(m);
        v = SwissKnifeNode::readValue(verify, ignoreCache);
    }
    if (verify)
        checkReadRange(v);
    return v;
}

double SwissKnifeNode::getFloat(bool verify, bool ignoreCache)
{
    return value(verify, ignoreCache);
}

double SwissKnifeNode::GetValue(bool Verify, bool IgnoreCache)
{
    const std::lock_guard lk(map_.mutex());
    return value(Verify, IgnoreCache);
}

// Same order as the integer node's, but in float mode, where integer literals and variables become
// doubles: 1/2 gives 0.5 here and 0 in an IntSwissKnife.
[[gnu::always_inline]] inline double SwissKnifeNode::readValue(bool, bool ignoreCache)
{
    if (const Number* hit = knife_.cache.get(*this, ignoreCache))
        return hit->asFloat();
    const Number v = knife_.evaluate(true, ignoreCache);
    if (knife_.cache.store(v)) {
        stampValue();
        knife_.formula.settle(true, map_.stampCount());
    }
    return v.asFloat();
}
void SwissKnifeNode::writeValue(double, bool)
{
    readOnly(*this);
}

void ConverterCore::resolve(Node& owner)
{
    owner_ = &owner;
    const Property* p = owner.prop("pValue");
    if (!p)
        throw PROPERTY_EXCEPTION("Converter '%s' has no pValue", owner.name().c_str());
    value_ = owner.lookup(p->text, "pValue");
    // Checked at resolve, since read, write and limits all take the node's value as a number
    // without asking again.
    if (!value_->hasNumericValue())
        throw PROPERTY_EXCEPTION(
            "Converter '%s': pValue '%s' has no numeric value", owner.name().c_str(), p->text.c_str());
    owner.dependOn(value_);
    vars_.resolve(owner, true);
    to_ = vars_.parse(formulaText(owner, "FormulaTo"));
    from_ = vars_.parse(formulaText(owner, "FormulaFrom"));
    slope_ = owner.text("Slope", "Automatic");
}

Number ConverterCore::from(Number raw, bool floatMode)
{
    // Both formulas share one slot for their input, so it is set right before every evaluation and
    // holds nothing worth keeping between calls.
    vars_.setSlot(raw);
    return from_.evaluate(vars_.fetcher(floatMode), floatMode);
}

Number ConverterCore::read(bool floatMode, bool verify, bool ignoreCache)
{
    // The raw value keeps the device node's own type; floatMode decides only how the formula then
    // treats it.
    const Number raw = value_->isFloatValued() ? Number::ofFloat(value_->getFloat(verify, ignoreCache))
                                               : Number::ofInt(value_->getInt(verify, ignoreCache));
    return from(raw, floatMode);
}

void ConverterCore::write(Number value, bool floatMode, bool verify)
{
    vars_.setSlot(value);
    const Number raw = to_.evaluate(vars_.fetcher(floatMode), floatMode);
    if (value_->isFloatValued()) {
        value_->setFloat(raw.asFloat(), verify);
    } else {
        // Writing rounds to the nearest integer, halves away from zero: 2.5 is written as 3 and
        // -2.5 as -3, where asInt would cut to 2 and -2.
        value_->setInt(raw.isFloat ? std::llround(raw.d) : raw.i, verify);
    }
}

std::pair<Number, Number> ConverterCore::limits(bool floatMode)
{
    // A varying slope maps the device's limits to no limits of the feature (a code table, for instance).
    if (slope_ == "Varying")
        return floatMode ? std::pair { Number::ofFloat(std::numeric_limits<double>::lowest()),
            Number::ofFloat(std::numeric_limits<double>::max()) }
                         : std::pair { Number::ofInt(std::numeric_limits<int64_t>::min()),
                               Number::ofInt(std::numeric_limits<int64_t>::max()) };
    // Only the two ends of the device range go through FormulaFrom, each overwriting the shared
    // slot.
    const bool f = value_->isFloatValued();
    const Number lo = from(f ? Number::ofFloat(value_->floatMin()) : Number::ofInt(value_->intMin()), floatMode);
    const Number hi = from(f ? Number::ofFloat(value_->floatMax()) : Number::ofInt(value_->intMax()), floatMode);
    // A declared slope is taken at its word, without comparing the results.
    if (slope_ == "Increasing")
        return { lo, hi };
    if (slope_ == "Decreasing")
        return { hi, lo };
    // Automatic, or any other text, orders the ends by value: with FormulaFrom 100-TO and a device
    // range of 0 to 30, the ends give 100 and 70, returned as 70 and 100.
    return lo.asFloat() <= hi.asFloat() ? std::pair { lo, hi } : std::pair { hi, lo };
}

void ConverterNode::resolve()
{
    FloatBase::resolve();
    core_.resolve(*this);
    // Must follow core_.resolve, which finds the value node.
    addChild(core_.valueNode(), writingChildren_);
}

double ConverterNode::readValue(bool verify, bool ignoreCache)
{
    return core_.read(true, verify, ignoreCache).asFloat();
}

void ConverterNode::writeValue(double value, bool verify)
{
    core_.write(Number::ofFloat(value), true, verify);
}

void IntConverterNode::resolve()
{
    IntegerBase::resolve();
    core_.resolve(*this);
    addChild(core_.valueNode(), writingChildren_);
}

int64_t IntConverterNode::readValue(bool verify, bool ignoreCache)
{
    // A fractional result is cut, not rounded as in a write: 2.9 reads as 2.
    return core_.read(false, verify, ignoreCache).asInt();
}

void IntConverterNode::writeValue(int64_t value, bool verify)
{
    core_.write(Number::ofInt(value), false, verify);
}

} // namespace GenApi_3_4::detail
