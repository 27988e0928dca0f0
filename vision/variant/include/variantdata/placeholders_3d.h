// The 3D, colour, mesh and line-set types: named for variants and callers, holding no data.
#pragma once

#include "variantdata/image.h"
#include "variantdata/matrix.h"
#include "variantdata/number.h"

// Every constructor and setter does nothing, assignment keeps the object, results are fixed.
#define KWO_PLACEHOLDER_VALUE(Class)                                                                                   \
public:                                                                                                                \
    Class() = default;                                                                                                 \
    Class(const Class&) { }                                                                                            \
    Class& operator=(const Class&)                                                                                     \
    {                                                                                                                  \
        return *this;                                                                                                  \
    }                                                                                                                  \
    ~Class() = default;

// Placeholder arrays report the given length and refuse every index: with no elements no index is
// valid, so insert, select, replace, removeAt and swap return false and change nothing.
#define KWO_PLACEHOLDER_ARRAY(Array, Elem, Length)                                                                     \
    KWO_PLACEHOLDER_VALUE(Array)                                                                                       \
    int length() const                                                                                                 \
    {                                                                                                                  \
        return Length;                                                                                                 \
    }                                                                                                                  \
    void push_back(const Elem&) { }                                                                                    \
    void push_back(const Array&) { }                                                                                   \
    bool insert(int, const Elem&)                                                                                      \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    bool select(int, Elem*) const                                                                                      \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    bool replace(int, const Elem&)                                                                                     \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    bool removeAt(int)                                                                                                 \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    bool swap(int, int)                                                                                                \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    void clear() { }                                                                                                   \
    Elem operator[](int) const                                                                                         \
    {                                                                                                                  \
        return Elem();                                                                                                 \
    }

// The macro opens with a public label and leaves it in force, so whatever a class adds after it is
// public too.
class VARIANTDATA_EXPORT Kwo3DLineSet {
    KWO_PLACEHOLDER_VALUE(Kwo3DLineSet)
};

// The components passed in are dropped: KwoColor(255, 0, 0).getRed() gives -1, which lies outside
// 0 to 255 and so cannot be mistaken for a real component.
class VARIANTDATA_EXPORT KwoColor {
    KWO_PLACEHOLDER_VALUE(KwoColor)
    KwoColor(int, int, int, int = 255) { }
    int getRed() const { return -1; }
    int getGreen() const { return -1; }
    int getBlue() const { return -1; }
    int getAlpha() const { return -1; }
};

// Written out instead of using the array macro because its interface differs: select and replace
// return nothing, and elements are also addressed by two integers.
class VARIANTDATA_EXPORT KwoColorArray {
    KWO_PLACEHOLDER_VALUE(KwoColorArray)
    KwoColorArray(void*, int, int) { }
    // The pointer is neither read nor kept, so the caller goes on owning the memory and may
    // release it at once.
    KwoColorArray(void*, int, int, int) { }
    void setSize(int, int) { }
    void setColor(int, int, const KwoColor&) { }
    void append(const KwoColor&) { }
    void replace(int, const KwoColor&) { }
    // Leaves the caller's colour as it was and has no result to tell so; the colour must hold a
    // usable value before the call.
    void select(int, KwoColor*) const { }
    void clear() { }
    void create(int, int) { }
    // The 0 is unconditional, also for negative positions, and does not show that a value was
    // stored.
    int setValue(int, int, const KwoColor&) { return 0; }
    int createColorArray(void*, int, int, int) { return 0; }
    // With height also -1, a size computed as width() * height() comes out as 1, not 0, while
    // Data() is null. Test the pointer or the sign of each dimension before using the product.
    int width() const { return -1; }
    int height() const { return -1; }
    int length() const { return -1; }
    int channel() const { return -1; }
    void* Data() const { return nullptr; }
    KwoColorArray deepCopy() const { return {}; }
    // Returns a new colour by value without looking at the index, so a negative one is accepted,
    // and assigning to the result changes a temporary.
    KwoColor operator[](int) const { return {}; }
};

// matrix.h knows this class just by a forward declaration, so KwoMatrix3's product with a vector
// can be defined only where this definition is visible.
class VARIANTDATA_EXPORT KwoVector3d {
    KWO_PLACEHOLDER_VALUE(KwoVector3d)
    KwoVector3d(double, double, double) { }
    KwoVector3d operator+(const KwoVector3d&) const { return {}; }
    KwoVector3d operator-(const KwoVector3d&) const { return {}; }
    KwoVector3d operator*(double) const { return {}; }
    KwoVector3d operator/(double) const { return {}; }
    // Neither operand is read; the result is a default vector, as it is for the arithmetic
    // operators above.
    KwoVector3d Minimum(const KwoVector3d&) const { return {}; }
    KwoVector3d Maximum(const KwoVector3d&) const { return {}; }
    KwoVector3d Abs() const { return {}; }
    KwoVector3d Cross(const KwoVector3d&) const { return {}; }
    // The result still answers false to IsNormalized and 0.0 to Norm, so a loop that normalizes
    // until the check passes would not end.
    KwoVector3d Normalized() const { return {}; }
    // False even when a vector is compared with itself, so searching for an equal element finds
    // nothing and waiting for two vectors to become equal never finishes.
    bool operator==(const KwoVector3d&) const { return false; }
    bool Equals(const KwoVector3d&, double) const { return false; }
    bool IsNormalized() const { return false; }
    // The test to make before using the numbers below: a caller that stops on false avoids
    // dividing by the 0.0 from Norm.
    bool IsValid() const { return false; }
    double Norm() const { return 0.0; }
    double Dot(const KwoVector3d&) const { return 0.0; }
    // KwoVector3d(1, 2, 3).d1Value() is 0.0, because the constructor stores none of its arguments.
    double d1Value() const { return 0.0; }
    double d2Value() const { return 0.0; }
    double d3Value() const { return 0.0; }
    void InValidate() { }
};

// Reports length 0, whereas the other arrays built with the macro here report -1. A test for
// emptiness that must cover them all is length() <= 0, not length() == 0.
class VARIANTDATA_EXPORT KwoVector3dArray {
    // The generated operator[] creates an element by value, so the element class has to be
    // complete before its array class; keep the two in this order. push_back has no result, and
    // length() is still 0 after it.
    KWO_PLACEHOLDER_ARRAY(KwoVector3dArray, KwoVector3d, 0)
    int countValidElements() const { return -1; }
};

// After setX(5.0), x() is still -1.0. That is also a possible coordinate, so the value alone does
// not tell a caller that nothing was stored.
class VARIANTDATA_EXPORT KwoPoint3D {
    KWO_PLACEHOLDER_VALUE(KwoPoint3D)
    void setX(double) { }
    void setY(double) { }
    void setZ(double) { }
    double x() const { return -1.0; }
    double y() const { return -1.0; }
    double z() const { return -1.0; }
};

class VARIANTDATA_EXPORT KwoPoint3DArray {
    // An upward loop to length() runs zero times, but -1 converted to an unsigned type becomes its
    // largest value; check the sign before sizing a buffer with it.
    KWO_PLACEHOLDER_ARRAY(KwoPoint3DArray, KwoPoint3D, -1)
};

class VARIANTDATA_EXPORT KwoPlane3DPrivate {
    KWO_PLACEHOLDER_VALUE(KwoPlane3DPrivate)
};

// The setters drop their argument, so the four coefficients read 0.0. The vector (a, b, c) then
// has length 0, and a caller dividing by that length must check for zero first.
class VARIANTDATA_EXPORT KwoPlane3D {
    KWO_PLACEHOLDER_VALUE(KwoPlane3D)
    void setA(double) { }
    void setB(double) { }
    void setC(double) { }
    void setD(double) { }
    double a() const { return 0.0; }
    double b() const { return 0.0; }
    double c() const { return 0.0; }
    double d() const { return 0.0; }
};

class VARIANTDATA_EXPORT KwoPlane3DArrayPrivate {
    KWO_PLACEHOLDER_VALUE(KwoPlane3DArrayPrivate)
};

class VARIANTDATA_EXPORT KwoPlane3DArray {
    KWO_PLACEHOLDER_ARRAY(KwoPlane3DArray, KwoPlane3D, -1)
};

class VARIANTDATA_EXPORT KwoContour3D {
    KWO_PLACEHOLDER_VALUE(KwoContour3D)
    void ToPointArray(KwoPoint3DArray*) const { }
    // Takes a non-const reference, so a temporary array cannot be passed, though the argument is
    // not touched. In the other direction ToPointArray does not clear its target, so points
    // already there must not be taken for the contour's.
    void FromPointArray(KwoPoint3DArray&) { }
};

class VARIANTDATA_EXPORT KwoContour3DArray {
    KWO_PLACEHOLDER_ARRAY(KwoContour3DArray, KwoContour3D, -1)
};

// isValid is false however the object was made, through the constructor, genQuaternion or an
// operator, so code that checks it first never reaches the fixed numbers.
class VARIANTDATA_EXPORT KwoQuaternion {
    KWO_PLACEHOLDER_VALUE(KwoQuaternion)
    KwoQuaternion(double, const KwoVector3d&) { }
    void genQuaternion(const KwoVector3d&, double) { }
    // The overloads are told apart by argument types alone: vector and angle, two vectors, or a
    // matrix. None changes the object.
    void genQuaternion(const KwoVector3d&, const KwoVector3d&) { }
    void genQuaternion(const KwoMatrix3&) { }
    // Neither output is written, and a null pointer is not dereferenced. An uninitialized double
    // passed here stays uninitialized, so set it before the call.
    void getAxisAngle(KwoVector3d*, double*) const { }
    void transformDirection(const KwoVector3d&, KwoVector3d*) const { }
    void getTransMatrix(KwoMatrix3*) const { }
    void formatQuaterion() { }
    // The tolerance is ignored: an object does not equal itself here, however large the tolerance.
    bool equals(const KwoQuaternion&, float) const { return false; }
    bool isValid() const { return false; }
    KwoQuaternion conjugate() const { return {}; }
    KwoQuaternion inverse() const { return {}; }
    KwoQuaternion normalized() const { return {}; }
    KwoQuaternion operator+(const KwoQuaternion&) const { return {}; }
    KwoQuaternion operator-(const KwoQuaternion&) const { return {}; }
    KwoQuaternion operator*(const KwoQuaternion&) const { return {}; }
    // No constructor turns a lone number into a quaternion, so q * 2 converts the 2 to double and
    // selects this form without ambiguity.
    KwoQuaternion operator*(double) const { return {}; }
    KwoQuaternion operator/(const KwoQuaternion&) const { return {}; }
    KwoQuaternion operator/(double) const { return {}; }
    // Zero also for the result of normalized(), so dividing by the norm by hand needs a zero
    // check.
    double norm() const { return 0.0; }
    double dot(const KwoQuaternion&) const { return 0.0; }
};

// Follows KwoQuaternion's pattern: operations give a new default object, isValid stays false and
// output pointers are left alone.
class VARIANTDATA_EXPORT KwoDualQuaternion {
    KWO_PLACEHOLDER_VALUE(KwoDualQuaternion)
    KwoDualQuaternion(const KwoQuaternion&, const KwoQuaternion&) { }
    KwoDualQuaternion conjugate() const { return {}; }
    KwoDualQuaternion normalized() const { return {}; }
    KwoDualQuaternion operator+(const KwoDualQuaternion&) const { return {}; }
    KwoDualQuaternion operator-(const KwoDualQuaternion&) const { return {}; }
    KwoDualQuaternion operator*(const KwoDualQuaternion&) const { return {}; }
    KwoDualQuaternion operator*(double) const { return {}; }
    KwoDualQuaternion operator/(double) const { return {}; }
    double norm() const { return 0.0; }
    double dot(const KwoDualQuaternion&) const { return 0.0; }
    bool isValid() const { return false; }
    // The target is not written for any fraction, so even 0.0 or 1.0 does not yield one of the end
    // poses; it keeps what the caller had in it.
    void slerp(const KwoDualQuaternion&, double, KwoDualQuaternion*) const { }
    void lerp(const KwoDualQuaternion&, double, KwoDualQuaternion*) const { }
    void genDualQuaternion(const KwoVector3d&, double, const KwoVector3d&, double) { }
    // Two arguments select this form, four the one above and a lone matrix the one below.
    void genDualQuaternion(const KwoQuaternion&, const KwoVector3d&) { }
    void genDualQuaternion(const KwoMatrix4&) { }
    void getTransformMatrix(KwoMatrix4*) const { }
    void getRotateTrans(KwoQuaternion*, KwoVector3d*) const { }
    // Two of the four outputs are plain doubles with no default value of their own, so the caller
    // has to initialize them.
    void getScrew(KwoVector3d*, double*, KwoVector3d*, double*) const { }
    void transformPoint(const KwoVector3d&, KwoVector3d*) const { }
};

// The setters accept arrays of differing lengths without comparing them, and there is no getter
// through which the points could be read back.
class VARIANTDATA_EXPORT KwoPointCloud {
    KWO_PLACEHOLDER_VALUE(KwoPointCloud)
    void Append(const KwoPointCloud&) { }
    void SetPoints(const KwoVector3dArray&) { }
    void SetColors(const KwoColorArray&) { }
    void SetNormals(const KwoVector3dArray&) { }
    bool Load(const KwoString&, bool, bool) { return false; }
    // The path is not opened, so no file is created or overwritten; the false result is what
    // callers have to act on.
    bool Save(const KwoString&, bool, bool) const { return false; }
};

class VARIANTDATA_EXPORT KwoPointCloudArray {
    KWO_PLACEHOLDER_ARRAY(KwoPointCloudArray, KwoPointCloud, -1)
};

// Load and Save take the same arguments as in KwoPointCloud and fail the same way, before looking
// at the path or the flags.
class VARIANTDATA_EXPORT KwoTriangleMesh {
    KWO_PLACEHOLDER_VALUE(KwoTriangleMesh)
    bool Load(const KwoString&, bool, bool) { return false; }
    bool Save(const KwoString&, bool, bool) const { return false; }
};

// Several members differ only in the case of a letter, such as setInfo and SetInfo or
// createRangeImage and CreateRangeImage. C++ treats them as unrelated names, so renaming one does
// not carry over to its twin.
class VARIANTDATA_EXPORT KwoRangeImage {
    KWO_PLACEHOLDER_VALUE(KwoRangeImage)
    void clear() { }
    void setSize(int, int) { }
    void setColorSize(int, int) { }
    void setInfo(double, double, double, double, double, double) { }
    void SetInfo(const KwoNumberArray&) { }
    // Leaves the array exactly as passed and does not clear it, so earlier elements survive the
    // call; clear it beforehand if its length is used as the sign of success.
    void GetInfo(KwoNumberArray*) const { }
    void SetType(int) { }
    // Still -1 after SetType(2), since the setter keeps nothing.
    int Type() const { return -1; }
    int dataType() const { return -1; }
    // As with KwoColorArray, width() * height() is 1 here although dataPtr() is null, so the
    // product must not stand in for a check of the pointer.
    int width() const { return -1; }
    int height() const { return -1; }
    int step() const { return -1; }
    int setValue(int, int, double) { return 0; }
    int setColorValue(int, int, const KwoColor&) { return 0; }
    int createRangeImage(int, int, int) { return 0; }
    // Returns 0 like the form without a pointer; the memory is not adopted, so releasing it
    // remains the caller's job.
    int CreateRangeImage(void*, int, int, int) { return 0; }
    void* dataPtr() const { return nullptr; }
    void* colorDataPtr() const { return nullptr; }
    // Equal to maxValue(), so the span is 0.0 and scaling a value by (v - min) / (max - min) would
    // divide zero by zero.
    double minValue() const { return 0.0; }
    double maxValue() const { return 0.0; }
    // A zero resolution maps each column to the same position and cannot be used as a divisor.
    double resolutionX() const { return 0.0; }
    double resolutionY() const { return 0.0; }
    double resolutionZ() const { return 0.0; }
    double offsetX() const { return 0.0; }
    double offsetY() const { return 0.0; }
    double offsetZ() const { return 0.0; }
    // Coordinates are not checked, so 0.0 comes back outside the image as well and does not signal
    // a bad position.
    double getValue(int, int) const { return 0.0; }
    double Cx() const { return 0.0; }
    double Cy() const { return 0.0; }
    double iny_fx() const { return 0.0; }
    double inv_fy() const { return 0.0; }
    // A newly made KwoNumber whatever the index, so an index out of range cannot be told from a
    // valid one.
    KwoNumber GetParaValue(int) const { return {}; }
    // Returning KwoImage by value needs its full definition, which is why image.h is included
    // rather than the class just declared.
    KwoImage deepCopyValues() const { return {}; }
    KwoRangeImage deepCopy() const { return {}; }
    // Nothing can be read or written: every form reports failure.
    bool load(const KwoString&, double, double) { return false; }
    bool load(const KwoString&, bool) { return false; }
    bool save(const KwoString&) const { return false; }
    bool save(const KwoString&, bool) const { return false; }
};

// Element access makes a new KwoRangeImage each time, so a setter called on array[i] acts on a
// temporary.
class VARIANTDATA_EXPORT KwoRangeImageArray {
    KWO_PLACEHOLDER_ARRAY(KwoRangeImageArray, KwoRangeImage, -1)
};
