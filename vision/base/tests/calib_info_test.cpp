// Calibration info: systems, matrix replacement by type, lookups, renaming, centres and the path search.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_calib_info.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using C = KwoCalibInfoPrivate;

// The stored keys of the pair as "type type ...".
std::string types(C& c, const char* from, const char* to)
{
    // A key is a list of from, to and type. The types come out in key order, which compares text,
    // so "10" comes before "4" whatever order they were stored in.
    std::string s;
    for (const QStringList& key : c.matrixStore().keys())
        if (key[0] == QLatin1String(from) && key[1] == QLatin1String(to))
            s += (s.empty() ? "" : " ") + key[2].toStdString();
    return s;
}

// A 1x1 matrix holding v, to tell stored matrices apart.
KwoMatrix tagged(int v)
{
    KwoMatrix m(1, 1, KwoMatrix::S32);
    m.replace(0, 0, KwoNumber(v));
    return m;
}

// -1 means the matrix has no element at row 0, column 0, so tags used in these tests should not be
// negative.
int tagOf(const KwoMatrix& m)
{
    KwoNumber n;
    return m.select(0, 0, &n) ? n.toInt() : -1;
}

// Systems have to exist before a matrix can be stored between them. The order of the names matters
// too, because path results are positions in the list of systems.
C withSystems(std::initializer_list<const char*> names)
{
    C c;
    for (const char* n : names)
        c.addImgSystem(n, C::ImageSystem);
    return c;
}

// The numbers are positions in the combined system list, including both ends, so "0,1,2" is a path
// of two edges. An empty text means that no path was found.
std::string path(C& c, const char* from, const char* to)
{
    std::string s;
    for (int node : c.findPath(c.matrixStore(), c.combinedSystems(), from, to))
        s += (s.empty() ? "" : ",") + std::to_string(node);
    return s;
}

} // namespace

TEST(CalibInfo, Systems)
{
    C c;
    // Neither system exists yet, so the call is refused and the store stays empty. The same call
    // succeeds at the end of the test, once both names are known.
    EXPECT_FALSE(c.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1)));
    EXPECT_TRUE(c.matrixStore().isEmpty());
    c.addImgSystem("A", static_cast<C::CoordSystemType>(1)); // image systems take 0 and 3 only
    KwoStringArray names;
    KwoNumberArray kinds;
    c.getImgSystems(&names, &kinds);
    EXPECT_EQ(names.length(), 0);
    c.addImgSystem("A", static_cast<C::CoordSystemType>(3));
    // Adding a known image system again updates its kind, here from 3 to 0, and does not create a
    // second entry. The empty name that follows is not added at all.
    c.addImgSystem("A", C::ImageSystem);
    c.addImgSystem("", C::ImageSystem);
    c.getImgSystems(&names, &kinds);
    ASSERT_EQ(names.length(), 1);
    EXPECT_EQ(kinds[0].toInt(), 0);
    // Image and world systems are separate lists: the same name in both counts twice in the
    // combined list.
    c.addWorldSystem("A", static_cast<C::CoordSystemType>(7));
    EXPECT_EQ(c.combinedSystems().length(), 2);
    c.addWorldSystem("B", static_cast<C::CoordSystemType>(7));
    EXPECT_TRUE(c.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1)));
}

// Type 2 after 1 and 4 displaces type 1 and leaves "2 4". Types 3 and 6 do not displace each
// other, so storing 6, 4 and 3 leaves all three.
TEST(CalibInfo, ReplacementByType)
{
    struct Case {
        std::initializer_list<int> stored;
        const char* left;
    } cases[] = {
        { { 1, 4 }, "1 4" },
        { { 1, 4, 4 }, "1 4" },
        // Another type replaces the pair's other matrix and leaves the type-4 one alone.
        { { 1, 4, 1 }, "1 4" },
        { { 1, 4, 2 }, "2 4" },
        { { 4, 1 }, "1 4" },
        { { 6, 4, 3 }, "3 4 6" },
        { { 10, 4 }, "10 4" },
    };
    for (const auto& cs : cases) {
        // Each row starts from its own object, since matrices left from an earlier row would
        // change which ones get replaced.
        C c = withSystems({ "A", "B" });
        for (int t : cs.stored)
            ASSERT_TRUE(c.setMatrix("A", "B", static_cast<C::CalibType>(t), tagged(t)));
        EXPECT_EQ(types(c, "A", "B"), cs.left);
    }
}

TEST(CalibInfo, Lookups)
{
    C c = withSystems({ "A", "B", "D" });
    c.setMatrix("A", "B", static_cast<C::CalibType>(10), tagged(10));
    c.setMatrix("A", "B", C::Type4, tagged(4));
    KwoMatrix m;
    C::CalibType t = C::AnyType;
    // With AnyType the lookup takes the pair's first matrix in key order, not the one stored last.
    ASSERT_TRUE(c.getMatrix("A", "B", C::AnyType, &m));
    EXPECT_EQ(tagOf(m), 10); // "10" sorts before "4"
    ASSERT_TRUE(c.getMatrixType("A", "B", &t, &m));
    EXPECT_EQ(t, 10);
    ASSERT_TRUE(c.getMatrix("A", "B", C::Type4, &m));
    EXPECT_EQ(tagOf(m), 4);
    // A marker value that no stored matrix carries, so a write by the failed lookup would be
    // noticed.
    m = tagged(99);
    EXPECT_FALSE(c.getMatrix("A", "B", static_cast<C::CalibType>(5), &m));
    EXPECT_EQ(tagOf(m), 99); // the search leaves the output alone

    // The type can also be given as text. "A" is stored as such, and getMatrixType reports it as
    // AnyType.
    ASSERT_TRUE(c.setMatrix("B", "D", "A", tagged(7)));
    EXPECT_TRUE(c.getMatrixType("B", "D", &t, &m));
    EXPECT_EQ(t, C::AnyType);
    // D appears only as the destination of a matrix, and that is enough to count.
    EXPECT_TRUE(c.coordHasMatrix("D"));
    EXPECT_FALSE(withSystems({ "A" }).coordHasMatrix("A"));

    c.deleteMatrix("A", "B", C::AnyType); // the last of the pair in key order
    EXPECT_EQ(types(c, "A", "B"), "10");

    // The rename moves the stored matrix keys from A to C, while the combined system list still
    // holds the name A.
    c.changeImgSystemName("A", "C");
    EXPECT_EQ(types(c, "C", "B"), "10");
    EXPECT_EQ(types(c, "A", "B"), "");
    EXPECT_EQ(c.combinedSystems()[0], KwoString("A"));
}

TEST(CalibInfo, RotationCentresResolutionsAndCopies)
{
    C c = withSystems({ "A", "B" });
    c.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1));
    KwoPoint p;
    // Only a point is accepted as the centre; a text variant is refused and adds nothing.
    EXPECT_FALSE(c.addRotationCenter("r", "t", KwoVariant("text")));
    EXPECT_TRUE(c.addRotationCenter("r", "t1", KwoVariant(p)));
    // A second centre under the same name replaces the first, so the count stays 1 and the later
    // text "t2" is the one found.
    EXPECT_TRUE(c.addRotationCenter("r", "t2", KwoVariant(p)));
    EXPECT_EQ(c.countRotationCenters(), 1);
    KwoString name, text;
    KwoVariant point;
    // Valid indexes run from 0 to the count minus 1; with one centre, both -1 and 1 are refused.
    EXPECT_FALSE(c.getRotationCenterByIndex(-1, &name, &text, &point));
    EXPECT_FALSE(c.getRotationCenterByIndex(1, &name, &text, &point));
    ASSERT_TRUE(c.getRotationCenterByName("r", &text, &point));
    EXPECT_EQ(text, KwoString("t2"));
    KwoNumberArray values;
    values.push_back(KwoNumber(0.5));
    EXPECT_TRUE(c.set3DCoordinateResolution("A", 3, values));
    c.setCalibInfoType(5);

    // A copy carries the matrices over but not the rotation centres or the resolutions, and its
    // info type is -1 rather than the 5 set on the source.
    C copy(c);
    EXPECT_EQ(copy.countRotationCenters(), 0);
    int v = 0;
    EXPECT_FALSE(copy.get3DCoordinateResolution("A", &v, values));
    EXPECT_EQ(copy.calibInfoType(), -1);
    EXPECT_EQ(types(copy, "A", "B"), "1");
    ASSERT_TRUE(c.get3DCoordinateResolution("A", &v, values));
    EXPECT_EQ(v, 3);

    KwoCalibInfo handle;
    EXPECT_FALSE(handle.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1)));
    EXPECT_FALSE(handle.set3DCoordinateResolution("A", 1.0, 2.0, 3.0));
}

// Null destinations: the getters that answer true or false refuse them and write nothing; those that fill
// several lists fill the ones they are given.
TEST(CalibInfo, NullDestinations)
{
    C c = withSystems({ "A", "B" });
    c.setMatrix("A", "B", C::Type4, tagged(4));
    KwoPoint p;
    ASSERT_TRUE(c.addRotationCenter("r", "t", KwoVariant(p)));
    KwoNumberArray values;
    values.push_back(KwoNumber(0.5));
    ASSERT_TRUE(c.set3DCoordinateResolution("A", 3, values));
    // The outputs start with known values, so the checks below can tell a refused call from one
    // that filled the valid destination before it noticed the null one.
    KwoMatrix m = tagged(99);
    C::CalibType t = C::Type4;
    KwoString name("kept"), text("kept");
    KwoVariant point;
    // Both ways of looking up are covered, the search for any type and the request for one type.
    // The stored type-4 matrix satisfies each of them, so only the null destination can cause the
    // refusal.
    for (C::CalibType type : { C::AnyType, C::Type4 })
        EXPECT_FALSE(c.getMatrix("A", "B", type, nullptr)) << type;
    EXPECT_FALSE(c.getMatrix("A", "B", "x", nullptr));
    EXPECT_FALSE(c.getMatrixType("A", "B", nullptr, &m));
    EXPECT_FALSE(c.getMatrixType("A", "B", &t, nullptr));
    EXPECT_FALSE(c.getMatrixTypeDirect("A", "B", nullptr, &m));
    EXPECT_FALSE(c.getMatrixTypeDirect("A", "B", &t, nullptr));
    EXPECT_EQ(tagOf(m), 99);
    EXPECT_EQ(t, C::Type4);
    EXPECT_FALSE(c.getRotationCenterByIndex(0, nullptr, &text, &point));
    EXPECT_FALSE(c.getRotationCenterByIndex(0, &name, nullptr, &point));
    EXPECT_FALSE(c.getRotationCenterByIndex(0, &name, &text, nullptr));
    EXPECT_FALSE(c.getRotationCenterByName("r", nullptr, &point));
    EXPECT_FALSE(c.getRotationCenterByName("r", &text, nullptr));
    EXPECT_EQ(name, KwoString("kept"));
    EXPECT_EQ(text, KwoString("kept"));
    EXPECT_FALSE(c.get3DCoordinateResolution("A", nullptr, values));
    KwoStringArray names;
    KwoNumberArray types;
    // Names are still filled when the kinds destination is null, which the length of 2 confirms.
    c.getImgSystems(&names, nullptr);
    c.getWorldSystems(nullptr, &types);
    c.getImgSystems(nullptr, nullptr);
    EXPECT_EQ(names.length(), 2);
    KwoVariantArray points;
    c.getRotationCenters(nullptr, nullptr, &points);
    EXPECT_EQ(points.length(), 1);
    c.getRotationCenters(nullptr, nullptr, nullptr);
    KwoMatrix4 four;
    c.Matrix4ToMatrix(four, nullptr);
    // A 4x4 matrix has the shape this conversion needs, so the refusal can come only from the null
    // destination.
    KwoMatrix square(4, 4, KwoMatrix::F64);
    EXPECT_FALSE(c.MatrixToMatrix4(square, nullptr));
    // The handle passes the same calls through.
    KwoCalibInfo handle;
    EXPECT_FALSE(handle.getMatrix("A", "B", C::AnyType, nullptr));
    EXPECT_FALSE(handle.getMatrixType("A", "B", nullptr, nullptr));
}

TEST(MatrixPathSearch, FewestEdgesFirstInOrder)
{
    C c = withSystems({ "A", "B", "C", "D" });
    c.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1));
    c.setMatrix("B", "C", static_cast<C::CalibType>(1), tagged(1));
    EXPECT_EQ(path(c, "A", "C"), "0,1,2");
    EXPECT_EQ(path(c, "C", "A"), "2,1,0"); // backward edges count too
    // These three have no path for different reasons: start and end are the same, X is not a known
    // system, and D has no matrix.
    EXPECT_EQ(path(c, "A", "A"), "");
    EXPECT_EQ(path(c, "A", "X"), "");
    EXPECT_EQ(path(c, "A", "D"), "");

    // Both routes from A to D have two edges. The matrices through C are stored first, yet the
    // route through B wins, so ties follow the order of the systems and not the order of storing.
    C two = withSystems({ "A", "B", "C", "D" });
    two.setMatrix("A", "C", static_cast<C::CalibType>(1), tagged(1));
    two.setMatrix("C", "D", static_cast<C::CalibType>(1), tagged(1));
    two.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1));
    two.setMatrix("B", "D", static_cast<C::CalibType>(1), tagged(1));
    EXPECT_EQ(path(two, "A", "D"), "0,1,3"); // A, B, D before A, C, D

    // In the adjacency table, 1 marks a stored direction and -1 its reverse. With matrices stored
    // both ways the marks are those of B to A: -1 at [0][1] and 1 at [1][0].
    QVector<QVector<int>> adjacency;
    C both = withSystems({ "A", "B" });
    both.setMatrix("A", "B", static_cast<C::CalibType>(1), tagged(1));
    both.setMatrix("B", "A", static_cast<C::CalibType>(1), tagged(1));
    both.CreateAdjacentMatrix(both.matrixStore(), both.combinedSystems(), adjacency);
    EXPECT_EQ(adjacency[0][1], -1);
    EXPECT_EQ(adjacency[1][0], 1);

    // A long chain and a dense graph stay cheap: each system is reached once.
    C chain;
    for (int i = 0; i < 200; ++i)
        chain.addWorldSystem(KwoString(std::to_string(i).c_str()), static_cast<C::CoordSystemType>(0));
    // Each system is linked to the next five, with the upper bound cut at 200 near the end. The
    // longest step is therefore 5, and getting from 0 to 199 takes 40 edges (199 / 5 rounded up),
    // which makes 41 systems on the path.
    for (int i = 0; i + 1 < 200; ++i)
        for (int j = i + 1; j < std::min(200, i + 6); ++j)
            chain.setMatrix(KwoString(std::to_string(i).c_str()), KwoString(std::to_string(j).c_str()),
                static_cast<C::CalibType>(1), tagged(1));
    EXPECT_EQ(chain.findPath(chain.matrixStore(), chain.combinedSystems(), "0", "199").size(), 41);
}

TEST(MatrixPathSearch, Helpers)
{
    C c;
    KwoMatrix unit;
    // The first argument only supplies the size and element type. The shape need not be square:
    // with 3 rows and 2 columns, the ones stand at (0,0) and (1,1) and the last row is all zeros.
    c.CreateUnitMatrix(KwoMatrix(3, 2, KwoMatrix::F32), unit);
    ASSERT_EQ(unit.rows(), 3);
    ASSERT_EQ(unit.cols(), 2);
    EXPECT_EQ(unit.type(), KwoMatrix::F32);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 2; ++col) {
            KwoNumber n;
            ASSERT_TRUE(unit.select(r, col, &n));
            EXPECT_EQ(n.toDouble(), r == col ? 1.0 : 0.0);
        }
    // A 3x4 matrix suits none of the three calls: it is not 4x4, its 4 columns do not match the 3
    // rows of the second factor, and only square matrices have an inverse.
    KwoMatrix m34(3, 4, KwoMatrix::F64);
    KwoMatrix4 m4;
    EXPECT_FALSE(c.MatrixToMatrix4(m34, &m4));
    EXPECT_EQ(c.MultiMatrix(m34, m34, &m34, {}), -1);
    EXPECT_EQ(c.Inverse(m34, &m34), -1);

    // The depth-first scaffold starts with an empty best path and keeps it.
    KwoMatrix weights(2, 2, KwoMatrix::S32);
    weights.replace(0, 1, KwoNumber(1));
    c.testaskpath(weights, 1);
    QMap<int, int> path;
    c.askpath(0, path);
    EXPECT_TRUE(c.getminpath().isEmpty());
}

TEST(MatrixPathSearch, DumpHeaderKeepsItsMarkers)
{
    // The message handler is a plain function pointer, so the lambda cannot capture anything. A
    // static list is reachable without capture, but it outlives the test and has to be cleared at
    // the start.
    static QStringList lines;
    lines.clear();
    const auto previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    QMap<QStringList, KwoMatrix> empty;
    PrintMatrixMap(empty, "x");
    // The earlier handler goes back before the checks, because a failing ASSERT leaves the
    // function at once and would otherwise keep this one installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(lines.size(), 1);
    // For an empty map only the length is filled in; the markers for columns and rows stay in the
    // text as they are.
    EXPECT_EQ(lines[0], QStringLiteral("Matrix Map info: Length:0, cols:%2, rows:%3\n"));
}
