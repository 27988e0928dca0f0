// KwoShape: the 2D geometric value (one of nineteen kinds) over a shared, copy-on-write record.
#pragma once

#include "variantdata/array_contract.h"
#include "variantdata/image.h"
#include "variantdata/kwo_string.h"
#include "variantdata/number.h"
#include "variantdata/placeholders_3d.h"
#include "variantdata/point.h"
#include "variantdata/region.h"

// Holds one geometric value, whose kind is chosen at run time, behind a handle whose copies share
// a record until one of them is written. A constructing call goes through own() and stores the
// kind with its parameters; shapeType reports that kind, and the matching reading call hands the
// parameters back. Two macro tables list the 3D signatures once and are expanded twice: as
// declarations in KwoShape and as inline bodies that do nothing in KwoShape3D. A row added to a
// table therefore changes both classes, and KwoShape also needs a definition for the new member.
class KwoShapePrivate;

// The 3D constructing calls: X(name, parameters). They only make the record private.
#define KWO_SHAPE_3D_CALLS(X)                                                                                          \
    X(Point, (const KwoVector3d&))                                                                                     \
    X(Line, (const KwoVector3d&, const KwoVector3d&))                                                                  \
    X(LineSegment, (const KwoVector3d&, const KwoVector3d&))                                                           \
    X(Circle, (const KwoVector3d&, const KwoVector3d&, float))                                                         \
    X(Plane, (const KwoVector3d&, const KwoVector3d&))                                                                 \
    X(Ellipse, (const KwoVector3d&, const KwoVector3d&, float, float))                                                 \
    X(Rect, (const KwoVector3d&, const KwoVector3d&, float, float))                                                    \
    X(Annulus, (const KwoVector3d&, const KwoVector3d&, float, float))                                                 \
    X(Torus, (const KwoVector3d&, const KwoVector3d&, float, float))                                                   \
    X(Arc, (const KwoVector3d&, const KwoVector3d&, float, float, float))                                              \
    X(Triangle, (const KwoVector3d&, const KwoVector3d&, const KwoVector3d&))                                          \
    X(Polygon, (const KwoVector3dArray&))                                                                              \
    X(Box, (const KwoVector3d&, const KwoVector3d&, float, float, float))                                              \
    X(Sphere, (const KwoVector3d&, float))                                                                             \
    X(Cylinder, (const KwoVector3d&, const KwoVector3d&, float, float))                                                \
    X(Ellipsoid, (const KwoVector3d&, float, float, float))                                                            \
    X(Tube, (const KwoVector3d&, const KwoVector3d&, float, float, float))                                             \
    X(Cone, (const KwoVector3d&, const KwoVector3d&, float, float))                                                    \
    X(EllipticCylinder, (const KwoVector3d&, const KwoVector3d&, float, float, float))                                 \
    X(LineSet, (const Kwo3DLineSet&))

// The 3D readers: X(name, outputs), as the calls without the cone. They return false, writing nothing.
#define KWO_SHAPE_3D_READERS(X)                                                                                        \
    X(Point, (KwoVector3d*))                                                                                           \
    X(Line, (KwoVector3d*, KwoVector3d*))                                                                              \
    X(LineSegment, (KwoVector3d*, KwoVector3d*))                                                                       \
    X(Circle, (KwoVector3d*, KwoVector3d*, float*))                                                                    \
    X(Plane, (KwoVector3d*, KwoVector3d*))                                                                             \
    X(Ellipse, (KwoVector3d*, KwoVector3d*, float*, float*))                                                           \
    X(Rect, (KwoVector3d*, KwoVector3d*, float*, float*))                                                              \
    X(Annulus, (KwoVector3d*, KwoVector3d*, float*, float*))                                                           \
    X(Torus, (KwoVector3d*, KwoVector3d*, float*, float*))                                                             \
    X(Arc, (KwoVector3d*, KwoVector3d*, float*, float*, float*))                                                       \
    X(Triangle, (KwoVector3d*, KwoVector3d*, KwoVector3d*))                                                            \
    X(Polygon, (KwoVector3dArray*))                                                                                    \
    X(Box, (KwoVector3d*, KwoVector3d*, float*, float*, float*))                                                       \
    X(Sphere, (KwoVector3d*, float*))                                                                                  \
    X(Cylinder, (KwoVector3d*, KwoVector3d*, float*, float*))                                                          \
    X(Ellipsoid, (KwoVector3d*, float*, float*, float*))                                                               \
    X(Tube, (KwoVector3d*, KwoVector3d*, float*, float*, float*))                                                      \
    X(EllipticCylinder, (KwoVector3d*, KwoVector3d*, float*, float*, float*))                                          \
    X(LineSet, (Kwo3DLineSet*))

// Copying is cheap because it shares the record. If b is a copy of a, b.fromCircle(...) first
// gives b a record of its own, and a still reads back its old geometry.
class VARIANTDATA_EXPORT KwoShape {
public:
    // Kind codes returned by shapeType.
    enum Kind : int {
        // The codes 0 to 18 are the nineteen 2D kinds without a gap. Text3D and None lie outside
        // that run, so a table or loop over 0 to 18 must handle them separately.
        Point = 0,
        Rect1 = 1,
        Circle = 2,
        Torus = 3,
        Rect2 = 4,
        Line = 5,
        Ellipse = 6,
        Arc = 7,
        Polygon = 8,
        Irregular = 9,
        Region = 10,
        Text = 11,
        Arrow = 12,
        Contours = 13,
        Rect2Matrix = 14,
        CircleMatrix = 15,
        PolyLine = 16,
        CurveLine = 17,
        AnyPolygon = 18,
        Text3D = 120,
        None = 99,
    };

    KwoShape();
    // Shares the other's record; the next constructing call on either side leaves it.
    KwoShape(const KwoShape& other);
    KwoShape& operator=(const KwoShape& other);
    ~KwoShape();

    // Use the code to choose the reading call. A shape built by fromCircle reports 2, so toCircle
    // succeeds, while toEllipse returns false even though a circle could be described as an
    // ellipse with equal radii.
    int shapeType() const;

    // Constructing calls: each replaces the geometry (a shared record is left for a new one first).
    // Arguments are not checked; angles are degrees.
    void fromPoint(const KwoPoint& p);
    // The order of the corners is not checked, so a caller that relies on corner1 being the
    // smaller one must sort them before the call.
    void fromRect1(const KwoPoint& corner1, const KwoPoint& corner2);
    void fromCircle(const KwoPoint& centre, double radius);
    // The sector is given by a start angle and a sweep, not by an end angle: start 30 with extent
    // 90 ends at 120, and start 0 with extent 360 is the full ring.
    void fromTorus(const KwoPoint& centre, double inner, double outer, double start, double extent);
    void fromRect2(const KwoPoint& centre, double length1, double length2, double angle);
    void fromLine(const KwoPoint& start, const KwoPoint& end);
    void fromEllipse(const KwoPoint& centre, double radius1, double radius2, double angle);
    // Takes the same start and sweep pair as fromTorus, so passing an end angle as extent gives a
    // wrong arc unless start is 0.
    void fromArc(const KwoPoint& centre, double radius, double start, double extent);
    void fromPolygon(const KwoPointArray& vertices);
    void fromIrregular(const KwoPointArray& points);
    // Both overloads belong to the single kind Irregular, so shapeType alone cannot tell whether
    // points or a contour built the shape.
    void fromIrregular(const KwoContour& contour);
    void fromRegion(const KwoRegion& region);
    void fromText(const KwoPoint& anchor, const KwoString& text, const KwoFont& font);
    void fromArrow(const KwoPoint& start, const KwoPoint& end);
    void fromContours(const KwoContourArray& contours);
    // One pair of lengths and one angle serve all the centres; only the position varies. The count
    // matters when toRect2Matrix makes the rectangles: with 5 centres, count 3 yields three of
    // them, while count -1 or 8 yields five.
    void fromRect2Matrix(const KwoPointArray& centres, double length1, double length2, double angle, int count);
    // The two radii describe rings, so toCircleMatrix produces ring shapes with an inner and an
    // outer radius rather than plain circles.
    void fromCircleMatrix(const KwoPointArray& centres, double inner, double outer, int count);
    void fromPolyLine(const KwoPointArray& points);
    void fromCurveLine(const KwoPoint& p1, const KwoPoint& p2, const KwoPoint& p3);
    // The lengths of the two lists are not compared here, so code that pairs a value with each
    // vertex must check both sizes itself.
    void fromAnyPolygon(const KwoPointArray& vertices, const KwoNumberArray& values);
    // Declared by hand because it is not a row of the 3D tables. It has its own kind, Text3D, and
    // its own reader, whereas the from3D calls made from the table store no geometry.
    void from3DText(const KwoVector3d& position, const KwoString& text, const KwoFont& font);

    // Reading calls: true and the outputs written (null outputs skipped) when the kind matches;
    // otherwise false and nothing written.
    bool toPoint(KwoPoint* p) const;
    bool toRect1(KwoPoint* corner1, KwoPoint* corner2) const;
    bool toCircle(KwoPoint* centre, double* radius) const;
    // Pass null for the parts that are not wanted: toTorus(nullptr, &inner, &outer, nullptr,
    // nullptr) reads just the radii. Test the result before using them, since on false the
    // variables keep whatever they held before.
    bool toTorus(KwoPoint* centre, double* inner, double* outer, double* start, double* extent) const;
    bool toRect2(KwoPoint* centre, double* length1, double* length2, double* angle) const;
    bool toLine(KwoPoint* start, KwoPoint* end) const;
    bool toEllipse(KwoPoint* centre, double* radius1, double* radius2, double* angle) const;
    bool toArc(KwoPoint* centre, double* radius, double* start, double* extent) const;
    bool toPolygon(KwoPointArray* vertices) const;
    bool toIrregular(KwoPointArray* points) const;
    bool toIrregular(KwoContour* contour) const;
    bool toRegion(KwoRegion* region) const;
    bool toText(KwoPoint* anchor, KwoString* text, KwoFont* font) const;
    bool toArrow(KwoPoint* start, KwoPoint* end) const;
    bool toContours(KwoContourArray* contours) const;
    // Also appends one rotated rectangle per centre (count -1: all; otherwise at most count).
    bool toRect2Matrix(KwoShapeArray* shapes, KwoPointArray* centres, double* length1, double* length2, double* angle,
        int* count) const;
    // Also appends one full ring (start 0, extent 360) per centre, with the same count rule.
    bool toCircleMatrix(KwoShapeArray* shapes, KwoPointArray* centres, double* inner, double* outer, int* count) const;
    bool toPolyLine(KwoPointArray* points) const;
    bool toCurveLine(KwoPoint* p1, KwoPoint* p2, KwoPoint* p3) const;
    bool toAnyPolygon(KwoPointArray* vertices, KwoNumberArray* values) const;
    // Unlike the to3D readers generated below, which return false for every shape, this one
    // succeeds when the kind is Text3D.
    bool to3DText(KwoVector3d* position, KwoString* text, KwoFont* font) const;

// Each row becomes one declaration: X(Sphere, (const KwoVector3d&, float)) turns into void
// from3DSphere(const KwoVector3d&, float). The parentheses around the parameters keep their commas
// inside a single macro argument, so a row without them would not expand.
#define KWO_SHAPE_3D_FROM(name, params) void from3D##name params;
    // The reader table has no Cone row, so from3DCone exists without a to3DCone.
    KWO_SHAPE_3D_CALLS(KWO_SHAPE_3D_FROM)
#undef KWO_SHAPE_3D_FROM
#define KWO_SHAPE_3D_TO(name, params) bool to3D##name params const;
    KWO_SHAPE_3D_READERS(KWO_SHAPE_3D_TO)
#undef KWO_SHAPE_3D_TO

private:
    // Gives this shape a record of its own before a constructing call; returns it.
    KwoShapePrivate& own();
    // A raw pointer because several shapes may hold the same record, which rules out a single
    // owner. Writing through it without calling own() first would change every shape that shares
    // the record.
    KwoShapePrivate* d_;
};

// Elements share their record with the shapes they were made from.
class VARIANTDATA_EXPORT KwoShapeArray {
    // The sharing does not tie their values together: a constructing call on the source shape
    // moves that shape to a new record, and the element keeps the old geometry.
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoShapeArray, KwoShape)
};

// Placeholder: carries no geometry; every reading call fails and the kind is 300.
class VARIANTDATA_EXPORT KwoShape3D {
    // The generated from calls have empty bodies and discard their arguments, so building a value
    // and reading it back fails even for matching names such as fromSphere and toSphere. The
    // members come from the same tables as KwoShape's, but without the 3D prefix.
    KWO_PLACEHOLDER_VALUE(KwoShape3D)
#define KWO_SHAPE3D_FROM(name, params)                                                                                 \
    void from##name params { }
    KWO_SHAPE_3D_CALLS(KWO_SHAPE3D_FROM)
#undef KWO_SHAPE3D_FROM
#define KWO_SHAPE3D_TO(name, params)                                                                                   \
    bool to##name params const                                                                                         \
    {                                                                                                                  \
        return false;                                                                                                  \
    }
    KWO_SHAPE_3D_READERS(KWO_SHAPE3D_TO)
#undef KWO_SHAPE3D_TO
    int shapeType() const
    {
        // This code is not an enumerator of KwoShape::Kind, so a switch written over that enum
        // needs a separate case for it.
        return 300;
    }
};

// Uses the same contract macro as KwoShapeArray, so both lists offer the same members for their
// own element type.
class VARIANTDATA_EXPORT KwoShape3DArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoShape3DArray, KwoShape3D)
};
