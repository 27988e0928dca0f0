// The validator base, the limit-pair test, the validator list and the script validator.
#include "visionbasics/kwo_validator.h"

#include <algorithm>
#include <cmath>

KwoVariableValidator::~KwoVariableValidator() = default;

// With both limits on, their order picks the meaning: greaterThan 10 and lessThan 20 accept the
// range 10 to 20, while greaterThan 20 and lessThan 10 accept what lies outside the gap. With no
// limit on, everything passes, NaN included, because that return comes first.
bool KwoLimitPair::inclusive(double q) const
{
    if (!anyOn())
        return true;
    if (std::isnan(q))
        return false;
    if (lessThanOn && !greaterThanOn)
        return q <= lessThan;
    if (greaterThanOn && !lessThanOn)
        return q >= greaterThan;
    if (greaterThan <= lessThan)
        return q >= greaterThan && q <= lessThan;
    return q <= lessThan || q >= greaterThan;
}

// Returns false when no limit is on, the opposite of inclusive(), so callers must test anyOn()
// first. NaN needs no test of its own, as each comparison with it is false.
bool KwoLimitPair::strict(double q) const
{
    if (lessThanOn && !greaterThanOn)
        return q < lessThan;
    if (greaterThanOn && !lessThanOn)
        return q > greaterThan;
    if (!anyOn())
        return false;
    if (greaterThan <= lessThan)
        return q > greaterThan && q < lessThan;
    return q > greaterThan || q < lessThan;
}

KwoOperatorValidator::KwoOperatorValidator() = default;
KwoOperatorValidator::~KwoOperatorValidator() = default;
// Null and repeated pointers are stored as given: validate() skips nulls, and remove() takes out
// the first match only. The list doesn't delete its entries.
void KwoOperatorValidator::add(KwoVariableValidator* v)
{
    list_.push_back(v);
}
bool KwoOperatorValidator::remove(KwoVariableValidator* v)
{
    auto it = std::find(list_.begin(), list_.end(), v);
    if (it == list_.end())
        return false;
    list_.erase(it);
    return true;
}
void KwoOperatorValidator::clear()
{
    list_.clear();
}
int KwoOperatorValidator::count() const
{
    return static_cast<int>(list_.size());
}
KwoVariableValidator* KwoOperatorValidator::at(int i) const
{
    return i >= 0 && i < count() ? list_[i] : nullptr;
}
bool KwoOperatorValidator::validate()
{
    for (KwoVariableValidator* v : list_)
        if (v && !v->validate())
            return false;
    return true;
}

KwoVarScriptValidator::KwoVarScriptValidator() = default;
KwoVarScriptValidator::~KwoVarScriptValidator() = default;
