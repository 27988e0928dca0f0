// Datum-plane fit settings: defaults, shared variables on copy, and the display shapes of both methods.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_datum_plane.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The position of a flag in the list is the index of the area or point it applies to.
KwoBoolArray flags(std::initializer_list<bool> list)
{
    KwoBoolArray a;
    for (bool b : list)
        a.push_back(b);
    return a;
}

KwoShape pointShape(double x)
{
    KwoPoint p;
    p.setX(x);
    KwoShape s;
    s.fromPoint(p);
    return s;
}

// centres(3) gives x = 0, 10 and 20. The tests count the shapes made from these points, so the
// number matters more than the positions.
KwoPointArray centres(int n)
{
    KwoPointArray a;
    for (int i = 0; i < n; ++i) {
        KwoPoint p;
        p.setX(i * 10);
        a.push_back(p);
    }
    return a;
}

// The variable takes its type from the value, so the cast relies on both enumerations using the
// same number for the types passed here. The null last argument leaves it without an owning
// operator.
KwoVariable holding(const KwoVariant& value)
{
    KwoVariable v(static_cast<KwoVariable::VariableType>(value.variantType()), "v", "", nullptr);
    v.setValue(value);
    return v;
}

// The kinds of the shapes in a list, "0 4 4".
std::string kinds(const KwoShapeArray& shapes)
{
    // An empty list gives "", so joining two empty results with a slash reads "/".
    std::string s;
    for (int i = 0; i < shapes.length(); ++i)
        s += (i ? " " : "") + std::to_string(shapes[i].shapeType());
    return s;
}

// One matrix with the given kind, three centres and the limit settings.
void oneMatrix(KwoOperator3DFitDatumPlane& d, int kind, bool limited, int limit)
{
    // One entry goes into each per-matrix setting, because dealMatrix builds nothing when the
    // lists differ in length.
    d.setCenterPointReferVar(holding(KwoVariant(centres(3))));
    d.setInnerOrWidthReferVar(holding(KwoVariant(2.0)), "w");
    d.setOuterOrHeightReferVar(holding(KwoVariant(3.0)), "h");
    d.setAngleRectReferVar(holding(KwoVariant(0.0)), "a");
    d.setLimiteNumReferVar(holding(KwoVariant(limit)), "n");
    KwoNumberArray k;
    k.push_back(KwoNumber(kind));
    d.setMatrixShapeArray(k);
    d.setIsLimitNums(flags({ limited }));
}

} // namespace

TEST(DatumPlane, DefaultsAndCopies)
{
    KwoOperator3DFitDatumPlane d;
    EXPECT_EQ(d.getMethod(), 0);
    EXPECT_EQ(d.getPointSourcesMethod2(), 0);
    EXPECT_EQ(d.getPointRangeSize(), 5);
    EXPECT_FALSE(d.getMatrixFlag() || d.getLimiteFlag() || d.useReference() || d.isVisible());
    EXPECT_EQ(d.getDisturbUp(), 100.0);
    EXPECT_EQ(d.getDisturbLow(), 100.0);
    EXPECT_EQ(d.getOffset(), 0.0);
    KwoVariant rate;
    d.getSampleRate().getValue(&rate);
    int r = 0;
    ASSERT_TRUE(rate.toInt(&r));
    EXPECT_EQ(r, 1);

    d.setDisturb(3.5, -1.0);
    EXPECT_EQ(d.getDisturbUp(), 3.5);
    EXPECT_EQ(d.getDisturbLow(), -1.0);
    // After this the getter has to read "text" as a number and gives 0.0, neither the 1 passed
    // next nor the earlier 3.5.
    d.setDisturbUpVar(holding(KwoVariant("text")));
    d.setDisturb(1, 1);
    EXPECT_EQ(d.getDisturbUp(), 0.0); // a String variable keeps its value

    KwoVariable centre = holding(KwoVariant(centres(1)));
    d.setCenterPointReferVar(centre);
    KwoVariableArray *centreList = nullptr, *limits = nullptr;
    // The getters hand out pointers to the operator's own lists, which is why limits, empty here,
    // shows the entry added further down.
    d.getCenterPointReferVarArray(&centreList);
    d.getLimiteNumReferVarArray(&limits);
    EXPECT_EQ(centreList->length(), 1);
    EXPECT_EQ(limits->length(), 0);
    d.setLimiteNumReferVar(holding(KwoVariant(1)), "n");
    EXPECT_NE(d.getLimiteNumReferVar().d_ptr(), (*limits)[0].d_ptr());

    KwoRangeImage empty; // holds no pixels: every position lies outside
    EXPECT_EQ(d.getHeightValue(empty, 0, 0), 0.0);
    KwoShape out;
    EXPECT_EQ(d.exec(empty, &out), -1);

    KwoOperator3DFitDatumPlane copy;
    // The method is set before the assignment and the offset after it: the first is carried over
    // by the copy, the second reaches the copy through the shared variable.
    d.setMethod(2);
    copy = d;
    EXPECT_EQ(copy.getMethod(), 2);
    d.setOffset(2.0);
    EXPECT_EQ(copy.getOffset(), 2.0); // one offset variable behind both
}

TEST(DatumPlane, AreaShapes)
{
    KwoRangeImage image;
    KwoShapeArray first, second;
    KwoOperator3DFitDatumPlane d;
    // The list starts with a shape in it, so the length of 0 shows that getGraphicsShape empties
    // its output even when the method yields nothing.
    first.push_back(pointShape(1));
    d.setMethod(3);
    d.getGraphicsShape(image, &first, &second);
    EXPECT_EQ(first.length(), 0);

    KwoShapeArray ab;
    ab.push_back(pointShape(1));
    KwoShape circle;
    circle.fromCircle(KwoPoint(), 1);
    ab.push_back(circle);
    d.setMethod(1);
    d.setShapeArrMethod1(ab);
    d.setMaskArrMethod1(flags({ false, true, false }));
    d.setRefArrMethod1(flags({ false, false, false }));
    d.setMatrixArrMethod1(flags({ false, false, false }));
    d.getGraphicsShape(image, &first, &second);
    EXPECT_EQ(kinds(first) + "/" + kinds(second), "/"); // 2 areas against 3 flags

    // The matrix flags are not set again, so that list still has three entries while the reference
    // list has one for two areas.
    d.setMaskArrMethod1(flags({ false, true }));
    d.setRefArrMethod1(flags({ false }));
    d.getGraphicsShape(image, &first, &second);
    EXPECT_EQ(kinds(first) + "/" + kinds(second), "/"); // a flag list shorter than the areas

    // Now all three flag lists have two entries. Area 0 is unmasked, so its point (kind 0) goes to
    // the first list; area 1 is masked, so its circle (kind 2) goes to the second.
    d.setRefArrMethod1(flags({ false, false }));
    d.setMatrixArrMethod1(flags({ false, false }));
    d.getGraphicsShape(image, &first, &second);
    EXPECT_EQ(kinds(first) + "/" + kinds(second), "0/2");

    // A referenced shape list and a matrix limited to two of its three centres.
    KwoShapeArray three;
    for (int i = 0; i < 3; ++i)
        three.push_back(circle);
    KwoVariableArray* refs = nullptr;
    d.getReferRoiVarArray(&refs);
    refs->push_back(holding(KwoVariant(three)));
    oneMatrix(d, 1, true, 2);
    // With no constant shapes left, the flags send area 0 to the referenced list, giving three
    // circles, and area 1 to the matrix, giving two shapes of kind 4. The mask flag puts the
    // latter in the second list.
    d.setShapeArrMethod1(KwoShapeArray());
    d.setMaskArrMethod1(flags({ false, true }));
    d.setRefArrMethod1(flags({ true, false }));
    d.setMatrixArrMethod1(flags({ false, true }));
    d.getGraphicsShape(image, &first, &second);
    EXPECT_EQ(kinds(first) + "/" + kinds(second), "2 2 2/4 4");
}

TEST(DatumPlane, MatricesAndPoints)
{
    // The limit counts only when its flag is set: 2 of 3 centres gives two shapes, 5 is capped by
    // the three centres, and an unflagged 1 is ignored.
    struct Case {
        int kind;
        bool limited;
        int limit;
        const char* shapes;
    } cases[] = { { 1, true, 2, "4 4" }, { 1, true, 5, "4 4 4" }, { 1, false, 1, "4 4 4" }, { 0, false, 0, "3 3 3" } };
    for (const auto& c : cases) {
        KwoOperator3DFitDatumPlane d;
        oneMatrix(d, c.kind, c.limited, c.limit);
        d.dealMatrix();
        ASSERT_EQ(d.matrixShapes().length(), 1);
        KwoShape m = d.matrixShapes()[0];
        EXPECT_EQ(kinds(d.matrixToShapeArr(m)), c.shapes);
    }
    // A kind other than 0 or 1 still yields one matrix entry, with shape type 99.
    KwoOperator3DFitDatumPlane odd;
    oneMatrix(odd, 2, false, 0);
    odd.dealMatrix();
    EXPECT_EQ(kinds(odd.matrixShapes()), "99");
    // Two kinds now face one entry in the other lists. The earlier matrix disappears too, so
    // dealMatrix starts from an empty result.
    KwoNumberArray two;
    two.push_back(KwoNumber(1));
    two.push_back(KwoNumber(1));
    odd.setMatrixShapeArray(two); // lists of unequal length: no matrices
    odd.dealMatrix();
    EXPECT_EQ(odd.matrixShapes().length(), 0);

    KwoRangeImage image;
    KwoShapeArray first, second;
    KwoOperator3DFitDatumPlane d;
    d.setMethod(2);
    // Source 1 takes the points from the referenced array, one shape of kind 0 per point.
    d.setPointSourcesMethod2(1);
    d.setPointsRefMethod2(holding(KwoVariant(centres(4))));
    d.getGraphicsShape(image, &first, &second);
    EXPECT_EQ(kinds(first) + "/" + kinds(second), "0 0 0 0/");

    d.setPointSourcesMethod2(0);
    // Flag 0 selects a reference, but that variable holds a number instead of a point and adds
    // nothing. Flag 1 selects the constant at the same position, so x is 7; the constant at
    // position 0 is passed over.
    d.setShapeArrBool3(flags({ true, false }));
    KwoVariableArray* pointRefs = nullptr;
    d.getShapeArrRefMethod3(&pointRefs);
    pointRefs->push_back(holding(KwoVariant(3)));
    KwoShapeArray constants;
    constants.push_back(pointShape(0));
    constants.push_back(pointShape(7));
    d.setShapeArrMethod2(constants);
    d.getGraphicsShape(image, &first, &second);
    ASSERT_EQ(first.length(), 1);
    KwoPoint p;
    ASSERT_TRUE(first[0].toPoint(&p));
    EXPECT_EQ(p.x(), 7.0);
}
