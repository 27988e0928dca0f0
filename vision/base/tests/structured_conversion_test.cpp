// Reading structured variables and their arrays through references: whole values, indexes and spans.
#include "reader_fixture.h"

using namespace fixture;

namespace {

// Packs a Point read into one string so that a case can check two things at once: the return
// value, as the "fail " prefix, and the point left in out. The coordinates are printed after a
// failure too, cut down to int, which is why failing rows expect "fail 0,0" and not just "fail".
std::string point(KwoVariable& src, const KwoRefFormat& f)
{
    KwoVariant out;
    const bool ok = read(V::Point, { { &src, f } }, out);
    KwoPoint p;
    out.toPoint(&p);
    return (ok ? "" : "fail ") + std::to_string(static_cast<int>(p.x())) + ","
        + std::to_string(static_cast<int>(p.y()));
}

// Prints only the x of each point, so sources compared through this helper must carry their
// distinguishing number in x; a wrong y would go unnoticed here.
std::string pointList(std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs)
{
    return listed(V::PointArray, &KwoVariant::toPointArray, std::move(refs),
        [](const KwoPoint& p) { return std::to_string(static_cast<int>(p.x())); });
}

} // namespace

TEST(StructuredConversion, PointWholeOrByIndex)
{
    // Each point has its own number in both coordinates, so the string names the element that was
    // read: index 2 gives "3,3", the last of three, and index 3 is already out of range.
    KwoVariable three = source(KwoVariant(points({ { 1, 1 }, { 2, 2 }, { 3, 3 } })));
    KwoVariable single = source(KwoVariant(pt(7, 8)));
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        const char* read;
    } cases[] = {
        { &three, F::PArrToP(2), "3,3" },
        // A failed conversion still gives the reader the default point.
        { &three, F::PArrToP(3), "fail 0,0" },
        { &three, F::PArrToP(-1), "fail 0,0" },
        { &three, raw(V::PointArray, V::Point, ""), "fail 0,0" },
        { &three, raw(V::PointArray, V::Point, "num::1"), "fail 0,0" },
        { &three, raw(V::PointArray, V::Point, "index"), "fail 0,0" },
        { &single, F::PToP(), "7,8" },
    };
    for (auto& c : cases)
        EXPECT_EQ(point(*c.v, c.f), c.read) << c.f.formatString().toUtf8().constData();

    // This must come after the loop, because the table holds a pointer to single and expects it to
    // be readable. The reference that gave "7,8" there fails now only because its source is
    // disabled.
    single.setEnabled(false);
    EXPECT_EQ(point(single, F::PToP()), "fail 0,0");
}

TEST(StructuredConversion, SharedValuesAndUntouchedOutputs)
{
    KwoImageArray images;
    images.push_back(KwoImage());
    images.push_back(KwoImage());
    KwoVariable arr = source(KwoVariant(images));
    // Starts as a Number so that a write would show in its type. Index 5 is past the two images,
    // and unlike the failed point reads above, this failed read leaves the output as it was.
    KwoVariant out(5);
    EXPECT_FALSE(read(V::Image, { { &arr, F::ImgArrToImg(5) } }, out));
    EXPECT_EQ(out.variantType(), V::Number); // kept
    EXPECT_TRUE(read(V::Image, { { &arr, F::ImgArrToImg(1) } }, out));
    EXPECT_EQ(out.variantType(), V::Image);

    KwoVariable shape = source(KwoVariant(KwoShape()));
    EXPECT_TRUE(read(V::Shape, { { &shape, F::ShapeToShape() } }, out));
    shape.setEnabled(false); // a shape source that cannot be read fails like any other
    EXPECT_FALSE(read(V::Shape, { { &shape, F::ShapeToShape() } }, out));

    // Set to use a reference, but no reference is added to it, so the shape reader has a source
    // that can't deliver a value.
    KwoVariable unresolved(V::Shape, "u", "", nullptr);
    unresolved.setUseReference(true);
    EXPECT_FALSE(read(V::Shape, { { &unresolved, F::ShapeToShape() } }, out));

    // Matrix and alignment readers use the first of several entries.
    KwoVariable m1 = source(KwoVariant(KwoMatrix())), m2 = source(KwoVariant(KwoMatrix()));
    // With the second entry disabled, the read could not succeed if the reader also needed that
    // entry.
    m2.setEnabled(false);
    EXPECT_TRUE(read(V::Matrix, { { &m1, F::MatrixToMatrix() }, { &m2, F::MatrixToMatrix() } }, out));
    EXPECT_EQ(out.variantType(), V::Matrix);
}

TEST(StructuredConversion, ArraySpansAndEntries)
{
    // The x of each point equals its index, so the expected strings can be read as lists of the
    // indexes taken.
    KwoVariable five = source(KwoVariant(points({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } })));
    KwoVariable empty = source(KwoVariant(KwoPointArray()));
    KwoVariable single = source(KwoVariant(pt(9, 0)));
    // The format arguments are start and count. From start 1, count 2 gives "1|2", count 0 still
    // gives one element, and -1 runs to the end. A span past the end fails and is not shortened: 1
    // + 5 exceeds the five elements. The count 2147483647 would overflow an int when added to the
    // start. An empty source yields an empty list for a count of 2 whatever the start, but fails
    // for -1.
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        const char* read;
    } cases[] = {
        { &five, F::PArrToPArr(1, 2), "1|2" },
        { &five, F::PArrToPArr(1, 0), "1" },
        { &five, F::PArrToPArr(1, 1), "1" },
        { &five, F::PArrToPArr(1, -1), "1|2|3|4" },
        { &five, F::PArrToPArr(1, 5), "fail" },
        { &five, F::PArrToPArr(5, 1), "fail" },
        { &five, F::PArrToPArr(-1, 1), "fail" },
        { &five, F::PArrToPArr(1, 2147483647), "fail" },
        { &five, raw(V::PointArray, V::PointArray, "num::2_*indexStart::1"), "fail" },
        { &empty, F::PArrToPArr(0, 2), "" },
        { &empty, F::PArrToPArr(3, 2), "" },
        { &empty, F::PArrToPArr(0, -1), "fail" },
    };
    for (auto& c : cases)
        EXPECT_EQ(pointList({ { c.v, c.f } }), c.read) << c.f.formatString().toUtf8().constData();
    // Entries are joined in the order of the references: 9 from the single point, then the span
    // from index 3 to the end. In the next check one bad span fails the whole read, and the 9
    // already available is not reported.
    EXPECT_EQ(pointList({ { &single, F::PToP() }, { &five, F::PArrToPArr(3, -1) } }), "9|3|4");
    EXPECT_EQ(pointList({ { &single, F::PToP() }, { &five, F::PArrToPArr(5, -1) } }), "fail");

    KwoShapeArray shapes;
    shapes.push_back(KwoShape());
    shapes.push_back(KwoShape());
    KwoVariable sa = source(KwoVariant(shapes));
    // Each shape prints as the same "s", so the string shows how many shapes were read and not
    // which ones. A single indexed shape also fills a shape array, with one element; index 2 is
    // past the two shapes.
    const auto shapeCount = [&](const KwoRefFormat& f) {
        return listed(
            V::ShapeArray, &KwoVariant::toShapeArray, { { &sa, f } }, [](const KwoShape&) { return std::string("s"); });
    };
    EXPECT_EQ(shapeCount(F::ShapeArrToShapeArr()), "s|s");
    EXPECT_EQ(shapeCount(F::ShapeArrToShape(1)), "s");
    EXPECT_EQ(shapeCount(F::ShapeArrToShape(2)), "fail");

    KwoVariable n = source(KwoVariant(1)), s = source(KwoVariant("t")), im = source(KwoVariant(KwoImageArray()));
    KwoVariant out;
    ASSERT_TRUE(read(V::VariantArray,
        { { &n, F::VariantToVariant() }, { &s, F::VariantToVariant() }, { &im, F::VariantToVariant() } }, out));
    KwoVariantArray va;
    ASSERT_TRUE(out.toVariantArray(&va));
    // The image array counts as one entry although it is empty: it is nested in the result, not
    // spread out, so three sources give length 3. The assertion also guards the access to va[2]
    // below.
    ASSERT_EQ(va.length(), 3);
    EXPECT_EQ(va[2].variantType(), V::ImageArray);
}

TEST(NumberArrayConversion, Sources)
{
    // In the expected strings the letter follows the kind of number: 2.5 and point coordinates
    // print with "r", while integers and converted Bools print with "i".
    KwoVariable half = source(KwoVariant(2.5));
    KwoNumberArray n;
    for (int i : { 1, 2, 3 })
        n.push_back(KwoNumber(i));
    KwoVariable nums = source(KwoVariant(n));
    KwoVariable bools = source(KwoVariant(arrayOf<KwoBoolArray>({ true, false, true })));
    KwoVariable p = source(KwoVariant(pt(4, 7)));
    KwoVariable pts = source(KwoVariant(points({ { 1, 5 }, { 2, 6 }, { 3, 7 } })));
    KwoVariable flag = source(KwoVariant(true));
    // The last reference of a row is the one named on failure. In the first row 2.5 is followed by
    // the span from index 1, giving 2 and 3. For a point, dim::0 picks x (4) and dim::5 still
    // yields y (7). In the last row start 3 is past the three numbers, which fails the whole read
    // even though half is readable.
    struct Case {
        std::vector<std::pair<KwoVariable*, KwoRefFormat>> refs;
        const char* read;
    } cases[] = {
        { { { &half, F::NToN() }, { &nums, F::NArrToNArr(1, -1) } }, "r2.50|i2.00|i3.00" },
        { { { &bools, F::BArrToNArr(0, 0) } }, "i1.00" },
        { { { &bools, F::BArrToNArr(0, -1) } }, "i1.00|i0.00|i1.00" },
        { { { &p, raw(V::Point, V::NumberArray, "dim::0") } }, "r4.00" },
        { { { &p, raw(V::Point, V::NumberArray, "dim::5") } }, "r7.00" },
        { { { &p, raw(V::Point, V::NumberArray, "index::0") } }, "fail" },
        { { { &pts, F::PArrToNArr(F::Dim2D_Y, 0, 2) } }, "r5.00|r6.00" },
        { { { &pts, raw(V::PointArray, V::NumberArray, "indexStart::0_*num::2_*dim::1") } }, "fail" },
        { { { &flag, F::BToN() } }, "i1.00" },
        { { { &half, F::NToN() }, { &nums, F::NArrToNArr(3, 1) } }, "fail" },
    };
    for (auto& c : cases)
        EXPECT_EQ(numbers(c.refs), c.read) << c.refs.back().second.formatString().toUtf8().constData();

    // A Bool source as a single entry is no number source.
    KwoVariable reader(V::NumberArray, "r", "", nullptr);
    reader.setUseReference(true);
    // The reference is accepted when it is added and refused only when the value is read, so this
    // step is an assertion and the check proper is on getValue. The same flag read with F::BToN
    // gives "i1.00" in the table above.
    ASSERT_TRUE(reader.addReference(flag, raw(V::Bool, V::NumberArray, "")));
    KwoVariant out;
    EXPECT_FALSE(reader.getValue(&out));
}
