// validate() and connect of the value validators.
#include "visionbasics/value_validators.h"

#include "variantdata/variantdata.h"

// var_ is this object's own handle, created by connectTo(); it is null, and deleting it does
// nothing, if no connect succeeded.
KwoValueValidatorBase::~KwoValueValidatorBase()
{
    delete var_;
}

// All checks come before var_ is touched, so a refused connect keeps the previous connection. The
// validator holds its own handle to the variable and doesn't keep the caller's pointer.
bool KwoValueValidatorBase::connectTo(KwoVariable* v, int servedType, bool requireInUse)
{
    if (!v || (requireInUse && !v->isInUse()) || v->variableType() != servedType)
        return false;
    if (!var_)
        var_ = new KwoVariable(*v);
    else
        *var_ = *v;
    return true;
}

namespace {

// One component of an array under its criteria: every element within the limits, or
// (part) at least one element strictly inside them.
template <class Get>
bool arrayComponentPasses(const KwoLimitPair& pair, KwoVariableValidator::KwoCriteriaMode mode, int n, Get get)
{
    // Needed before the loops because strict() is false when no limit is on: without this return,
    // an unlimited component would fail the part criteria.
    if (!pair.anyOn())
        return true;
    // For n = 0 the whole criteria passes and the part criteria below fails. With an upper limit
    // of 100, an element of exactly 100 passes here but doesn't count as a part match.
    if (mode == KwoVariableValidator::KwoCriteriaWhole) {
        for (int i = 0; i < n; ++i)
            if (!pair.inclusive(get(i)))
                return false;
        return true;
    }
    for (int i = 0; i < n; ++i)
        if (pair.strict(get(i)))
            return true;
    return false;
}

} // namespace

bool KwoNumberValidator::validate()
{
    // A variable out of use fails here, while the other validators in this file let it pass.
    if (!var_ || !var_->isInUse())
        return false;
    // Returns before the read, so without limits even an unreadable variable passes.
    if (!pair_.anyOn())
        return true;
    KwoVariant v;
    if (!read(&v))
        return false;
    KwoNumber n;
    v.toNumber(&n);
    return pair_.inclusive(n.toDouble());
}

bool KwoPointValidator::validate()
{
    if (!var_)
        return false;
    if (!var_->isInUse() || !(x_.anyOn() || y_.anyOn()))
        return true;
    KwoVariant v;
    if (!read(&v))
        return false;
    KwoPoint p;
    v.toPoint(&p);
    // inclusive() passes a component whose limits are off, so both can be tested without asking
    // which one is active.
    return x_.inclusive(p.x()) && y_.inclusive(p.y());
}

bool KwoNumberArrayValidator::validate()
{
    // An unconnected validator fails, like the number validator; one out of use passes.
    if (!var_)
        return false;
    if (!var_->isInUse() || !(pair_.anyOn() || length_.anyOn()))
        return true;
    KwoVariant v;
    if (!read(&v))
        return false;
    KwoNumberArray a;
    v.toNumberArray(&a);
    const int n = a.length();
    // The length is tested before the elements and with its limits included. An empty array can
    // therefore fail here even though the whole criteria would accept it.
    if (!length_.inclusive(n))
        return false;
    return arrayComponentPasses(pair_, mode_, n, [&](int i) { return a[i].toDouble(); });
}

bool KwoPointArrayValidator::validate()
{
    if (!var_)
        return false;
    if (!var_->isInUse() || !(x_.anyOn() || y_.anyOn() || length_.anyOn()))
        return true;
    KwoVariant v;
    if (!read(&v))
        return false;
    KwoPointArray a;
    v.toPointArray(&a);
    // The components are judged independently: under the part criteria one point may satisfy X and
    // a different one Y.
    const int n = a.length();
    if (!length_.inclusive(n))
        return false;
    // A part match of one component no longer ends the validation: every switched-on component counts.
    return arrayComponentPasses(x_, xMode_, n, [&](int i) { return a[i].x(); })
        && arrayComponentPasses(y_, yMode_, n, [&](int i) { return a[i].y(); });
}

bool KwoBoolValidator::validate()
{
    if (!var_)
        return false;
    if (!var_->isInUse())
        return true;
    KwoVariant v;
    // An unreadable variable passes only when that is the condition asked for. A readable one
    // falls through to the last line, where ConditionInvalid matches neither side and gives false.
    if (!read(&v))
        return condition_ == ConditionInvalid;
    bool b = false;
    v.toBool(&b);
    return (b && condition_ == ConditionTrue) || (!b && condition_ == ConditionFalse);
}

bool KwoStringValidator::validate()
{
    if (!var_)
        return false;
    if (!var_->isInUse())
        return true;
    KwoVariant v;
    if (!read(&v))
        return false;
    KwoString t;
    v.toString(&t);
    if (!length_.inclusive(t.length()))
        return false;
    // The length limit has been applied by now, so with the value test off the text passes on its
    // length alone.
    if (!valueOn_)
        return true;
    if (regexpOn_) {
        KwoRegExp rx(value_, KwoRegExp::CaseSensitive, KwoRegExp::RegExp);
        // indexIn returns the position of the match or -1, so a match at position 0 must count as
        // found.
        return mode_ == KwoCriteriaWhole ? rx.exactMatch(t) : rx.indexIn(t, 0, KwoRegExp::CaretAtZero) >= 0;
    }
    return mode_ == KwoCriteriaWhole ? t == value_ : t.indexOf(value_, 0, KwoString::CaseSensitive) >= 0;
}

namespace {

// Lets the validators below accept without reading the variable when no component has an active
// limit.
bool anyOn(const KwoLimitPair* pairs, int n)
{
    for (int i = 0; i < n; ++i)
        if (pairs[i].anyOn())
            return true;
    return false;
}

// Maps a pair's index to its component, so the pairs must be stored in the order x, y, z. An index
// above 1 yields z.
double coordinate(const KwoPoint3D& p, int i)
{
    return i == 0 ? p.x() : i == 1 ? p.y() : p.z();
}
// The same mapping for planes, in the order a, b, c, d. The shared templates pick the overload by
// element type.
double coordinate(const KwoPlane3D& p, int i)
{
    return i == 0 ? p.a() : i == 1 ? p.b() : i == 2 ? p.c() : p.d();
}

// A single 3D point or plane: every switched-on component within its pair.
template <class T, int N, class Get> bool validateSingle(KwoVariable* var, const KwoLimitPair (&pairs)[N], Get get)
{
    // The order of the checks matters: not connected fails, out of use or unlimited passes without
    // a read, and only then does a failed read count as a failure.
    if (!var)
        return false;
    if (!var->isInUse() || !anyOn(pairs, N))
        return true;
    KwoVariant v;
    if (!var->getValue(&v))
        return false;
    T value;
    (v.*get)(&value);
    for (int i = 0; i < N; ++i)
        if (!pairs[i].inclusive(coordinate(value, i)))
            return false;
    return true;
}

// An array of 3D points or planes: the element count, then every component under its criteria.
template <class A, class E, int N, class Get>
bool validateArray(KwoVariable* var, const KwoLimitPair (&pairs)[N], const KwoLimitPair& length,
    const KwoVariableValidator::KwoCriteriaMode (&modes)[N], Get get)
{
    if (!var)
        return false;
    if (!var->isInUse() || !(anyOn(pairs, N) || length.anyOn()))
        return true;
    KwoVariant v;
    if (!var->getValue(&v))
        return false;
    A array;
    (v.*get)(&array);
    const int n = array.length();
    if (!length.inclusive(n))
        return false;
    // Each component runs over the whole array with its own mode, and the first one that fails
    // ends the loop. Components without limits pass at once inside arrayComponentPasses.
    for (int c = 0; c < N; ++c) {
        // Copies element i out of the array and returns the component c of it, which gives the
        // shared check plain numbers to compare.
        const bool ok = arrayComponentPasses(pairs[c], modes[c], n, [&](int i) {
            E e;
            array.select(i, &e);
            return coordinate(e, c);
        });
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool Kwo3DPointValidator::validate()
{
    // Only the value type is named; the number of components is deduced from the size of c_, so
    // the loop limit follows the array.
    return validateSingle<KwoPoint3D>(var_, c_, &KwoVariant::to3DPoint);
}
bool Kwo3DPlaneValidator::validate()
{
    return validateSingle<KwoPlane3D>(var_, c_, &KwoVariant::to3DPlane);
}
bool Kwo3DPointArrayValidator::validate()
{
    return validateArray<KwoPoint3DArray, KwoPoint3D>(var_, c_, length_, mode_, &KwoVariant::to3DPointArray);
}
bool Kwo3DPlaneArrayValidator::validate()
{
    return validateArray<KwoPlane3DArray, KwoPlane3D>(var_, c_, length_, mode_, &KwoVariant::to3DPlaneArray);
}

bool KwoBoolArrayValidator::validate()
{
    if (!var_)
        return false;
    if (!var_->isInUse())
        return true;
    // Comes before the condition is examined, so an invalid variable fails under every condition,
    // ConditionInvalid included.
    if (!var_->valid())
        return false;
    KwoVariant v;
    // The result is kept and not returned on, because a disabled variable reports failure but
    // still delivers its elements, and those are tested below.
    const bool readOk = read(&v);
    KwoBoolArray a;
    v.toBoolArray(&a);
    const int n = a.length();
    if (!length_.inclusive(n))
        return false;
    if (!valueOn_)
        return true;
    if (condition_ == ConditionInvalid && readOk)
        return false;
    const bool target = condition_ == ConditionTrue;
    // As in arrayComponentPasses, an empty array passes the whole criteria and fails the part
    // criteria.
    if (mode_ == KwoCriteriaWhole) {
        for (int i = 0; i < n; ++i)
            if (a[i] != target)
                return false;
        return true;
    }
    for (int i = 0; i < n; ++i)
        if (a[i] == target)
            return true;
    return false;
}

bool KwoStringArrayValidator::validate()
{
    if (!var_)
        return false;
    if (!var_->isInUse())
        return true;
    KwoVariant v;
    if (!read(&v))
        return false;
    KwoStringArray a;
    v.toStringArray(&a);
    const int n = a.length();
    if (!length_.inclusive(n))
        return false;
    if (!valueOn_)
        return true;
    // The elements are compared as one joined text, not one by one: "ab" and "c" match "abc". How
    // the text is divided among the elements makes no difference.
    if (mode_ == KwoCriteriaWhole && !regexpOn_)
        return a.join(KwoString("")) == value_;
    // Reached only for the part criteria: one element containing the value is enough, and an empty
    // array fails.
    if (!regexpOn_) {
        for (int i = 0; i < n; ++i)
            if (a[i].indexOf(value_, 0, KwoString::CaseSensitive) >= 0)
                return true;
        return false;
    }
    KwoRegExp rx(value_, KwoRegExp::CaseSensitive, KwoRegExp::RegExp);
    // With a pattern the mode only chooses between an exact match and a search inside the element;
    // either way every element has to match. For the pattern "b" in part mode, "abc" matches but
    // "xyz" ends the loop with false. An empty array passes.
    for (int i = 0; i < n; ++i) {
        const bool ok
            = mode_ == KwoCriteriaWhole ? rx.exactMatch(a[i]) : rx.indexIn(a[i], 0, KwoRegExp::CaretAtZero) >= 0;
        if (!ok)
            return false;
    }
    return true;
}
