// Shared floating-point behaviour: limits, range checks, display notation and text forms.
#include "float_base.h"

#include "saturating_int.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace GenApi_3_4::detail {

// Puts the rules common to floating-point nodes around the readValue and writeValue of the derived
// class. A read checks access, fetches the value and, with verify, tests it against the limits; a
// write checks access, limits and step before anything is written. Limits come from a linked node,
// else a fixed element, else the derived class, and are then narrowed by the imposed ones. Integer
// and text access both pass through getFloat and setFloat, so the same checks apply.
void FloatBase::resolve()
{
    Node::resolve();
    pMin_ = refNode("pMin");
    pMax_ = refNode("pMax");
    pInc_ = refNode("pInc");
    min_.read(*this, "Min");
    max_.read(*this, "Max");
    inc_.read(*this, "Inc");
}

double FloatBase::getFloat(bool verify, bool ignoreCache)
{
    double v = 0;
    {
        Busy busy(*this);
        checkReadable();
        v = readValue(verify, ignoreCache);
    }
    // Busy covers the read alone; the limits, which may involve other nodes, are evaluated after
    // its scope has closed.
    if (verify)
        checkReadRange(v);
    return v;
}

void FloatBase::checkReadRange(double v)
{
    // Both bounds are inclusive. NaN compares false with either, so it passes.
    if (v < floatMin() || v > floatMax())
        throw OUT_OF_RANGE_EXCEPTION("Node '%s' reads %g, outside [%g, %g]", name().c_str(), v, floatMin(), floatMax());
}

int64_t FloatBase::getInt(bool verify, bool ignoreCache)
{
    const double v = getFloat(verify, ignoreCache);
    // NaN and the infinities have no integer form and read as 0.
    if (!std::isfinite(v))
        return 0;
    // The clamp keeps the value inside the int64_t range, which ends near 9.223e18, so llround
    // cannot overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(std::llround(std::clamp(v, -9.2e18, 9.2e18)));
}

void FloatBase::setFloat(double value, bool verify)
{
    checkWritable();
    // Rejected even without verify; the range comparisons below would let NaN through.
    if (std::isnan(value))
        throw INVALID_ARGUMENT_EXCEPTION("Node '%s': value is not a number", name().c_str());
    if (verify) {
        const double lo = floatMin(), hi = floatMax();
        if (value < lo)
            throw OUT_OF_RANGE_EXCEPTION(
                "Value = %g must be equal or greater than Min = %g : node '%s'", value, lo, name().c_str());
        if (value > hi)
            throw OUT_OF_RANGE_EXCEPTION(
                "Value = %g must be equal or smaller than Max = %g : node '%s'", value, hi, name().c_str());
        if (floatHasInc()) {
            const double inc = floatInc();
            // A zero or negative step disables the test and avoids a division by zero.
            if (inc > 0) {
                // A millionth of a step, and what the double arithmetic of a value many fine steps away can miss.
                const double steps = (value - lo) / inc;
                // With lo 0 and inc 0.1, a value of 0.3 gives steps just under 3 and passes, while
                // 0.25 gives 2.5 and throws. For a value of 1e9 and inc 0.001 the second term is
                // about 0.0009, far above the fixed millionth.
                const double slack = 1e-6 + (std::fabs(value) + std::fabs(lo)) / inc * 4 * DBL_EPSILON;
                if (std::fabs(steps - std::round(steps)) > slack)
                    throw OUT_OF_RANGE_EXCEPTION("Value = %g must be a multiple of Inc = %g above Min = %g : node '%s'",
                        value, inc, lo, name().c_str());
            }
        }
    }
    Busy busy(*this);
    writeValue(value, verify);
}

double FloatBase::floatMin()
{
    Depth depth(*this);
    const double v = pMin_ ? pMin_->getFloat(false, false) : (min_.present ? min_.get(*this) : naturalMin());
    // An imposed minimum can only narrow the range: with a Min of 10, imposing 5 leaves 10 and
    // imposing 20 gives 20.
    return std::max(v, imposedMin_);
}

double FloatBase::floatMax()
{
    Depth depth(*this);
    const double v = pMax_ ? pMax_->getFloat(false, false) : (max_.present ? max_.get(*this) : naturalMax());
    return std::min(v, imposedMax_);
}

// Must agree with the sources floatInc draws on, since callers ask here before they use the step.
bool FloatBase::floatHasInc()
{
    return pInc_ || inc_.present || naturalHasInc();
}

double FloatBase::floatInc()
{
    Depth depth(*this);
    if (pInc_)
        return pInc_->getFloat(false, false);
    if (inc_.present)
        return inc_.get(*this);
    return naturalInc();
}

int64_t FloatBase::intMin()
{
    // An unlimited node has a minimum near -1.8e308, which the clamp brings to -9.2e18 before the
    // conversion.
    return saturatingInt(std::clamp(floatMin(), -9.2e18, 9.2e18));
}
int64_t FloatBase::intMax()
{
    return saturatingInt(std::clamp(floatMax(), -9.2e18, 9.2e18));
}

std::string FloatBase::getText(bool verify, bool ignoreCache)
{
    const double v = getFloat(verify, ignoreCache);
    const int precision = static_cast<int>(std::clamp<int64_t>(GetDisplayPrecision(), 0, 30));
    // Large enough for the longest fixed form: sign, 309 digits, point, 30 decimals and terminator
    // make 342 bytes.
    char buf[400];
    switch (GetDisplayNotation()) {
    case fnFixed:
        std::snprintf(buf, sizeof buf, "%.*f", precision, v);
        break;
    case fnScientific:
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        break;
    default:
        // Here precision counts significant digits, not decimals: 1234567 with 6 becomes
        // 1.23457e+06.
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        break;
    }
    return buf;
}

void FloatBase::setText(const std::string& text, bool verify)
{
    double v = 0;
    // Text that does not parse is refused whether or not verify is set.
    if (!parseNumber(text, v))
        throw INVALID_ARGUMENT_EXCEPTION("Node '%s': '%s' is not a number", name().c_str(), text.c_str());
    setFloat(v, verify);
}

void FloatBase::SetValue(double Value, bool Verify)
{
    auto lk = lock();
    setFloat(Value, Verify);
}

double FloatBase::GetValue(bool Verify, bool IgnoreCache)
{
    auto lk = lock();
    return getFloat(Verify, IgnoreCache);
}

double FloatBase::GetMin()
{
    auto lk = lock();
    return floatMin();
}

double FloatBase::GetMax()
{
    auto lk = lock();
    return floatMax();
}

bool FloatBase::HasInc()
{
    auto lk = lock();
    return floatHasInc();
}

EIncMode FloatBase::GetIncMode()
{
    auto lk = lock();
    return floatHasInc() ? fixedIncrement : noIncrement;
}

double FloatBase::GetInc()
{
    auto lk = lock();
    // Asked first because floatInc would otherwise return the natural step, 0 by default, as if it
    // were real.
    if (!floatHasInc())
        throw RUNTIME_EXCEPTION("Node '%s' has no increment", name().c_str());
    return floatInc();
}

double_autovector_t FloatBase::GetListOfValidValues(bool)
{
    return {};
}

ERepresentation FloatBase::GetRepresentation()
{
    auto lk = lock();
    const std::string r = text("Representation", "PureNumber");
    // Any other text, known or not, falls back to PureNumber.
    return r == "Linear" ? Linear : (r == "Logarithmic" ? Logarithmic : PureNumber);
}

gcstring FloatBase::GetUnit() const
{
    auto lk = lock();
    return text("Unit");
}

EDisplayNotation FloatBase::GetDisplayNotation() const
{
    auto lk = lock();
    const std::string n = text("DisplayNotation", "Automatic");
    return n == "Fixed" ? fnFixed : (n == "Scientific" ? fnScientific : fnAutomatic);
}

int64_t FloatBase::GetDisplayPrecision() const
{
    auto lk = lock();
    return integer("DisplayPrecision", 6);
}

// Each call replaces the earlier imposed minimum, so a lower value widens the range again, down to
// the node's own limit.
void FloatBase::ImposeMin(double Value)
{
    auto lk = lock();
    imposedMin_ = Value;
    changed(); // formulas that read this limit recompute
}

void FloatBase::ImposeMax(double Value)
{
    auto lk = lock();
    imposedMax_ = Value;
    changed(); // formulas that read this limit recompute
}

} // namespace GenApi_3_4::detail
