// KwoNumber: kinds, conversions and the carried range and step.
#include "variantdata/number.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A number carries its value together with a maximum, a minimum and a step. These defaults apply
// when a caller sets none.
TEST(KwoNumber, DefaultIsIntegerZeroWithDefaultRange)
{
    const KwoNumber n;
    EXPECT_EQ(n.numType(), KwoNumber::Integer);
    EXPECT_EQ(n.toInt(), 0);
    EXPECT_EQ(n.toLongLong(), 0);
    EXPECT_EQ(n.toDouble(), 0.0);
    EXPECT_EQ(n.maxValue(), 999999.0);
    EXPECT_EQ(n.minValue(), -999999.0);
    EXPECT_EQ(n.step(), 1.0);
}

// In the table, kind 0 is Integer and 1 is Real. Reals are cut towards zero, so -2.7 gives -2. The
// integer 4294967297 is 2^32 + 1: toInt() keeps the low 32 bits, giving 1, whereas out-of-range
// reals are clamped.
TEST(KwoNumber, ConversionsByKind)
{
    struct Case {
        KwoNumber n;
        int kind;
        int asInt;
        long long asLongLong;
        double asDouble;
    };
    const Case cases[] = {
        { KwoNumber(-2.7), 1, -2, -2, -2.7 },
        { KwoNumber(2.7f), 1, 2, 2, static_cast<double>(2.7f) },
        { KwoNumber(4294967297LL), 0, 1, 4294967297LL, 4294967297.0 },
        { KwoNumber(-1L), 0, -1, -1, -1.0 },
        { KwoNumber(7), 0, 7, 7, 7.0 },
        // Reals outside the target range saturate instead of being undefined.
        { KwoNumber(1e300), 1, std::numeric_limits<int>::max(), std::numeric_limits<long long>::max(), 1e300 },
        { KwoNumber(-1e300), 1, std::numeric_limits<int>::min(), std::numeric_limits<long long>::min(), -1e300 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.n.numType(), c.kind);
        EXPECT_EQ(c.n.toInt(), c.asInt);
        EXPECT_EQ(c.n.toLongLong(), c.asLongLong);
        // Expects a 64-bit long; a 32-bit one couldn't hold 4294967297.
        EXPECT_EQ(c.n.toLong(), c.asLongLong);
        EXPECT_EQ(c.n.toDouble(), c.asDouble);
    }
    // NaN fails every ordered comparison, so clamping by comparison alone wouldn't catch it before
    // the cast. The result is pinned to the smallest int.
    const KwoNumber nan(std::nan(""));
    EXPECT_EQ(nan.toInt(), std::numeric_limits<int>::min());
}

// Setting a maximum below the value changes nothing: 7 stays 7 under a maximum of 5. Copies and
// assignments take the range and step along.
TEST(KwoNumber, RangeIsCarriedNotEnforced)
{
    KwoNumber n(7);
    n.setMaxValue(5.0);
    EXPECT_EQ(n.toInt(), 7);
    n.setMaxValue(10.0);
    n.setMinValue(2.0);
    n.setStep(0.5);
    const KwoNumber copy(n);
    KwoNumber assigned;
    assigned = n;
    for (const KwoNumber* c : std::initializer_list<const KwoNumber*> { &copy, &assigned }) {
        EXPECT_EQ(c->maxValue(), 10.0);
        EXPECT_EQ(c->minValue(), 2.0);
        EXPECT_EQ(c->step(), 0.5);
        EXPECT_EQ(c->toInt(), 7);
    }
    // Switches the kind to Real but keeps the range. The earlier copy doesn't follow and still
    // reads 7.
    n.fromDouble(1.5);
    EXPECT_EQ(n.numType(), KwoNumber::Real);
    EXPECT_EQ(n.maxValue(), 10.0);
    EXPECT_EQ(n.toDouble(), 1.5);
    EXPECT_EQ(copy.toInt(), 7);
}

} // namespace
