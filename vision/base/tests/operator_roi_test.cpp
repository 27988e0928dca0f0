// The operator ROI: defaults, element lists, element copies, the default ROI and referenced values.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_operator.h"
#include "visionbasics/kwo_operator_roi.h"
#include "visionbasics/kwo_variable_private.h"
#include "visionbasics/roi_references.h"

#include <gtest/gtest.h>

namespace {

std::string str(const KwoString& s)
{
    return s.toUtf8().constData();
}

KwoString formatText(const KwoOperatorROIElement& e)
{
    // The cast makes the null pointer select the constructor that takes an operator.
    KwoVariable format(static_cast<KwoOperator*>(nullptr));
    e.d_ptr()->getFormatVariable(&format);
    KwoVariant v;
    format.getValue(&v);
    KwoString s;
    v.toString(&s);
    return s;
}

// A value variable referencing source with the format.
KwoVariable valueOf(KwoVariable& source, const KwoRefFormat& f, KwoVariable::VariableType type = KwoVariable::Number)
{
    // The format picks the part of the source to read, such as one array element. A refused
    // reference is reported as a test failure, but the variable is still returned.
    KwoVariable v(type, "v", "", nullptr);
    v.setUseReference(true);
    EXPECT_TRUE(v.addReference(source, f));
    return v;
}

} // namespace

TEST(OperatorROI, DefaultsListAndDefaultText)
{
    KwoOperatorROI roi;
    KwoOperatorROIPrivate& d = *roi.d_ptr();
    EXPECT_TRUE(d.enabled());
    EXPECT_TRUE(d.isMaskEnabled());
    EXPECT_TRUE(d.SyncMaskROIAlignEnabled());
    EXPECT_FALSE(d.supportMultiROIs());
    EXPECT_FALSE(d.ROIAlignmentEnabled());
    EXPECT_FALSE(d.MaskAlignmentEnabled());
    EXPECT_EQ(roi.ROICount(), -1);
    KwoOperatorROIElement e;
    // Inserting at an index equal to the length is refused, here at 0 in an empty list and below
    // at 1 with one element. addElement is the call that makes the list grow.
    EXPECT_FALSE(roi.insertElement(0, e));
    // Called twice to show that the default ROI does not pile up: one element remains.
    roi.setDefaultROI();
    roi.setDefaultROI();
    ASSERT_EQ(roi.countElements(), 1);
    ASSERT_TRUE(roi.getElement(0, &e));
    EXPECT_FALSE(e.isMask());
    EXPECT_FALSE(e.d_ptr()->useValVariable());
    // Compared letter for letter, including the five decimals of CenterX against six in the other
    // fields. A leading C marks a constant.
    EXPECT_EQ(str(formatText(e)),
        "ShapeType:02;Data:{CenterX:C500.00000,CenterY:C500.000000,Width:C1000.000000,Height:C1000.000000}@@");
    // The default text reads as one rectangle from (0, 0) to (1000, 1000).
    const KwoShapeArray shapes = d.getShape(QString::fromUtf8(formatText(e).toUtf8().constData()), 0);
    ASSERT_EQ(shapes.length(), 1);
    KwoPoint a, b;
    ASSERT_TRUE(shapes[0].toRect1(&a, &b));
    // Centre 500 minus half the width of 1000 gives 0, and 500 plus half the height gives 1000.
    EXPECT_EQ(a.x(), 0.0);
    EXPECT_EQ(b.y(), 1000.0);

    EXPECT_FALSE(roi.insertElement(1, e));
    // Moving an element onto itself succeeds, while a target past the last element is refused.
    EXPECT_TRUE(roi.moveElement(0, 0));
    EXPECT_FALSE(roi.moveElement(0, 1));
    KwoOperatorROIElement untouched;
    // The mask flag is set beforehand so that an overwrite by the failing getElement would show.
    untouched.setIsMask(true);
    EXPECT_FALSE(roi.getElement(1, &untouched));
    EXPECT_TRUE(untouched.isMask());

    KwoVariable number(KwoVariable::Number, "n", "", nullptr), before(static_cast<KwoOperator*>(nullptr));
    d.getROIAlignReference(&before);
    // A Number variable is not taken as the alignment reference. The call reports nothing; the
    // unchanged private object is the only sign.
    d.setROIAlignReference(number);
    KwoVariable after(static_cast<KwoOperator*>(nullptr));
    d.getROIAlignReference(&after);
    EXPECT_EQ(after.d_ptr(), before.d_ptr());

    // A copy takes the elements but not the ROI count, which is back at -1.
    roi.setROICount(4);
    KwoOperatorROI copy(roi);
    EXPECT_EQ(copy.ROICount(), -1);
    EXPECT_EQ(copy.countElements(), 1);
}

TEST(OperatorROI, ElementCopiesOwnShapesAndShareValues)
{
    KwoOperatorROIElement a;
    KwoShape circle;
    circle.fromCircle(KwoPoint(), 3);
    a.setShape(circle);
    KwoVariableArray* values = nullptr;
    a.d_ptr()->getValVariableArr(&values);
    KwoVariable shared(KwoVariable::Number, "s", "", nullptr);
    values->push_back(shared);

    // The copy gets its own shape, so the rectangle set on b leaves a circle in a. The value
    // variables are handles to the same private object in both, so a value changed through one
    // element shows in the other.
    KwoOperatorROIElement b = a;
    KwoShape rect;
    rect.fromRect1(KwoPoint(), KwoPoint());
    b.setShape(rect);
    KwoShape seen;
    ASSERT_TRUE(a.getShape(&seen));
    EXPECT_EQ(seen.shapeType(), KwoShape::Circle);
    KwoVariableArray* bValues = nullptr;
    b.d_ptr()->getValVariableArr(&bValues);
    ASSERT_EQ(bValues->length(), 1);
    EXPECT_EQ((*bValues)[0].d_ptr(), shared.d_ptr());
    a = a; // self-assignment changes nothing
    ASSERT_TRUE(a.getShape(&seen));
    EXPECT_EQ(seen.shapeType(), KwoShape::Circle);

    KwoShapeArray list;
    list.push_back(circle);
    KwoVariable shapes(KwoVariable::ShapeArray, "list", "", nullptr);
    shapes.setValue(KwoVariant(list));
    // Giving the element a shape variable is enough to make isUseRef true. The true result of
    // setShape below therefore does not tell whether the shape was stored.
    a.d_ptr()->setVariable(shapes);
    EXPECT_TRUE(a.isUseRef());
    EXPECT_TRUE(a.setShape(circle)); // a ShapeArray shape variable keeps its value
}

TEST(ROIReferences, PathsNumbersAndShapes)
{
    KwoString mainId("main");
    KwoSection section(mainId);
    section.setName("Main");
    KwoOperator op;
    op.setName("Op1");
    op.setParent(&section);
    KwoVariable pt(KwoVariable::Point, "Pt", "", &op);
    QString path;
    // dimY selects one coordinate and adds ".y" to the path; none refers to the whole value and
    // adds nothing.
    KwoRefFormat dimY = KwoRefFormat::PToN(KwoRefFormat::Dim2D_Y), none = KwoRefFormat::PToP();
    visionbase::variablePath(pt, path, none);
    EXPECT_EQ(path, QStringLiteral("Main.Op1.Pt"));
    visionbase::variablePath(pt, path, dimY);
    EXPECT_EQ(path, QStringLiteral("Main.Op1.Pt.y"));
    KwoVariable speed(KwoVariable::Number, "Speed", "", nullptr);
    // A variable without an operator has no section or operator name to show. The path starts with
    // "Env" when this flag is set and with "Vars" otherwise.
    speed.d_ptr()->setIsEnv(true);
    visionbase::variablePath(speed, path, none);
    EXPECT_EQ(path, QStringLiteral("Env.Speed"));
    KwoNumberArray n;
    n.push_back(KwoNumber(4.5));
    KwoVariable arr(KwoVariable::NumberArray, "A", "", nullptr);
    arr.setValue(KwoVariant(n));
    KwoRefFormat idx3 = KwoRefFormat::NArrToN(3), idx0 = KwoRefFormat::NArrToN(0), idx1 = KwoRefFormat::NArrToN(1);
    // The path is built from the format alone: index 3 is printed although the array has one
    // entry.
    visionbase::variablePath(arr, path, idx3);
    EXPECT_EQ(path, QStringLiteral("Vars.A[3]"));

    EXPECT_EQ(visionbase::referencedNumber(arr, idx0), 4.5);
    EXPECT_EQ(visionbase::referencedNumber(arr, idx1), visionbase::kFailValue);
    // The cast makes a dimension other than x and y, which reads as the fail value.
    KwoRefFormat dim2 = KwoRefFormat::PToN(static_cast<KwoRefFormat::Dim2D>(2));
    EXPECT_EQ(visionbase::referencedNumber(pt, dim2), visionbase::kFailValue);
    speed.setValue(KwoVariant(2.0));
    // A disabled variable gives the fail value even though it holds 2.0.
    speed.setEnabled(false);
    EXPECT_EQ(visionbase::referencedNumber(speed, none), visionbase::kFailValue);

    // Through an element's value variables: the fail value is used like any other number.
    KwoOperatorROIElement element;
    KwoVariableArray* values = nullptr;
    element.d_ptr()->getValVariableArr(&values);
    // Position in this list is the number used after R in the text: R0 reads entry 0 and gives
    // 4.5, R1 reads index 7 of a one-entry array and gives the fail value.
    values->push_back(valueOf(arr, KwoRefFormat::NArrToN(0)));
    values->push_back(valueOf(arr, KwoRefFormat::NArrToN(7)));
    KwoOperatorROI roi;
    roi.addElement(element);
    const KwoShapeArray ok = roi.d_ptr()->getShape("ShapeType:04;Data:{CenterX:C0,CenterY:C0,Radius:R0}@@", 0);
    ASSERT_EQ(ok.length(), 1);
    double r = 0;
    ok[0].toCircle(nullptr, &r);
    EXPECT_EQ(r, 4.5);
    const KwoShapeArray failed = roi.d_ptr()->getShape("ShapeType:04;Data:{CenterX:C0,CenterY:C0,Radius:R1}@@", 0);
    // The circle is still made, with the fail value as its radius, so a caller cannot detect a bad
    // reference by looking for an empty list.
    ASSERT_EQ(failed.length(), 1);
    failed[0].toCircle(nullptr, &r);
    EXPECT_EQ(r, visionbase::kFailValue);
    // Element 5 does not exist, yet the text still gives one shape. Its radius is not checked.
    EXPECT_EQ(roi.d_ptr()->getShape("ShapeType:04;Data:{CenterX:C0,CenterY:C0,Radius:R0}@@", 5).length(), 1);
}
