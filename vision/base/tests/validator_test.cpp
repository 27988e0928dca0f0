// Validators: the limit-pair tables, connection rules, the list, and the criteria of arrays.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_operator.h"
#include "visionbasics/value_validators.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Ordered comparisons with NaN are false, so a test written as "reject when above the limit" would
// let it through. The cases below pin down that it fails.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the variable's type from the value itself, so the two agree and setValue has no type
// mismatch to refuse.
KwoVariable var(const KwoVariant& v)
{
    KwoVariable x(static_cast<KwoVariable::VariableType>(v.variantType()), "x", "", nullptr);
    x.setValue(v);
    return x;
}

// Returns a preset result and counts its calls through a pointer, which lets a test see which
// entries a list reached. The counter belongs to the caller and must outlive the validator.
struct Fixed : KwoVariableValidator {
    bool result;
    int* calls;
    Fixed(bool r, int* c)
        : result(r)
        , calls(c)
    {
    }
    // The list's validate() doesn't look at the type, so this number has no effect on the result.
    int type() override { return 99; }
    bool validate() override
    {
        ++*calls;
        return result;
    }
};

KwoNumberArray numbers(std::initializer_list<double> list)
{
    KwoNumberArray a;
    for (double d : list)
        a.push_back(KwoNumber(d));
    return a;
}

} // namespace

TEST(LimitPair, InclusiveAndStrictTables)
{
    // With lt 10 and gt 20 the passing values lie outside the gap, so 5 and 25 pass and 15 fails.
    // With 20 and 10 they lie between the limits, so 15 passes. The two tables differ only when q
    // equals a limit. Equal limits count as a band of one value: 10 passes inclusively, and
    // nothing passes strictly.
    struct Case {
        double lt, gt;
        double q;
        bool inclusive, strict;
    } cases[] = {
        { 10, 20, 5, true, true },
        { 10, 20, 10, true, false },
        { 10, 20, 15, false, false },
        { 10, 20, 20, true, false },
        { 10, 20, 25, true, true },
        { 20, 10, 5, false, false },
        { 20, 10, 10, true, false },
        { 20, 10, 15, true, true },
        { 20, 10, 25, false, false },
        { 10, 10, 10, true, false },
        { 10, 10, kNaN, false, false },
    };
    for (const auto& c : cases) {
        KwoLimitPair p { c.lt, true, c.gt, true };
        EXPECT_EQ(p.inclusive(c.q), c.inclusive) << c.lt << " " << c.gt << " " << c.q;
        EXPECT_EQ(p.strict(c.q), c.strict) << c.lt << " " << c.gt << " " << c.q;
    }
    // The greater-than value 0 is switched off and must not take part: 5 passes because it equals
    // the one active limit.
    KwoLimitPair onlyLess { 5, true, 0, false };
    EXPECT_TRUE(onlyLess.inclusive(5));
    EXPECT_FALSE(onlyLess.inclusive(5.0001));
    EXPECT_FALSE(onlyLess.inclusive(kNaN)); // a NaN fails an enabled limit
}

TEST(Validators, NumberValidator)
{
    KwoNumberValidator v;
    EXPECT_FALSE(v.validate()); // unconnected
    KwoVariable x = var(KwoVariant(0));
    KwoVariable arr = var(KwoVariant(numbers({})));
    EXPECT_FALSE(v.connect(nullptr));
    ASSERT_TRUE(v.connect(&x));
    // A refused connect must leave the earlier connection in place, so the next line still finds
    // the object behind x.
    EXPECT_FALSE(v.connect(&arr));
    EXPECT_EQ(v.getVariable()->d_ptr(), x.d_ptr());
    // No limit values are set, so the cases rest on the validator's defaults: 0 and 100 pass, -1
    // and 101 fail.
    v.enableLessThan(true);
    v.enableGreaterThan(true);
    for (auto [value, ok] :
        { std::pair { 0.0, true }, { 100.0, true }, { -1.0, false }, { 101.0, false }, { kNaN, false } }) {
        x.setValue(KwoVariant(value));
        EXPECT_EQ(v.validate(), ok) << value;
    }
    // An invalid variable can't be read, so validation fails while a limit is on. Once both limits
    // are off, validate() returns true before it reads, and the same invalid variable passes.
    x.setValid(false);
    EXPECT_FALSE(v.validate());
    v.enableLessThan(false);
    v.enableGreaterThan(false);
    EXPECT_TRUE(v.validate());
    // The number validator refuses to connect to a variable that is not in use.
    KwoVariable out = var(KwoVariant(1));
    out.setInUse(false);
    EXPECT_FALSE(KwoNumberValidator().connect(&out));
}

TEST(Validators, UnconnectedValidatorsFail)
{
    // No limits are switched on here, yet the result must be false: the missing connection is
    // tested before the shortcuts that let a validator without active limits pass.
    KwoNumberArrayValidator na;
    KwoStringValidator s;
    KwoPointValidator p;
    KwoBoolValidator b;
    KwoVarScriptValidator script;
    EXPECT_FALSE(na.validate());
    EXPECT_FALSE(s.validate());
    EXPECT_FALSE(p.validate());
    EXPECT_FALSE(b.validate());
    EXPECT_FALSE(script.validate());
}

TEST(Validators, NumberArrayCriteria)
{
    // Mode 0 is the whole criteria and 1 the part criteria. An empty array passes the first, as no
    // element breaks the limit, and fails the second, as no element meets it. The upper limit is
    // the default: 200 breaks it for the whole criteria, while 1 is enough for part. The value 100
    // separates the two tests, since whole includes the limit and part demands a value strictly
    // inside it.
    struct Case {
        std::initializer_list<double> values;
        int mode;
        bool ok;
    } cases[] = {
        { {}, 0, true },
        { {}, 1, false },
        { { 1, 50, 200 }, 0, false },
        { { 1, 50, 200 }, 1, true },
        { { 100 }, 0, true },
        { { 100 }, 1, false },
        { { kNaN }, 0, false },
        { { kNaN }, 1, false },
    };
    for (const auto& c : cases) {
        KwoVariable x = var(KwoVariant(numbers(c.values)));
        KwoNumberArrayValidator v;
        ASSERT_TRUE(v.connect(&x));
        v.enableLessThan(true);
        v.setValueMode(static_cast<KwoVariableValidator::KwoCriteriaMode>(c.mode));
        EXPECT_EQ(v.validate(), c.ok) << c.mode;
    }
    KwoVariable x = var(KwoVariant(numbers({})));
    KwoNumberArrayValidator v;
    v.connect(&x);
    // Setting a length limit doesn't switch it on; the value is only stored. What fails the
    // validation is the enabled lower limit, since the empty array has length 0 and 1 is required.
    v.setLengthLessThan(3);
    EXPECT_EQ(v.lengthLessThan(), 3);
    v.setLengthGreaterThan(1);
    v.enableLengthGreaterThan(true);
    EXPECT_FALSE(v.validate());
}

TEST(Validators, PartMatchDoesNotEndTheValidation)
{
    KwoPointArray a;
    KwoPoint p;
    p.setX(20);
    p.setY(5);
    a.push_back(p);
    p.setX(0);
    p.setY(-1);
    a.push_back(p);
    KwoVariable x = var(KwoVariant(a));
    KwoPointArrayValidator v;
    ASSERT_TRUE(v.connect(&x));
    // Only X gets the part criteria. The first point satisfies it with 20 > 10, and the Y test
    // must still run afterwards: 5 is above the limit 0. With the Y limit off, the X match alone
    // decides.
    v.setValueXMode(KwoVariableValidator::KwoCriteriaPart);
    v.setXGreaterThan(10);
    v.enableXGreaterThan(true);
    v.setYLessThan(0);
    v.enableYLessThan(true);
    EXPECT_FALSE(v.validate()); // (20, 5) fails Y under the whole criteria
    v.enableYLessThan(false);
    EXPECT_TRUE(v.validate());
}

TEST(Validators, PointBoolAndString)
{
    KwoPoint pt;
    // No X limit is on, so 500 doesn't matter. The y of 10 equals its limit and passes, because
    // single points are tested inclusively.
    pt.setX(500);
    pt.setY(10);
    KwoVariable px = var(KwoVariant(pt));
    KwoPointValidator pv;
    pv.connect(&px);
    pv.setYLessThan(10);
    pv.enableYLessThan(true);
    EXPECT_TRUE(pv.validate());
    pt.setX(0);
    pt.setY(11);
    // The validator sees the new point without a new connect, because its own handle shares the
    // variable object with px.
    px.setValue(KwoVariant(pt));
    EXPECT_FALSE(pv.validate());
    // Out of use means nothing to check, so the same failing point now passes. The number
    // validator differs here: it fails for a variable out of use.
    px.setInUse(false);
    EXPECT_TRUE(pv.validate());

    KwoVariable bx = var(KwoVariant(true));
    KwoBoolValidator bv;
    ASSERT_TRUE(bv.connect(&bx));
    EXPECT_TRUE(bv.validate());
    // This condition asks for an unreadable variable. The readable true fails it, and making bx
    // invalid turns the result to true.
    bv.setConditon(KwoBoolValidator::ConditionInvalid);
    EXPECT_FALSE(bv.validate());
    bx.setValid(false);
    EXPECT_TRUE(bv.validate());
    // A readable value passes only under the true or false condition that matches it, so any other
    // condition value fails.
    bv.setConditon(static_cast<KwoBoolValidator::ConditionMode>(3));
    bx.setValid(true);
    EXPECT_FALSE(bv.validate());

    // Whole means the entire text must match, part that a match somewhere is enough. This holds
    // for plain text and for the pattern "a.c" alike: "abcd" fails as a whole, "xabcx" passes in
    // part.
    struct Case {
        const char* text;
        int mode;
        bool regexp;
        bool ok;
    } cases[] = {
        { "abc", 0, false, true },
        { "ABC", 0, false, false },
        { "abcd", 0, false, false },
        { "xabcx", 1, false, true },
        { "abc", 0, true, true },
        { "abcd", 0, true, false },
        { "xabcx", 1, true, true },
    };
    for (const auto& c : cases) {
        KwoVariable sx = var(KwoVariant(c.text));
        KwoStringValidator sv;
        sv.connect(&sx);
        sv.enableValueLimit(true);
        sv.enableRegexp(c.regexp);
        sv.setValueString(c.regexp ? "a.c" : "abc");
        sv.setValueMode(static_cast<KwoVariableValidator::KwoCriteriaMode>(c.mode));
        EXPECT_EQ(sv.validate(), c.ok) << c.text;
    }
}

TEST(ValidatorList, StopsAtTheFirstFailure)
{
    int calls[3] = { 0, 0, 0 };
    Fixed a(true, &calls[0]), b(false, &calls[1]), c(true, &calls[2]);
    KwoOperator op("op");
    KwoOperatorValidator* list = nullptr;
    op.getValidator(&list);
    // An empty list passes. The null added next is kept as an entry and skipped by validate(), so
    // it takes index 0 in the position checks below.
    EXPECT_TRUE(list->validate());
    list->add(nullptr);
    EXPECT_TRUE(list->validate());
    list->add(&a);
    list->add(&b);
    list->add(&c);
    op.setOutPutPageVisible(false);
    EXPECT_FALSE(list->validate());
    // The second validator returned false, so the third must not have been called.
    EXPECT_EQ(calls[2], 0);
    EXPECT_EQ(list->at(-1), nullptr);
    EXPECT_EQ(list->at(list->count()), nullptr);
    // Same result and same counter as a, but entries are compared by address, so it is not found.
    Fixed other(true, &calls[0]);
    EXPECT_FALSE(list->remove(&other));
    // The list now holds null, a, b, c, a. Removing a takes out only its first occurrence, leaving
    // null, b, c, a, hence b at index 1 and a at index 3.
    list->add(&a);
    EXPECT_TRUE(list->remove(&a));
    EXPECT_EQ(list->at(1), &b);
    EXPECT_EQ(list->at(3), &a);
}

TEST(Validators, BoolArrayConditionsAndCriteria)
{
    auto flags = [](std::initializer_list<bool> list) {
        KwoBoolArray a;
        for (bool b : list)
            a.push_back(b);
        return a;
    };
    // The condition is left at its default, under which true elements match: one true is enough in
    // mode 1, and one false is too many in mode 0. The empty array again passes mode 0 and fails
    // mode 1.
    struct Case {
        std::initializer_list<bool> values;
        int mode;
        bool ok;
    } cases[] = {
        { { false, false }, 1, false },
        { { false, true }, 1, true },
        { {}, 1, false },
        { {}, 0, true },
        { { true, false }, 0, false },
    };
    for (const auto& c : cases) {
        KwoVariable x = var(KwoVariant(flags(c.values)));
        KwoBoolArrayValidator v;
        ASSERT_TRUE(v.connect(&x));
        v.enableValueLimit(true);
        v.setValueMode(static_cast<KwoVariableValidator::KwoCriteriaMode>(c.mode));
        EXPECT_EQ(v.validate(), c.ok) << c.mode << " " << c.values.size();
    }
    KwoVariable x = var(KwoVariant(flags({ false })));
    KwoBoolArrayValidator v;
    v.connect(&x);
    v.enableValueLimit(true);
    v.setConditon(KwoBoolArrayValidator::ConditionFalse);
    // Reading a disabled variable reports failure but still copies the elements, and the validator
    // goes on with that copy.
    x.setEnabled(false);
    EXPECT_TRUE(v.validate()); // its own elements are tested
    // An invalid variable fails before the condition is looked at, so even ConditionInvalid gives
    // false here, unlike in the single Bool validator.
    x.setValid(false);
    v.setConditon(KwoBoolArrayValidator::ConditionInvalid);
    EXPECT_FALSE(v.validate());
}

TEST(Validators, StringArrayValueTests)
{
    auto texts = [](std::initializer_list<const char*> list) {
        KwoStringArray a;
        for (const char* s : list)
            a.push_back(KwoString(s));
        return a;
    };
    // Without a pattern, mode 0 compares the joined text: "ab" and "c" together match "abc", while
    // "a" and "b" fall short. Mode 1 needs one element containing the value. With a pattern each
    // element has to match, also in mode 1, so "xyz" fails the last row although "abc" contains
    // "b".
    struct Case {
        std::initializer_list<const char*> values;
        const char* value;
        int mode;
        bool regexp;
        bool ok;
    } cases[] = {
        { { "ab", "c" }, "abc", 0, false, true },
        { { "abc", "" }, "abc", 0, false, true },
        { { "a", "b" }, "abc", 0, false, false },
        { { "abc", "xyz" }, "b", 1, false, true },
        { { "abc", "xyz" }, "b", 1, true, false },
    };
    for (const auto& c : cases) {
        KwoVariable x = var(KwoVariant(texts(c.values)));
        KwoStringArrayValidator v;
        ASSERT_TRUE(v.connect(&x));
        v.enableValueLimit(true);
        v.setValueString(c.value);
        v.enableRegexp(c.regexp);
        v.setValueMode(static_cast<KwoVariableValidator::KwoCriteriaMode>(c.mode));
        EXPECT_EQ(v.validate(), c.ok) << c.value;
    }
    EXPECT_FALSE(KwoStringArrayValidator().validate());
}
