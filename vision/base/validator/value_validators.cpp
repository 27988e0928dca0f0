// validate() and connect of the value validators.
#include "variantdata/variantdata.h"
#include "visionbasics/value_validators.h"

KwoValueValidatorBase::~KwoValueValidatorBase() { delete var_; }

bool KwoValueValidatorBase::connectTo(KwoVariable* v, int servedType, bool requireInUse) {
  if (!v || (requireInUse && !v->isInUse()) || v->variableType() != servedType) return false;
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
bool arrayComponentPasses(const KwoLimitPair& pair, KwoVariableValidator::KwoCriteriaMode mode, int n, Get get) {
  if (!pair.anyOn()) return true;
  if (mode == KwoVariableValidator::KwoCriteriaWhole) {
    for (int i = 0; i < n; ++i)
      if (!pair.inclusive(get(i))) return false;
    return true;
  }
  for (int i = 0; i < n; ++i)
    if (pair.strict(get(i))) return true;
  return false;
}

}  // namespace

bool KwoNumberValidator::validate() {
  if (!var_ || !var_->isInUse()) return false;
  if (!pair_.anyOn()) return true;
  KwoVariant v;
  if (!read(&v)) return false;
  KwoNumber n;
  v.toNumber(&n);
  return pair_.inclusive(n.toDouble());
}

bool KwoPointValidator::validate() {
  if (!var_) return false;
  if (!var_->isInUse() || !(x_.anyOn() || y_.anyOn())) return true;
  KwoVariant v;
  if (!read(&v)) return false;
  KwoPoint p;
  v.toPoint(&p);
  return x_.inclusive(p.x()) && y_.inclusive(p.y());
}

bool KwoNumberArrayValidator::validate() {
  // An unconnected validator fails, like the number validator; one out of use passes.
  if (!var_) return false;
  if (!var_->isInUse() || !(pair_.anyOn() || length_.anyOn())) return true;
  KwoVariant v;
  if (!read(&v)) return false;
  KwoNumberArray a;
  v.toNumberArray(&a);
  const int n = a.length();
  if (!length_.inclusive(n)) return false;
  return arrayComponentPasses(pair_, mode_, n, [&](int i) { return a[i].toDouble(); });
}

bool KwoPointArrayValidator::validate() {
  if (!var_) return false;
  if (!var_->isInUse() || !(x_.anyOn() || y_.anyOn() || length_.anyOn())) return true;
  KwoVariant v;
  if (!read(&v)) return false;
  KwoPointArray a;
  v.toPointArray(&a);
  const int n = a.length();
  if (!length_.inclusive(n)) return false;
  // A part match of one component no longer ends the validation: every switched-on component counts.
  return arrayComponentPasses(x_, xMode_, n, [&](int i) { return a[i].x(); }) &&
         arrayComponentPasses(y_, yMode_, n, [&](int i) { return a[i].y(); });
}

bool KwoBoolValidator::validate() {
  if (!var_) return false;
  if (!var_->isInUse()) return true;
  KwoVariant v;
  if (!read(&v)) return condition_ == ConditionInvalid;
  bool b = false;
  v.toBool(&b);
  return (b && condition_ == ConditionTrue) || (!b && condition_ == ConditionFalse);
}

bool KwoStringValidator::validate() {
  if (!var_) return false;
  if (!var_->isInUse()) return true;
  KwoVariant v;
  if (!read(&v)) return false;
  KwoString t;
  v.toString(&t);
  if (!length_.inclusive(t.length())) return false;
  if (!valueOn_) return true;
  if (regexpOn_) {
    KwoRegExp rx(value_, KwoRegExp::CaseSensitive, KwoRegExp::RegExp);
    return mode_ == KwoCriteriaWhole ? rx.exactMatch(t) : rx.indexIn(t, 0, KwoRegExp::CaretAtZero) >= 0;
  }
  return mode_ == KwoCriteriaWhole ? t == value_ : t.indexOf(value_, 0, KwoString::CaseSensitive) >= 0;
}
