// The variant type tags and the value class each one holds, written once as a table.
#pragma once

// X(tag, held type, name, constructor, pointer getter, value getter constness)
//   name:         the suffix of the typed members (fromImage, toImage, toImagePtr)
//   constructor:  Y when the variant has a constructor from the held type, N otherwise
//   pointer:      REF a pointer getter by reference, TEST a tag test through a plain pointer,
//                 NONE no pointer getter on the handle (the record still has one)
//   constness:    C a const value getter, M a non-const one
#define KWO_VARIANT_TYPES(X) X(0, bool, Bool, Y, NONE, C) KWO_VARIANT_CLASS_TYPES(X)

// Every row but the bool one, whose held value is not a class.
#define KWO_VARIANT_CLASS_TYPES(X)                                                                                     \
    X(1, KwoNumber, Number, Y, REF, C)                                                                                 \
    X(2, KwoString, String, Y, REF, C)                                                                                 \
    X(3, KwoPoint, Point, Y, REF, C)                                                                                   \
    X(4, KwoImage, Image, Y, REF, C)                                                                                   \
    X(5, KwoShape, Shape, Y, REF, C)                                                                                   \
    X(6, KwoPointCloud, PointCloud, Y, NONE, M)                                                                        \
    X(7, KwoContour, Contour, Y, REF, C)                                                                               \
    X(8, KwoROIAlignment, ROIAlignment, Y, REF, C)                                                                     \
    X(9, KwoPose2D, 2DPose, Y, REF, C)                                                                                 \
    X(10, KwoMatrix, Matrix, Y, REF, C)                                                                                \
    X(11, KwoBuffer, Buffer, Y, REF, C)                                                                                \
    X(12, KwoChar, Char, Y, REF, C)                                                                                    \
    X(500, KwoPoint3D, 3DPoint, Y, REF, C)                                                                             \
    X(501, KwoVector3d, Vector3d, Y, REF, C)                                                                           \
    X(502, KwoShape3D, 3DShape, Y, REF, C)                                                                             \
    X(503, KwoPose3D, 3DPose, Y, REF, C)                                                                               \
    X(504, KwoRangeImage, RangeImage, Y, NONE, M)                                                                      \
    X(505, KwoContour3D, 3DContour, Y, REF, C)                                                                         \
    X(506, KwoMatrix3, Matrix3, N, TEST, C)                                                                            \
    X(507, KwoMatrix4, Matrix4, N, TEST, C)                                                                            \
    X(508, KwoQuaternion, Quaternion, N, TEST, C)                                                                      \
    X(509, KwoDualQuaternion, DualQuaternion, N, TEST, C)                                                              \
    X(1000, KwoBoolArray, BoolArray, Y, REF, C)                                                                        \
    X(1001, KwoNumberArray, NumberArray, Y, REF, C)                                                                    \
    X(1002, KwoStringArray, StringArray, Y, REF, C)                                                                    \
    X(1003, KwoPointArray, PointArray, Y, REF, C)                                                                      \
    X(1004, KwoImageArray, ImageArray, Y, REF, C)                                                                      \
    X(1005, KwoRangeImageArray, RangeImageArray, Y, NONE, M)                                                           \
    X(1006, KwoShapeArray, ShapeArray, Y, REF, C)                                                                      \
    X(1007, KwoPointCloudArray, PointCloudArray, Y, NONE, M)                                                           \
    X(1008, KwoContourArray, ContourArray, Y, REF, C)                                                                  \
    X(1009, KwoMatrixArray, MatrixArray, Y, REF, C)                                                                    \
    X(1010, KwoBufferArray, BufferArray, Y, REF, C)                                                                    \
    X(1500, KwoPoint3DArray, 3DPointArray, Y, REF, C)                                                                  \
    X(1501, KwoShape3DArray, 3DShapeArray, Y, REF, C)                                                                  \
    X(1502, KwoVector3dArray, Vector3dArray, Y, REF, C)                                                                \
    X(1503, KwoContour3DArray, 3DContourArray, Y, REF, C)                                                              \
    X(1800, KwoVariantArray, VariantArray, Y, REF, C)                                                                  \
    X(1801, KwoPlane3D, 3DPlane, Y, NONE, M)                                                                           \
    X(1802, KwoPlane3DArray, 3DPlaneArray, Y, NONE, M)

// The tag of a variant that holds nothing.
#define KWO_VARIANT_EMPTY_TAG 2000

// Forward declarations of every held class.
#define KWO_FORWARD_CLASS(tag, Type, ...) class Type;
KWO_VARIANT_CLASS_TYPES(KWO_FORWARD_CLASS)
#undef KWO_FORWARD_CLASS
