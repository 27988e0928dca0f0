// The variable object and handle: start values, notifications, counts, and the variable list.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Counts the handler callbacks apart from the Qt signals, so a test can tell which of the two
// channels a change went through.
struct CountingHandler : KwoVariableEventHandler {
    int values = 0, states = 0;
    void valueChanged(const KwoVariable&) override { ++values; }
    void stateChanged(const KwoVariable&) override { ++states; }
};

// Builds a variable without an operator. The name "v" matters to the notification test, which sets
// the same name again and expects no signal.
KwoVariable make(KwoVariable::VariableType t)
{
    return KwoVariable(t, "v", "", nullptr);
}

} // namespace

TEST(Variable, NewVariablesReadTheirTypesDefault)
{
    KwoVariant v;
    // The targets here start with values other than the defaults (true, 5, "x", an x of 3), so a
    // conversion that wrote nothing would be noticed.
    bool b = true;
    ASSERT_TRUE(make(KwoVariable::Bool).getValue(&v));
    ASSERT_TRUE(v.toBool(&b));
    EXPECT_FALSE(b);
    KwoNumber n(5);
    ASSERT_TRUE(make(KwoVariable::Number).getValue(&v));
    ASSERT_TRUE(v.toNumber(&n));
    EXPECT_EQ(n.toInt(), 0);
    EXPECT_EQ(n.numType(), KwoNumber::Integer);
    KwoString s("x");
    ASSERT_TRUE(make(KwoVariable::String).getValue(&v));
    ASSERT_TRUE(v.toString(&s));
    EXPECT_TRUE(s.isEmpty());
    KwoPoint p;
    p.setX(3);
    ASSERT_TRUE(make(KwoVariable::Point).getValue(&v));
    ASSERT_TRUE(v.toPoint(&p));
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.y(), 0.0);
    // The cast selects the constructor that takes an operator; a variable made this way is a
    // Number.
    EXPECT_EQ(KwoVariable(static_cast<KwoOperator*>(nullptr)).variableType(), KwoVariable::Number);
}

TEST(Variable, TypesWithoutAValueReportNone)
{
    for (auto t : { KwoVariable::Shape3D, KwoVariable::Shape3DArray, KwoVariable::Char, KwoVariable::None }) {
        KwoVariable var = make(t);
        EXPECT_EQ(var.variableType(), KwoVariable::None) << t;
        // With no value type left, the variable accepts only an empty variant and refuses a
        // number.
        EXPECT_TRUE(var.setValue(KwoVariant()));
        EXPECT_FALSE(var.setValue(KwoVariant(1)));
    }
    for (auto t : { KwoVariable::Image, KwoVariable::RangeImage, KwoVariable::RangeImageArray })
        EXPECT_EQ(make(t).effectiveArea(), KwoVariable::AreaImage);
    EXPECT_EQ(make(KwoVariable::Number).effectiveArea(), KwoVariable::AreaWhole);
}

TEST(Variable, NotificationMatrix)
{
    KwoVariable var = make(KwoVariable::String);
    KwoVariablePrivate* d = var.d_ptr();
    CountingHandler h;
    var.installEventHandler(&h);
    // The spies count Qt signals while h counts handler calls. Neither is reset between steps, so
    // the expected counts below are running totals.
    QSignalSpy value(d, &KwoVariablePrivate::valueChanged), state(d, &KwoVariablePrivate::stateChanged),
        name(d, &KwoVariablePrivate::nameChanged), group(d, &KwoVariablePrivate::groupNameChanged);

    EXPECT_FALSE(var.setValue(KwoVariant(1))); // wrong type: nothing at all
    EXPECT_EQ(h.values + value.count(), 0);
    EXPECT_TRUE(var.setValue(KwoVariant("a")));
    EXPECT_EQ(h.values, 1);
    EXPECT_EQ(value.count(), 1);

    var.setValid(false); // handler, no signal
    EXPECT_EQ(h.states, 1);
    EXPECT_EQ(state.count(), 0);
    var.setInUse(false); // signal, no handler
    EXPECT_EQ(h.states, 1);
    EXPECT_EQ(state.count(), 1);

    // The variable is already called "v", so setting an equal name emits nothing; only the change
    // to "w" does. The group name follows the same rule: two equal calls give one signal.
    KwoString same("v"), other("w");
    d->setName(same);
    EXPECT_EQ(name.count(), 0);
    d->setName(other);
    EXPECT_EQ(name.count(), 1);
    var.setGroupName("g");
    var.setGroupName("g");
    EXPECT_EQ(group.count(), 1);

    d->changeValue(KwoVariant(2)); // replaces the type, silently
    // setValue refused a number for this variable earlier; changeValue takes it and switches the
    // type. Both counters stay at 1 from the accepted "a".
    EXPECT_EQ(var.variableType(), KwoVariable::Number);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(h.values, 1);
}

TEST(Variable, InvalidOrDisabledReadCopiesButFails)
{
    KwoVariable var = make(KwoVariable::Number);
    var.setValue(KwoVariant(7));
    for (int which = 0; which < 2; ++which) {
        // Each pass gets a new variable, so the invalid state of pass 0 doesn't mix with the
        // disabled state of pass 1.
        KwoVariable v = make(KwoVariable::Number);
        v.setValue(KwoVariant(7));
        which ? v.setEnabled(false) : v.setValid(false);
        KwoVariant out;
        int i = 0;
        // The result says the value must not be relied on, yet out receives the 7. Callers have to
        // check the return value, since a filled output is no proof of success.
        EXPECT_FALSE(v.getValue(&out));
        ASSERT_TRUE(out.toInt(&i));
        EXPECT_EQ(i, 7);
    }
}

TEST(Variable, HandlesShareAndCount)
{
    KwoVariable a = make(KwoVariable::Number);
    KwoVariable b = a;
    // Copying a handle shares the object and raises its count, so the 9 set through b is read
    // through a.
    EXPECT_EQ(a.d_ptr()->refCount(), 2);
    b.setValue(KwoVariant(9));
    KwoVariant out;
    int i = 0;
    a.getValue(&out);
    out.toInt(&i);
    EXPECT_EQ(i, 9);
    // Assigning a handle to itself, or to one that already shares its object, must leave the count
    // at 2; a lost reference would destroy the object too early.
    a = a;
    a = b;
    EXPECT_EQ(a.d_ptr()->refCount(), 2);
}

TEST(VariableArray, IndexRulesAndCopyOnWrite)
{
    KwoVariable a = make(KwoVariable::Number), b = make(KwoVariable::Bool);
    KwoVariableArray list;
    // insert needs an existing position: 0 fails on an empty list and 1 fails on a list of one.
    // Appending is left to push_back.
    EXPECT_FALSE(list.insert(0, a));
    list.push_back(a);
    EXPECT_FALSE(list.insert(1, b));
    EXPECT_TRUE(list.insert(0, b));
    EXPECT_EQ(list[0].d_ptr(), b.d_ptr());
    KwoVariable got;
    EXPECT_FALSE(list.removeAt(-1));
    EXPECT_FALSE(list.select(list.length(), &got));
    EXPECT_FALSE(list.swap(0, list.length()));
    EXPECT_TRUE(list.replace(1, a));

    // Removing from the copy leaves the original at two entries. Only the list is separated, not
    // the variables: the copy's first entry is still the same object as the original's second.
    KwoVariableArray copy = list;
    copy.removeAt(0);
    EXPECT_EQ(list.length(), 2);
    EXPECT_EQ(copy[0].d_ptr(), list[1].d_ptr());

    // The list is source and target at once. Its two entries, b and a, must be added exactly once,
    // giving b, a, b, a.
    list.push_back(list);
    ASSERT_EQ(list.length(), 4);
    EXPECT_EQ(list[2].d_ptr(), b.d_ptr());
    EXPECT_EQ(list[3].d_ptr(), a.d_ptr());
}

// Positions and destinations from outside reach no element and write nothing, on an empty list too.
TEST(VariableArray, HostilePositionsAndNullDestinations)
{
    KwoVariable a = make(KwoVariable::Number);
    // length() is the first position past the end, 0 for the empty list and 1 for the other. The
    // int extremes are there to expose a range check that does arithmetic on the index.
    KwoVariableArray empty, one;
    one.push_back(a);
    for (const KwoVariableArray* list : { &empty, &one })
        for (int i : { std::numeric_limits<int>::min(), -1, list->length(), std::numeric_limits<int>::max() }) {
            SCOPED_TRACE(testing::Message() << list->length() << " elements, at " << i);
            // Indexing out of range still returns a variable, but it must not be the stored one.
            EXPECT_NE((*list)[i].d_ptr(), a.d_ptr());
            KwoVariable out;
            EXPECT_FALSE(list->select(i, &out));
        }
    // Position 0 exists, so it is the null destination that makes this fail; the next line checks
    // that the element is still in place.
    EXPECT_FALSE(one.select(0, nullptr));
    EXPECT_EQ(one[0].d_ptr(), a.d_ptr());
    EXPECT_FALSE(a.getValue(nullptr));
}
