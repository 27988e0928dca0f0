// KwoNumber: the value with its kind, range and step, and its list.
#include "variantdata/number.h"

#include "list_array.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Holds a number as either a 64-bit integer or a double in one union, with kind telling which
// member is live. The setters write value and kind together, and the conversions test kind before
// they read the union. Range and step are stored beside the value and neither clamp nor round it,
// and the from calls leave them as they are. Copying a number copies the whole record, range and
// step included, so two numbers do not share one.
struct KwoNumber::Record {
    union {
        int64_t i;
        double r;
    } value { 0 };
    int kind = Integer;
    double maximum = 999999.0;
    double minimum = -999999.0;
    double step = 1.0;

    void setInt(int64_t v)
    {
        value.i = v;
        kind = Integer;
    }
    void setReal(double v)
    {
        value.r = v;
        kind = Real;
    }
};

namespace {

// Truncation toward zero that stays defined: out of range saturates, NaN gives the lowest value.
template <class I> I truncated(double v)
{
    // NaN has to be caught first: both comparisons below are false for it, so it would reach the
    // cast, which is undefined for NaN.
    if (std::isnan(v))
        return std::numeric_limits<I>::min();
    const double lo = static_cast<double>(std::numeric_limits<I>::min());
    const double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (v <= lo)
        return std::numeric_limits<I>::min();
    if (v >= hi)
        return std::numeric_limits<I>::max();
    // Only values strictly between the limits get here; -2.7 becomes -2.
    return static_cast<I>(v);
}

} // namespace

KwoNumber::KwoNumber()
    : d_(std::make_unique<Record>())
{
}
KwoNumber::KwoNumber(int v)
    : KwoNumber()
{
    d_->setInt(v);
}
KwoNumber::KwoNumber(long v)
    : KwoNumber()
{
    d_->setInt(v);
}
KwoNumber::KwoNumber(long long v)
    : KwoNumber()
{
    d_->setInt(v);
}
KwoNumber::KwoNumber(float v)
    : KwoNumber()
{
    d_->setReal(v);
}
KwoNumber::KwoNumber(double v)
    : KwoNumber()
{
    d_->setReal(v);
}
KwoNumber::KwoNumber(const KwoNumber& other)
    : d_(std::make_unique<Record>(*other.d_))
{
}
KwoNumber& KwoNumber::operator=(const KwoNumber& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoNumber::~KwoNumber() = default;

void KwoNumber::fromInt(int v)
{
    d_->setInt(v);
}
void KwoNumber::fromLong(long v)
{
    d_->setInt(v);
}
void KwoNumber::fromLongLong(long long v)
{
    d_->setInt(v);
}
void KwoNumber::fromFloat(float v)
{
    d_->setReal(v);
}
void KwoNumber::fromDouble(double v)
{
    d_->setReal(v);
}

int KwoNumber::toInt() const
{
    // An integer keeps its low 32 bits, while a real saturates: the integer 4294967301 gives 5,
    // the real 4294967301.0 gives 2147483647.
    return d_->kind == Integer ? static_cast<int>(static_cast<uint32_t>(d_->value.i)) : truncated<int>(d_->value.r);
}
long KwoNumber::toLong() const
{
    return static_cast<long>(toLongLong());
}
long long KwoNumber::toLongLong() const
{
    return d_->kind == Integer ? d_->value.i : truncated<long long>(d_->value.r);
}
float KwoNumber::toFloat() const
{
    return d_->kind == Integer ? static_cast<float>(d_->value.i) : static_cast<float>(d_->value.r);
}
double KwoNumber::toDouble() const
{
    // Integers beyond 2^53 in magnitude may be rounded here, since a double has 53 significant
    // bits.
    return d_->kind == Integer ? static_cast<double>(d_->value.i) : d_->value.r;
}

void KwoNumber::setMaxValue(double v)
{
    d_->maximum = v;
}
void KwoNumber::setMinValue(double v)
{
    d_->minimum = v;
}
void KwoNumber::setStep(double v)
{
    d_->step = v;
}
double KwoNumber::maxValue() const
{
    return d_->maximum;
}
double KwoNumber::minValue() const
{
    return d_->minimum;
}
double KwoNumber::step() const
{
    return d_->step;
}
int KwoNumber::numType() const
{
    return d_->kind;
}

KWO_DEFINE_LIST_ARRAY(KwoNumberArray, KwoNumber, false)
KWO_DEFINE_LIST_INDEX(KwoNumberArray, KwoNumber)

const KwoNumber& KwoNumberArray::at(int i) const
{
    return d_->list.at(i);
}
