// Preprocess elements and the chain: recognised types, parameters, list operations and runs.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_preprocessor.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using E = KwoPreprocessElement;

// An element as a tool makes it: a Number "n" and the Bool flag "on".
struct ToolElement : E {
    // The tests rely on the order of the parameters: index 0 is "n" and index 1 is "on". The cast
    // lets a test pass a number such as 35 or -1 that the element doesn't recognise.
    ToolElement(int type, bool on)
        : E(static_cast<ElementType>(type))
    {
        KwoVariable n(KwoVariable::Number, "n", "", nullptr), flag(KwoVariable::Bool, "on", "", nullptr);
        flag.setValue(KwoVariant(on));
        params_.push_back(n);
        params_.push_back(flag);
    }
};

// Returns a handle to the element's own variable, which is why tests can compare its d_ptr() to
// see whether a parameter was swapped. The index isn't checked, so it has to exist.
KwoVariable param(const E& e, int i)
{
    KwoVariableArray p;
    e.getParam(p);
    return p[i];
}

// A value that can't be read as a Bool comes out as false, since b is set before the conversion.
bool boolOf(KwoVariable v)
{
    KwoVariant out;
    v.getValue(&out);
    bool b = false;
    out.toBool(&b);
    return b;
}

// The chain's entries as their element types, "a,b,c".
std::string order(const KwoPreprocessor& chain)
{
    // Each entry is copied into a scratch element whose starting type doesn't matter, because
    // select() overwrites it. The comma goes before every entry but the first, so an empty chain
    // gives an empty text.
    std::string s;
    for (int i = 0; i < chain.countElements(); ++i) {
        E e(E::FirstType);
        chain.select(i, &e);
        s += (i ? "," : "") + std::to_string(e.type());
    }
    return s;
}

} // namespace

TEST(PreprocessElement, RecognisedTypesAndTheEnabledFlag)
{
    // The values sit on both sides of the recognised ranges: 34 and 35, 99 and 100, 120 and 121,
    // and -1 below 0.
    struct Case {
        int type;
        bool recognised;
    } cases[] = { { 0, true }, { 34, true }, { 100, true }, { 120, true }, { 35, false }, { 99, false }, { 121, false },
        { -1, false } };
    for (const auto& c : cases) {
        ToolElement e(c.type, true);
        // The flag is true in every case, so a false result here comes from the type alone.
        EXPECT_EQ(e.isEnabled(), c.recognised) << c.type;
        e.setEnabled(false);
        // For an unrecognised type setEnabled() leaves the flag alone: type 35 still reads true
        // here, while type 34 reads false.
        EXPECT_EQ(boolOf(param(e, 1)), !c.recognised) << c.type;
        EXPECT_FALSE(e.isEnabled());
    }
    E bare(E::FirstType);
    EXPECT_FALSE(bare.isEnabled()); // no parameters, no flag
    // With no flag to write to, this call has to return without touching anything.
    bare.setEnabled(true);

    // A copy shares the parameter variables.
    ToolElement original(3, true);
    E copy = original;
    copy.setEnabled(false);
    EXPECT_FALSE(original.isEnabled());

    KwoImage in, out;
    KwoShape region;
    // ToolElement doesn't override exec(), so the base version answers, and it reports failure as
    // -1.
    EXPECT_EQ(original.exec(in, region, out), -1);
}

TEST(PreprocessElement, TakingParameters)
{
    ToolElement e(0, true);
    KwoVariable n2(KwoVariable::Number, "n", "", nullptr), wrong(KwoVariable::Number, "on", "", nullptr);
    // Two entries match the element's count, so types are compared by position: the second is a
    // Number where the element holds a Bool, and the whole list is refused.
    KwoVariableArray sameCountWrongType;
    sameCountWrongType.push_back(n2);
    sameCountWrongType.push_back(wrong);
    const KwoVariable before = param(e, 0);
    EXPECT_FALSE(e.setParam(sameCountWrongType));
    EXPECT_TRUE(param(e, 0).d_ptr() == before.d_ptr()); // nothing taken, earlier positions included

    KwoVariable byName(KwoVariable::Number, "n", "", nullptr), otherCase(KwoVariable::Bool, "ON", "", nullptr);
    // One entry against two parameters: the counts differ, so the entry is placed by its name and
    // "on" keeps its old variable.
    KwoVariableArray one;
    one.push_back(byName);
    EXPECT_TRUE(e.setParam(one));
    EXPECT_TRUE(param(e, 0).d_ptr() == byName.d_ptr());
    // Three entries keep this list on the path that matches by name. "ON" differs from "on" in
    // case, so nothing is replaced, yet the call still succeeds.
    KwoVariableArray caseOnly;
    caseOnly.push_back(otherCase);
    caseOnly.push_back(otherCase);
    caseOnly.push_back(otherCase);
    EXPECT_TRUE(e.setParam(caseOnly));
    EXPECT_FALSE(param(e, 1).d_ptr() == otherCase.d_ptr());
    // An empty list is accepted as well and leaves both parameters in place.
    KwoVariableArray none, count;
    EXPECT_TRUE(e.setParam(none));
    e.getParam(count);
    EXPECT_EQ(count.length(), 2);

    KwoVariable flag(KwoVariable::Bool, "on", "", nullptr);
    KwoVariableArray same;
    same.push_back(byName);
    same.push_back(flag);
    ASSERT_TRUE(e.setParam(same));
    // Set only after setParam(), so the element can see true only if it shares this variable.
    flag.setValue(KwoVariant(true));
    EXPECT_TRUE(e.isEnabled()); // the caller's variable is the element's
}

TEST(Preprocessor, ListOperations)
{
    KwoPreprocessor chain;
    // Insertion needs an existing entry at the index: it fails on an empty chain, and below at
    // index 3 of three entries. Appending is left to push_back().
    EXPECT_FALSE(chain.insert(0, E(E::FirstType)));
    for (int t : { 1, 2, 3 })
        chain.push_back(E(static_cast<E::ElementType>(t)));
    EXPECT_FALSE(chain.insert(3, E(E::FirstType)));
    E out(E::FirstType);
    for (int i : { -1, 3 }) {
        EXPECT_FALSE(chain.removeAt(i));
        EXPECT_FALSE(chain.replace(i, E(E::FirstType)));
        EXPECT_FALSE(chain.select(i, &out));
    }
    // The second index is the place where the entry ends up: moving 0 to 2 takes 1 out of "1,2,3"
    // and gives "2,3,1". A move onto itself succeeds, and an index past the end changes nothing.
    struct Case {
        int from, to;
        bool ok;
        const char* order;
    } moves[] = { { 0, 2, true, "2,3,1" }, { 2, 0, true, "3,1,2" }, { 1, 1, true, "1,2,3" }, { 0, 3, false, "1,2,3" } };
    for (const auto& m : moves) {
        KwoPreprocessor c;
        for (int t : { 1, 2, 3 })
            c.push_back(E(static_cast<E::ElementType>(t)));
        EXPECT_EQ(c.move(m.from, m.to), m.ok);
        EXPECT_EQ(order(c), m.order);
    }

    KwoPreprocessor shared;
    // Assignment shares the list: the entry appended through shared brings chain from three to
    // four as well. Self-assignment must not release that list.
    shared = chain;
    shared.push_back(E(E::FirstType));
    EXPECT_EQ(chain.countElements(), 4);
    shared = shared;
    EXPECT_EQ(shared.countElements(), 4);
}

TEST(Preprocessor, Runs)
{
    // Twelve bytes back a 4 by 3 image with one byte per pixel. The width of 4 later tells a
    // passed-through image from an empty one.
    unsigned char pixels[12] = {};
    KwoImage in(pixels, 4, 3, 4, 1, KwoImage::U8), out;
    KwoShape region;
    KwoPointCloud cloudIn, cloudOut;
    KwoPreprocessor empty;
    // With no entries the range 5 to 9 isn't held against the chain, and the input becomes the
    // output.
    EXPECT_TRUE(empty.exec(in, region, out, 5, 9));
    EXPECT_EQ(out.width(), 4);
    EXPECT_TRUE(empty.exec(cloudIn, region, cloudOut, 0, 3)); // nothing to run: passed through

    // Only disabled or unrecognised entries: the input passes, whatever the kind and the range.
    KwoPreprocessor idle;
    idle.push_back(ToolElement(0, false));
    // The flag is on, but type 50 isn't recognised, so this entry counts as disabled too.
    idle.push_back(ToolElement(50, true));
    out = KwoImage();
    EXPECT_TRUE(idle.exec(in, region, out, 5, 1));
    EXPECT_EQ(out.width(), 4);
    EXPECT_TRUE(idle.exec(cloudIn, region, cloudOut, 0, -1)); // disabled entries do not run on clouds

    KwoPreprocessor active;
    active.push_back(ToolElement(0, false));
    active.push_back(ToolElement(1, true));
    // Entry 0 is disabled and entry 1 enabled. The range 0 to 0 covers only the disabled one and
    // passes the input on, while 0 to 2 reaches past the last entry and fails. The output is reset
    // before each run, so a failed run must leave it at width 0.
    struct Case {
        int first, last;
        bool ok;
    } cases[] = { { -5, -1, false }, { 2, 1, false }, { 2, -1, false }, { 0, 2, false }, { 0, 0, true } };
    for (const auto& c : cases) {
        out = KwoImage();
        EXPECT_EQ(active.exec(in, region, out, c.first, c.last), c.ok) << c.first << " " << c.last;
        // No enabled entry in range: the input passes instead of an empty image.
        EXPECT_EQ(out.width(), c.ok ? 4 : 0);
    }
    // One enabled entry is enough to make the run on a cloud fail, whereas the idle chain above
    // let the cloud through.
    EXPECT_FALSE(active.exec(cloudIn, region, cloudOut, -1, -1));
}
