// KwoOperator3DFitDatumPlane: the settings of a 3D datum-plane fit and the display shapes they give.
#pragma once

#include "variantdata/bool_array.h"
#include "variantdata/image.h"
#include "variantdata/number.h"
#include "variantdata/roi_alignment.h"
#include "variantdata/shape.h"
#include "visionbasics/kwo_variable.h"

#include <memory>

// Keeps the fit settings in a private body and declares most accessors from two macro lists, where
// one row names a setter, its getters and the field behind them. Plain rows set and return one
// value; reference rows append a variable with a text and give the list back through a pointer.
// From these settings getGraphicsShape produces the shapes of the fit and mask areas, and
// dealMatrix turns the per-matrix references into matrix shapes. The exec overloads report -1, so
// callers get settings and display shapes here, not a fitted plane.
struct KwoOperator3DFitDatumPlanePrivate;

class VISIONBASICS_EXPORT KwoOperator3DFitDatumPlane {
public:
    // Defined out of line because the body is only forward declared here, and a constructor must
    // be able to destroy the unique_ptr member if it throws.
    KwoOperator3DFitDatumPlane();
    // Must be defined where the private struct is complete, since unique_ptr deletes it there; a
    // defaulted destructor in this header would not compile for its users.
    ~KwoOperator3DFitDatumPlane();
    // Copies the settings into this object's own body; variables end up shared.
    KwoOperator3DFitDatumPlane& operator=(const KwoOperator3DFitDatumPlane& other);
    // With no copy construction, objects are passed by reference or pointer, and duplicating one
    // means constructing a new object first and then assigning to it.
    KwoOperator3DFitDatumPlane(const KwoOperator3DFitDatumPlane&) = delete;

// Plain values and lists: X(type, setter, getter, field).
#define KWO_DATUM_VALUES(X)                                                                                            \
    X(int, setMethod, getMethod, method)                                                                               \
    X(bool, setUseReference, useReference, useReference)                                                               \
    X(bool, setVisible, isVisible, visible)                                                                            \
    X(int, setPointRangeSize, getPointRangeSize, pointRangeSize)                                                       \
    X(int, setPointSourcesMethod2, getPointSourcesMethod2, pointSource)                                                \
    X(bool, setMatrixFlag, getMatrixFlag, matrixFlag)                                                                  \
    X(int, setMatrixShape, getMatrixShape, matrixShape)                                                                \
    X(double, setInnerOrWidth, getInnerOrWidth, innerOrWidth)                                                          \
    X(double, setOuterOrHeight, getOuterOrHeight, outerOrHeight)                                                       \
    X(double, setAngleRect, getAngleRect, angleRect)                                                                   \
    X(bool, setLimiteFlag, getLimiteFlag, limitFlag)                                                                   \
    X(double, setLimiteNum, getLimiteNum, limitNum)                                                                    \
    X(KwoShapeArray, setShapeArrMethod1, getShapeArrMethod1, shapes1)                                                  \
    X(KwoBoolArray, setMaskArrMethod1, getMaskArrMethod1, masks1)                                                      \
    X(KwoBoolArray, setRefArrMethod1, getRefArrMethod1, refs1)                                                         \
    X(KwoBoolArray, setMatrixArrMethod1, getMatrixArrMethod1, matrices1)                                               \
    X(KwoShapeArray, setShapeArrMethod2, getShapeArrMethod2, shapes2)                                                  \
    X(KwoBoolArray, setShapeArrBool3, getShapeArrBool3, flags2)                                                        \
    X(KwoNumberArray, setMatrixShapeArray, getMatrixShapeArray, matrixKinds)                                           \
    X(KwoBoolArray, setIsLimitNums, getIsLimitNums, limitFlags)                                                        \
    X(KwoROIAlignment, setRoiBaseAlignment, getRoiBaseAlignment, baseAlignment)                                        \
    X(KwoVariable, setDisturbUpVar, getDisturbUpVar, disturbUp)                                                        \
    X(KwoVariable, setDisturbLowVar, getDisturbLowVar, disturbLow)                                                     \
    X(KwoVariable, setOffsetVar, getOffsetVar, offset)                                                                 \
    X(KwoVariable, setSampleRate, getSampleRate, sampleRate)                                                           \
    X(KwoVariable, setRoiReferVar, getRoiReferVar, roiRefer)                                                           \
    X(KwoVariable, setPointsRefMethod2, getPointsRefMethod2, pointsRef2)
// The row X(int, setMethod, getMethod, method) becomes "void setMethod(int v); int getMethod()
// const;". The field name is ignored in this expansion, so a new row declares its accessors here
// but no storage; the private body needs a matching field.
#define KWO_DATUM_ACCESSORS(T, setter, getter, field)                                                                  \
    void setter(T v);                                                                                                  \
    T getter() const;
    // The row list itself stays defined after this header, so other code can expand it with a
    // different X; only the accessor macro is removed again.
    KWO_DATUM_VALUES(KWO_DATUM_ACCESSORS)
#undef KWO_DATUM_ACCESSORS

// Reference lists: X(setter appending with a text, list accessor, list field).
#define KWO_DATUM_REFERENCES(X)                                                                                        \
    X(setInnerOrWidthReferVar, getInnerOrWidthReferVarArray, getInnerOrWidthReferVar, innerRefs, innerTexts)           \
    X(setOuterOrHeightReferVar, getOuterOrHeightReferVarArray, getOuterOrHeightReferVar, outerRefs, outerTexts)        \
    X(setAngleRectReferVar, getAngleRectReferVarArray, getAngleRectReferVar, angleRefs, angleTexts)                    \
    X(setLimiteNumReferVar, getLimiteNumReferVarArray, getLimiteNumReferVar, limitRefs, limitTexts)
#define KWO_DATUM_REFERENCE_ACCESSORS(setter, listGetter, single, field, texts)                                        \
    void setter(KwoVariable v, KwoString text);                                                                        \
    void listGetter(KwoVariableArray** out);                                                                           \
    KwoVariable single() const;
    KWO_DATUM_REFERENCES(KWO_DATUM_REFERENCE_ACCESSORS)
#undef KWO_DATUM_REFERENCE_ACCESSORS
    void setCenterPointReferVar(KwoVariable v);
    // The centre point has the same list and single getters as the reference rows, but its setter
    // takes no text, so it is declared by hand instead of through the macro.
    void getCenterPointReferVarArray(KwoVariableArray** out);
    KwoVariable getCenterPointReferVar() const;
    // No setter is declared for this list or the next one. The pointer handed back is not const,
    // so a caller can change the list through it.
    void getReferRoiVarArray(KwoVariableArray** out);
    void getShapeArrRefMethod3(KwoVariableArray** out);

    // The plane travels inside a variable, not as a KwoPlane3D, and the getter writes to the
    // caller's object, which must exist.
    void setFitPlane(const KwoVariable& v);
    void getFitPlane(KwoVariable* out) const;
    // Both bounds are set in one call, upper first. They have the same type, so swapped arguments
    // compile without a warning. The KwoVariable forms of the same bounds are setDisturbUpVar and
    // setDisturbLowVar.
    void setDisturb(double up, double low);
    double getDisturbUp() const;
    double getDisturbLow() const;
    void setOffset(double v);
    double getOffset() const;

    // The argument is dropped and the matching getter returns an empty list, whatever was passed;
    // setShapeArrMethod1 is a separate accessor with its own field.
    void setShapeArrRefMethod1(KwoShapeArray) { }
    KwoShapeArray getShapeArrRefMethod1() const
    {
        return {};
    }
    // Behaves like the method 1 pair: nothing is kept, and the getter's result is empty.
    void setShapeArrRefMethod2(KwoShapeArray) { }
    KwoShapeArray getShapeArrRefMethod2() const
    {
        return {};
    }

    // The shapes of the fit areas (first) and of the mask areas (second); the image is not read.
    void getGraphicsShape(KwoRangeImage& image, KwoShapeArray* first, KwoShapeArray* second);
    // This overload leaves both lists as they were, without clearing them, so shapes already in
    // them remain after the call.
    void getGraphicsShape(KwoShapeArray*, KwoShapeArray*) { }
    // Copies the shapes: no alignment transformation is defined yet.
    void shapeAlignment(KwoShapeArray& shapes, KwoShapeArray* out);
    // One matrix shape per matrix from the per-matrix references.
    void dealMatrix();
    KwoShapeArray matrixShapes() const;
    // Takes one matrix shape and returns a list, whereas matrixShapes takes no input. The
    // parameter is a non-const reference, so a temporary cannot be passed.
    KwoShapeArray matrixToShapeArr(KwoShape& matrix);
    // The calibrated height at (row, column): raw values of integer types scaled by the Z resolution
    // after the Z offset, others as they are; 0.0 outside the image.
    double getHeightValue(KwoRangeImage& image, int row, int column);
    // Reads the plane's coefficients; how a plane becomes a shape is not defined yet.
    int planeToShape(KwoPlane3D* plane, KwoShape* shape);
    // No fit is defined: -1.
    long exec(KwoRangeImage&, KwoShape, KwoShape*)
    {
        return -1;
    }
    // Neither overload touches its image or its output shape, so test the return value before
    // reading the shape.
    long exec(KwoRangeImage&, KwoShape*)
    {
        return -1;
    }

private:
    // Sole owner of the body, which is why assignment has to copy the contents and not the
    // pointer. A const method can still change the body, because unique_ptr does not pass
    // constness on to what it points to.
    std::unique_ptr<KwoOperator3DFitDatumPlanePrivate> d_;
};
