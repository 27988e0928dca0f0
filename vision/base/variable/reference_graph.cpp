// The reference graph: adding, removing, replacing and listing the references between variables.
#include "visionbasics/kwo_operator.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <algorithm>
#include <set>

namespace {

// Element type Fd and the array type M that an aggregating reference fills.
constexpr int kAggregates[][2] = { { 0, 1000 }, { 1, 1001 }, { 2, 1002 }, { 3, 1003 }, { 4, 1004 }, { 5, 1006 },
    { 11, 1010 }, { 500, 1500 }, { 502, 1501 }, { 504, 1005 }, { 1801, 1802 } };

// Element type reported for an aggregating entry of an array variable.
constexpr int kElementTypes[][2] = { { 1000, 0 }, { 1001, 1 }, { 1002, 2 }, { 1003, 3 }, { 1004, 4 }, { 1005, 504 },
    { 1006, 5 }, { 1008, 7 }, { 1009, 10 }, { 1010, 11 }, { 1500, 500 }, { 1802, 1801 } };

} // namespace

bool KwoVariablePrivate::wouldCloseLoop(const KwoVariablePrivate* target) const
{
    // Walks the references onward from target, looking for this variable. If A refers to B and B
    // to C, asking C about A visits A, B, then C and answers true. A variable referring to itself
    // is caught on the first step.
    std::vector<const KwoVariablePrivate*> pending { target };
    std::set<const KwoVariablePrivate*> seen;
    while (!pending.empty()) {
        const KwoVariablePrivate* v = pending.back();
        pending.pop_back();
        if (v == this)
            return true;
        // A variable reachable by several paths is expanded only once, which bounds the walk by
        // the number of variables.
        if (!seen.insert(v).second)
            continue;
        pending.insert(pending.end(), v->refs_.begin(), v->refs_.end());
    }
    return false;
}

bool KwoVariablePrivate::accepts(
    const KwoVariablePrivate* target, const KwoRefFormat& format, bool variantRule, bool* aggregate) const
{
    const int m = variableType(), s = target->variableType(), fs = format.srcType(), fd = format.dstType();
    // The loop check comes before the type rules, so no kind of reference can make the graph
    // circular. aggregate is written only when the answer is true.
    if (wouldCloseLoop(target))
        return false;
    // The plain case: the format names exactly the types of both ends, and the value is taken as
    // it is.
    if (s == fs && m == fd) {
        *aggregate = false;
        return true;
    }
    // The source type fits but the target type differs, so the reference is allowed only if this
    // array type collects the format's element type. For example, fd = 1 is accepted when m =
    // 1001.
    if (s == fs) {
        for (const auto& pair : kAggregates)
            if (pair[0] == fd && pair[1] == m) {
                *aggregate = true;
                return true;
            }
        return false;
    }
    // A looser rule for m = 1800, which takes sources of other types. addReference turns it on;
    // replaceReference does not.
    if (variantRule && fs == 2000 && fd == 2000 && m == 1800 && s != 2000) {
        *aggregate = true;
        return true;
    }
    return false;
}

void KwoVariablePrivate::dropReferrer(KwoVariablePrivate* referrer, bool all)
{
    std::lock_guard lock(mutex_);
    // referrers_ holds one entry for each reference, so a variable that refers here twice is
    // listed twice. all removes both entries, otherwise just one goes.
    if (all) {
        referrers_.erase(std::remove(referrers_.begin(), referrers_.end(), referrer), referrers_.end());
        return;
    }
    auto it = std::find(referrers_.begin(), referrers_.end(), referrer);
    if (it != referrers_.end())
        referrers_.erase(it);
}

int KwoVariablePrivate::referrerCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(referrers_.size());
}

bool KwoVariablePrivate::addReference(KwoVariablePrivate* target, const KwoRefFormat& format)
{
    bool aggregate = false;
    if (!target || !accepts(target, format, true, &aggregate))
        return false;
    std::lock_guard lock(mutex_);
    // Each entry in refs_ holds its own count on the target, matched by a decRef when that entry
    // is removed.
    target->addRef();
    // refs_, options_ and aggregate_ are parallel lists: index i describes the same reference in
    // all three, so they must change together.
    refs_.push_back(target);
    options_.push_back(format.formatString());
    aggregate_.push_back(aggregate);
    // A second mutex is locked while the own one is held. The two are never the same, because
    // accepts has already refused a reference to itself.
    std::lock_guard targetLock(target->mutex_);
    target->referrers_.push_back(this);
    return true;
}

void KwoVariablePrivate::removeReference(KwoVariablePrivate* target)
{
    // The back entries go in one call, since the loop below takes out every reference to this
    // target.
    target->dropReferrer(this, true);
    while (!refs_.empty()) {
        const int i = indexOfReference(target, 0);
        if (i < 0)
            return;
        // The signal goes out while the entry still exists, so listeners can look up index i.
        emit removeReferenceSignal(i);
        // A listener may have changed the list, so the position is looked up again; erasing i
        // blindly could remove some other reference.
        if (refs_.empty() || indexOfReference(target, 0) != i)
            return;
        refs_.erase(refs_.begin() + i);
        options_.removeAt(i);
        aggregate_.removeAt(i);
        target->decRef();
    }
}

bool KwoVariablePrivate::removeReferenceAt(int i)
{
    if (i < 0 || i >= referenceCount())
        return false;
    KwoVariablePrivate* target = refs_[i];
    // Only one back entry is dropped, because other references to the same target may remain in
    // the list.
    target->dropReferrer(this, false);
    refs_.erase(refs_.begin() + i);
    options_.removeAt(i);
    aggregate_.removeAt(i);
    // The count is given back last, when the target is no longer needed here.
    target->decRef();
    return true;
}

bool KwoVariablePrivate::replaceReference(int i, KwoVariablePrivate* target, const KwoRefFormat& format)
{
    if (i < 0 || i >= referenceCount() || !target)
        return false;
    bool aggregate = false;
    KwoVariablePrivate* old = refs_[i];
    // Everything is checked before the first change, so a refused replacement leaves the old
    // reference in place.
    if (!accepts(target, format, false, &aggregate))
        return false;
    // Taking the new count before releasing the old one matters when both are the same variable:
    // its count cannot reach zero in between.
    target->addRef();
    old->dropReferrer(this, false);
    old->decRef();
    refs_[i] = target;
    options_.replace(i, format.formatString());
    aggregate_.replace(i, aggregate);
    // This lock must come after dropReferrer, which takes the same mutex itself when the old and
    // new targets are one variable.
    std::lock_guard lock(target->mutex_);
    target->referrers_.push_back(this);
    return true;
}

bool KwoVariablePrivate::swapReference(int i, int j)
{
    const int n = referenceCount();
    if (i < 0 || j < 0 || i >= n || j >= n)
        return false;
    // Only the order changes. The targets stay the same, so neither counts nor back entries need
    // updating.
    std::swap(refs_[i], refs_[j]);
    options_.swap(i, j);
    aggregate_.swap(i, j);
    return true;
}

int KwoVariablePrivate::indexOfReference(KwoVariablePrivate* target, int from) const
{
    const int n = referenceCount();
    // A negative start counts from the end and stops at 0: with n = 5, -2 becomes 3 and -9 becomes
    // 0.
    if (from < 0)
        from = std::max(0, from + n);
    for (int i = from; i < n; ++i)
        if (refs_[i] == target)
            return i;
    return -1;
}

void KwoVariablePrivate::clearReference()
{
    for (KwoVariablePrivate* target : refs_) {
        // One back entry and one count are released per list entry, so a target referred to
        // several times comes out even.
        target->dropReferrer(this, false);
        target->decRef();
    }
    refs_.clear();
    options_.clear();
    aggregate_.clear();
}

void KwoVariablePrivate::clearAllRelations()
{
    std::vector<KwoVariablePrivate*> referrers;
    {
        // The referrers are copied under the lock and visited after it is released, because
        // removeReference calls back into dropReferrer, which locks this mutex.
        std::lock_guard lock(mutex_);
        // Duplicates are dropped since one removeReference call already clears all references of
        // that referrer.
        std::set<KwoVariablePrivate*> distinct(referrers_.begin(), referrers_.end());
        referrers.assign(distinct.begin(), distinct.end());
    }
    for (KwoVariablePrivate* r : referrers)
        r->removeReference(this);
    clearReference();
}

bool KwoVariablePrivate::getReferenceInfo(int i, KwoVariable& target, KwoRefFormat* format)
{
    if (i < 0 || i >= referenceCount())
        return false;
    target = KwoVariable(refs_[i]);
    if (!format)
        return true;
    // A plain reference reports this variable's own type. An aggregating one reports the element
    // type instead, so 1001 is reported as 1; a type without a row in the table keeps its own.
    int dst = variableType();
    if (aggregate_[i])
        for (const auto& pair : kElementTypes)
            if (pair[0] == dst) {
                dst = pair[1];
                break;
            }
    *format = KwoRefFormat(refs_[i]->variableType(), static_cast<VariableType>(dst), options_[i]);
    return true;
}

void KwoVariablePrivate::getRefStringArray(KwoString& out)
{
    // Each value is substituted in turn, so a marker inside a name or option string takes a later value.
    const KwoString pattern("%1@@%2@@%3@@%4@@%5");
    KwoStringArray records;
    for (int i = 0; i < referenceCount(); ++i) {
        // A variable without an owner still yields a full record, with the first two fields empty,
        // so the number of fields stays the same.
        KwoOperator* owner = refs_[i]->parent();
        records.push_back(pattern.arg(owner ? owner->secID() : KwoString())
                              .arg(owner ? owner->id() : KwoString())
                              .arg(refs_[i]->name())
                              .arg(options_[i])
                              .arg(aggregate_[i] ? 1 : 0));
    }
    out = records.join(KwoString("||"));
}
