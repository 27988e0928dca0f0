// The reference graph: acceptance, repeated targets, removal signals, loops and the reference-list text.
#include "visionbasics/kwo_operator.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// The new variable has no parent, and the handle returned holds the one count that refCount()
// reports before any reference is added.
KwoVariable make(KwoVariable::VariableType t, const char* name = "v")
{
    return KwoVariable(t, name, "", nullptr);
}
} // namespace

TEST(ReferenceGraph, AcceptanceRules)
{
    KwoVariable n = make(KwoVariable::Number), m = make(KwoVariable::Number), arr = make(KwoVariable::NumberArray),
                arr2 = make(KwoVariable::NumberArray), var = make(KwoVariable::VariantArray),
                str = make(KwoVariable::String), barr = make(KwoVariable::BoolArray), b = make(KwoVariable::Bool);
    KwoRefFormat f = KwoRefFormat::NToN();
    KwoRefFormat info = KwoRefFormat::BToB();
    KwoVariable got;
    // A Number takes a Number, and an array takes either a single element, with the format of the
    // element, or another array with an array format.
    ASSERT_TRUE(m.addReference(n, f));
    ASSERT_TRUE(arr.addReference(n, f));
    ASSERT_TRUE(arr2.addReference(arr, KwoRefFormat::NArrToNArr(0, -1)));
    // The format expects a String source but n is a Number, so the reference is refused.
    EXPECT_FALSE(str.addReference(n, KwoRefFormat::SToS()));
    ASSERT_TRUE(var.addReference(str, KwoRefFormat::VariantToVariant()));
    // The same format was accepted for the String source above, yet replacing that source with a
    // Number is refused.
    EXPECT_FALSE(var.replaceReference(0, n, KwoRefFormat::VariantToVariant()));
    ASSERT_TRUE(barr.addReference(b, KwoRefFormat::BToB()));

    // info starts as a Bool format, so reading Number from it shows that the call overwrote it.
    // The array's entry further down keeps its element type Bool, not BoolArray.
    ASSERT_TRUE(m.getReferenceInfo(0, got, &info));
    EXPECT_EQ(got.d_ptr(), n.d_ptr());
    EXPECT_EQ(info.dstType(), KwoVariable::Number);
    ASSERT_TRUE(barr.getReferenceInfo(0, got, &info));
    EXPECT_EQ(info.dstType(), KwoVariable::Bool);
    EXPECT_FALSE(m.getReferenceInfo(1, got, &info));
}

TEST(ReferenceGraph, TargetAddedTwiceCountsTwice)
{
    KwoVariable t = make(KwoVariable::Number), v = make(KwoVariable::Number);
    ASSERT_TRUE(v.addReference(t, KwoRefFormat::NToN()));
    ASSERT_TRUE(v.addReference(t, KwoRefFormat::NToN()));
    EXPECT_EQ(v.referenceCount(), 2);
    EXPECT_EQ(t.d_ptr()->referrerCount(), 2);
    // One count for the local handle and one for each of the two references. Every entry holds its
    // target separately.
    EXPECT_EQ(t.d_ptr()->refCount(), 3);
    // A start of -1 finds the later of the two entries, and a start past the end finds none.
    EXPECT_EQ(v.indexOfReference(t, -1), 1);
    EXPECT_EQ(v.indexOfReference(t, 2), -1);

    QSignalSpy removed(v.d_ptr(), &KwoVariablePrivate::removeReferenceSignal);
    // Removes every entry of the target, with one signal each. Both signals carry 0, because the
    // second entry has moved to the front by the time it goes.
    v.removeReference(t);
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed[0][0].toInt(), 0);
    EXPECT_EQ(removed[1][0].toInt(), 0);
    EXPECT_EQ(v.referenceCount(), 0);
    EXPECT_EQ(t.d_ptr()->refCount(), 1);

    v.addReference(t, KwoRefFormat::NToN());
    // Removal by index sends no signal, so the spy's count stays at 2, but the target's counts are
    // still given back.
    EXPECT_TRUE(v.removeReferenceAt(0));
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(t.d_ptr()->referrerCount(), 0);
}

TEST(ReferenceGraph, ReleasingAReaderFreesItsTargets)
{
    KwoVariable t = make(KwoVariable::Number);
    {
        // The inner scope ends the reader while the target lives on. Its reference adds one count
        // to t, which must be back at 1 afterwards.
        KwoVariable v = make(KwoVariable::Number);
        v.addReference(t, KwoRefFormat::NToN());
        EXPECT_EQ(t.d_ptr()->refCount(), 2);
    }
    EXPECT_EQ(t.d_ptr()->refCount(), 1);
    EXPECT_EQ(t.d_ptr()->referrerCount(), 0);
}

TEST(ReferenceGraph, ClearAllRelationsBothWays)
{
    KwoVariable t = make(KwoVariable::Number), v = make(KwoVariable::Number), s = make(KwoVariable::Number);
    // t sits in the middle: v refers to it twice, and it refers to s. One call on t must remove
    // both incoming entries as well as the outgoing one, and correct the counts at each end.
    v.addReference(t, KwoRefFormat::NToN());
    v.addReference(t, KwoRefFormat::NToN());
    t.addReference(s, KwoRefFormat::NToN());
    t.d_ptr()->clearAllRelations();
    EXPECT_EQ(v.referenceCount(), 0);
    EXPECT_EQ(t.referenceCount(), 0);
    EXPECT_EQ(t.d_ptr()->referrerCount(), 0);
    EXPECT_EQ(s.d_ptr()->referrerCount(), 0);
}

TEST(ReferenceGraph, ReferencesThatCloseALoopAreRefused)
{
    KwoVariable a = make(KwoVariable::Number), b = make(KwoVariable::Number), c = make(KwoVariable::Number);
    // The shortest loop is a variable that refers to itself.
    EXPECT_FALSE(a.addReference(a, KwoRefFormat::NToN()));
    ASSERT_TRUE(a.addReference(b, KwoRefFormat::NToN()));
    ASSERT_TRUE(b.addReference(c, KwoRefFormat::NToN()));
    // a already reaches c through b, so this reference would close the ring a, b, c, a. The test
    // has to follow the whole chain, not just direct references.
    EXPECT_FALSE(c.addReference(a, KwoRefFormat::NToN()));
    KwoVariable d = make(KwoVariable::Number);
    ASSERT_TRUE(d.addReference(c, KwoRefFormat::NToN()));
    // Replacing a reference is tested for loops in the same way as adding one. The entry to c was
    // fine, but d in its place would refer to itself.
    EXPECT_FALSE(d.replaceReference(0, d, KwoRefFormat::NToN()));
    EXPECT_FALSE(c.replaceReference(0, a, KwoRefFormat::NToN()));
    EXPECT_EQ(a.referenceCount(), 1);
}

TEST(ReferenceGraph, ReferenceListText)
{
    KwoString sectionId("sec");
    KwoSection section(sectionId);
    KwoOperator op("op1");
    op.setParent(&section);
    KwoVariable a(KwoVariable::Number, "a", "", nullptr), pct(KwoVariable::Number, "%1%4", "", &op);
    KwoVariable v = make(KwoVariable::Number), w = make(KwoVariable::Bool);
    KwoString text("x");
    // The text is overwritten, not extended: "x" disappears even though there are no references to
    // list.
    v.d_ptr()->getRefStringArray(text);
    EXPECT_TRUE(text.isEmpty());
    v.addReference(a, KwoRefFormat::NToN());
    v.d_ptr()->getRefStringArray(text);
    // The fields are section, operator, name, options and a flag, joined by "@@". Without an
    // operator the first two are empty, and this format has no options, which leaves only the name
    // and the 0.
    EXPECT_TRUE(text == KwoString("@@@@a@@@@0"));
    // The values go into the record one after the other: a marker in a name takes a later value.
    w.addReference(pct, KwoRefFormat::NToB());
    w.addReference(a, KwoRefFormat::NToB());
    w.d_ptr()->getRefStringArray(text);
    EXPECT_EQ(std::string(text.toUtf8().constData()), "sec@@op1@@0@@0@@%5||@@@@a@@@@0");

    // The names show when a sign is taken for a marker: only when it is followed by a number that
    // a later value fills.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        { "a%4b", "@@@@ab@@@@0" }, // the empty option string fills the name's %4
        { "a%5", "@@@@a0@@@@0" }, // the flag fills both places
        { "50%", "@@@@50%@@@@0" }, // a lone sign is no marker
    };
    for (const auto& c : cases) {
        KwoVariable named(KwoVariable::Number, c.name, "", nullptr), reader = make(KwoVariable::Number);
        reader.addReference(named, KwoRefFormat::NToN());
        reader.d_ptr()->getRefStringArray(text);
        EXPECT_EQ(std::string(text.toUtf8().constData()), c.expected) << c.name;
    }
}

TEST(ReferenceGraph, OperatorDestructionDetachesOutputs)
{
    KwoVariable reader = make(KwoVariable::Number);
    KwoVariable out = make(KwoVariable::Number);
    {
        // The operator is declared before own, so it is destroyed after it, and its output list
        // still holds the variable then. The copy in out keeps the variable alive past the scope,
        // so its state can be checked.
        KwoOperator op("op");
        KwoVariable own(KwoVariable::Number, "o", "", &op);
        op.outputs().push_back(own);
        reader.addReference(own, KwoRefFormat::NToN());
        out = own;
    }
    // The reader loses its entry although it was never touched itself, and the surviving handle
    // reports a variable that is invalid and has no parent.
    EXPECT_EQ(reader.referenceCount(), 0);
    EXPECT_FALSE(out.isInUse());
    EXPECT_FALSE(out.valid());
    EXPECT_EQ(out.parent(), nullptr);
}

// A long chain held only by its head goes with the head, each variable after the one that held it, without
// nesting one free in the other.
TEST(ReferenceGraph, ReleasingTheHeadOfALongChainFreesItAll)
{
    // Two is the shortest chain, a head and its tail. At 200000, freeing each variable from inside
    // the one before it would risk exhausting the stack.
    for (int length : { 2, 1000, 200000 }) {
        SCOPED_TRACE(length);
        KwoVariable tail = make(KwoVariable::Number, "tail");
        {
            std::vector<KwoVariable> vars;
            for (int i = 0; i + 1 < length; ++i)
                vars.push_back(make(KwoVariable::Number));
            // The tail is also held outside the scope, so its counts can be read after the rest of
            // the chain is gone.
            vars.push_back(tail);
            // From the head on, so that each loop test finds a target of no references yet.
            for (size_t i = 0; i + 1 < vars.size(); ++i)
                ASSERT_TRUE(vars[i].addReference(vars[i + 1], KwoRefFormat::NToN()));
            // Only the head holds the rest of the chain now.
            KwoVariable head = vars.front();
            // Drops every handle but head and tail. The variables between stay alive only through
            // the reference from the one before.
            vars.clear();
            EXPECT_EQ(tail.d_ptr()->referrerCount(), 1);
            // One count for the outer handle and one for the reference from its neighbour. The
            // second must disappear when head leaves the scope, which shows that the release ran
            // the full length of the chain.
            EXPECT_EQ(tail.d_ptr()->refCount(), 2);
        }
        EXPECT_EQ(tail.d_ptr()->referrerCount(), 0);
        EXPECT_EQ(tail.d_ptr()->refCount(), 1);
    }
}
