// Result settings: defaults, shared variables, the kind rules of graphics and the list bounds.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_result_settings.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The getter comes in as a member pointer, so the pen and brush colours, normal and NG, share one
// formatter. to_string promotes each byte to int and prints it as a decimal number.
std::string rgba(
    const KwoGraphicElement& e, void (KwoGraphicElement::*get)(uint8_t*, uint8_t*, uint8_t*, uint8_t*) const)
{
    uint8_t r, g, b, a;
    (e.*get)(&r, &g, &b, &a);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
}

// The five applicability tests as "pbfsa" letters, "-" where false.
std::string applies(int kind)
{
    // The element is built from the kind alone, so the letters show what the kind decides before
    // any setter has run.
    const KwoGraphicElement e(kind);
    std::string s;
    s += e.penColorEnabled() ? 'p' : '-';
    s += e.brushColorEnabled() ? 'b' : '-';
    s += e.FontEnabled() ? 'f' : '-';
    s += e.pointSizeEnabled() ? 's' : '-';
    s += e.arrowSizeEnabled() ? 'a' : '-';
    return s;
}

} // namespace

TEST(ResultSettings, FilterAndSorterElements)
{
    KwoFilterElement f;
    // The start values differ from the expected defaults, so a getter that wrote nothing would be
    // noticed.
    double lo = -1, hi = -1;
    unsigned int prio = 9;
    KwoFilterElement::LogicType logic = KwoFilterElement::LogicOr;
    f.getMinimum(&lo);
    f.getMaximum(&hi);
    f.getLogicPriority(&prio);
    f.getLogicType(&logic);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 100.0);
    EXPECT_EQ(prio, 0u);
    EXPECT_EQ(logic, 0);
    KwoVariable v;
    f.getVariable(&v);
    EXPECT_EQ(v.variableType(), KwoVariable::Number);
    EXPECT_TRUE(v.name().isEmpty());
    EXPECT_EQ(v.parent(), nullptr);

    // 200 lies above the default maximum of 100 and is still accepted: a range may be stored with
    // its minimum over its maximum.
    f.setMinimum(200);
    KwoVariable mine(KwoVariable::Number, "m", "", nullptr), through;
    f.setVariable(mine);
    KwoFilterElement copy = f;
    copy.setMinimum(5);
    f.getMinimum(&lo);
    EXPECT_EQ(lo, 200.0); // stored unchecked, copies independent
    // The minimum was copied by value, but the variable is shared. The 7 set through the copy's
    // handle must therefore show up in mine, which was handed to the original element.
    copy.getVariable(&through);
    through.setValue(KwoVariant(7));
    KwoVariant seen;
    mine.getValue(&seen);
    int n = 0;
    seen.toInt(&n);
    EXPECT_EQ(n, 7); // one variable object behind both

    KwoSorterElement s;
    s.setOrder(KwoSorterElement::Descending);
    // The order is copied by value too, so changing the copy leaves the original descending.
    KwoSorterElement sc = s;
    sc.setOrder(KwoSorterElement::Ascending);
    KwoSorterElement::SortOrder o;
    s.getOrder(&o);
    EXPECT_EQ(o, KwoSorterElement::Descending);
}

TEST(ResultSettings, GraphicDefaultsAndKindRules)
{
    // The kind already decides the default brush: its alpha is 255 for kind 10 and 0 for kind 2,
    // with the same colour otherwise.
    const KwoGraphicElement region(10), circle(2);
    EXPECT_EQ(rgba(region, &KwoGraphicElement::getBrushColor), "0,255,0,255");
    EXPECT_EQ(rgba(region, &KwoGraphicElement::getNGBrushColor), "255,0,0,255");
    EXPECT_EQ(rgba(circle, &KwoGraphicElement::getBrushColor), "0,255,0,0");
    EXPECT_EQ(rgba(circle, &KwoGraphicElement::getNGBrushColor), "255,0,0,0");
    EXPECT_EQ(rgba(circle, &KwoGraphicElement::getPenColor), "0,255,0,255");
    EXPECT_EQ(rgba(circle, &KwoGraphicElement::getNGPenColor), "255,0,0,255");
    EXPECT_EQ(circle.pointSize(), 5);
    EXPECT_EQ(circle.arrowSize(), 7);
    EXPECT_EQ(circle.lineWidth(), 0);
    EXPECT_TRUE(circle.isEnableDisplay());
    // Filled beforehand, so a null name afterwards proves that the getter overwrote it.
    KwoString name("x");
    circle.getName(&name);
    EXPECT_TRUE(name.isNull());
    KwoFont font;
    circle.getFont(&font);
    EXPECT_EQ(font.size(), 24);

    // Neighbouring kinds pin the edges of the rules. 99 answers no to everything, 100 and 299 take
    // pen and brush, and 300 is back to the pen alone. Point size applies to 100 but not to 299.
    struct Case {
        int kind;
        const char* tests;
    } cases[] = { { 99, "-----" }, { 10, "-b---" }, { 100, "pb-s-" }, { 299, "pb---" }, { 300, "p----" },
        { 5, "p----" }, { 7, "p----" }, { 9, "p----" }, { 0, "p--s-" }, { 11, "p-f--" }, { 12, "p---a" } };
    for (const auto& c : cases)
        EXPECT_EQ(applies(c.kind), c.tests) << c.kind;

    // Assignment must carry the kind along: kind 0 has a point size and no font, kind 11 the
    // reverse.
    KwoGraphicElement point(0);
    point = KwoGraphicElement(11);
    EXPECT_TRUE(point.FontEnabled());
    EXPECT_FALSE(point.pointSizeEnabled());
}

TEST(ResultSettings, ListBounds)
{
    // The two lists start out differently: a filter is enabled by default, a sorter is not.
    EXPECT_TRUE(KwoOperatorFilter().enabled());
    EXPECT_FALSE(KwoOperatorSorter().enabled());
    KwoOperatorFilter list;
    EXPECT_FALSE(list.insertElement(0, KwoFilterElement()));
    EXPECT_EQ(list.countElements(), 0);
    KwoFilterElement e;
    for (double m : { 1.0, 2.0, 3.0 }) {
        e.setMinimum(m);
        list.addElement(e);
    }
    e.setMinimum(9);
    // With three elements, 3 is already out of range for an insert. The insert at 0 then makes
    // four, which is why the loop below tries 4 as the first position past the end.
    EXPECT_FALSE(list.insertElement(3, e));
    EXPECT_TRUE(list.insertElement(0, e));
    KwoFilterElement out;
    double m = 0;
    ASSERT_TRUE(list.getElement(0, &out));
    out.getMinimum(&m);
    EXPECT_EQ(m, 9.0);
    for (int i : { -1, 4 }) {
        EXPECT_FALSE(list.removeElement(i));
        EXPECT_FALSE(list.replaceElement(i, e));
        EXPECT_FALSE(list.getElement(i, &out));
    }
    KwoOperatorFilter other;
    other = list;
    // Clearing the assigned list must leave the source with its four elements.
    other.clearElements();
    EXPECT_EQ(list.countElements(), 4);
}
