// The one table of match-model fields: kind, type and name, in record and block order.
#pragma once

#include "visiondata/contour.h"

#include <array>
#include <cstdint>
#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>
#include <vector>

namespace lyx_model {

// Lists the fields of the match-model record once, as macro tables that are expanded with a macro
// passed in as X. The record class turns the field table into its members, so a new row adds a
// member and row order is declaration order. The kind is ignored there: one record has room for
// the fields of all seven kinds, and its type tells which of them count. The kinds table becomes
// the declarations of the block functions by pasting the name, so 3DSurface gives
// Get3DSurfaceModelLenth. The aliases here keep the rows short, and those for fixed runs also keep
// commas out of them.
template <class T> using List = std::vector<T>;
// The inner lists have lengths of their own, so this is not a rectangular table: { { 1, 2 }, {}, {
// 3 } } has an outer size of 3 and inner sizes of 2, 0 and 1. Take the size of the inner list at
// hand, never that of the first one. The fields of this shape hold plain numbers, points or sizes,
// so copying one gives independent values at both levels, whereas copying a List of cv::Mat copies
// headers that share pixels. The sequence inside LyxContourArray has this same shape with
// cv::Point2d, but the array is a class of its own and does not convert to it.
template <class T> using List2 = std::vector<std::vector<T>>;
// An alias makes no new type: List3<float> is the same type as List<List2<float>>, so a template
// written for List<T> also accepts it, with T deduced as List2<float>, and can peel off one level
// at a time. Sizes are free at each level: { { { 1, 2 }, { 3 } }, {} } holds two groups, the first
// with two lists and the second with none, three numbers in total. The default of -1 for scalars
// does not reach inside: a field of this shape starts with no groups, and numbers added by
// resizing a list without a fill value are 0.
template <class T> using List3 = std::vector<std::vector<std::vector<T>>>;
// Used by deformPointSets alone. The preprocessor splits macro arguments at commas that are not
// inside parentheses, and angle brackets do not protect them; with its single parameter this alias
// leaves the table row at exactly three arguments, while a type such as std::array<int32_t, 5>
// written there would make four. Copying is costly at this depth because each non-empty vector
// needs a buffer of its own: one set of two groups, each with three lists of four points, takes 1
// + 1 + 2 + 6 = 10 buffers for 24 points. Moving the outer vector hands over the whole tree
// without touching the points.
template <class T> using List4 = std::vector<std::vector<std::vector<std::vector<T>>>>;
// Fixed runs of scalar parameters, written without a count (named without commas for the table).
using RunI2 = std::array<int32_t, 2>;
using RunI3 = std::array<int32_t, 3>;
using RunI4 = std::array<int32_t, 4>;
using RunI5 = std::array<int32_t, 5>;
using RunI10 = std::array<int32_t, 10>;
using RunF6 = std::array<float, 6>;

} // namespace lyx_model

// X(kind, type, name): kinds 1 grey, 2 contour, 3 feature, 4 scale, 5 deform, 6 3D surface, 7 colour.
// Scalars and runs default to -1; lists, matrices and contour arrays to empty.
#define LYX_MODEL_FIELDS(X)                                                                                            \
    X(1, lyx_model::List<cv::Size>, greySizes)                                                                         \
    X(1, lyx_model::List<cv::Point>, greyPoints)                                                                       \
    X(1, lyx_model::List<cv::Mat>, greyMatsA)                                                                          \
    X(1, lyx_model::List<cv::Mat>, greyMatsB)                                                                          \
    X(1, lyx_model::List2<double>, greyDoubleListsA)                                                                   \
    X(1, lyx_model::List2<double>, greyDoubleListsB)                                                                   \
    X(1, lyx_model::List2<int32_t>, greyIntLists)                                                                      \
    X(1, int32_t, greyParam)                                                                                           \
    X(2, lyx_model::List<cv::Mat>, contourMats)                                                                        \
    X(2, lyx_model::List3<cv::Point2d>, contourPointGroups)                                                            \
    X(2, lyx_model::List3<float>, contourFloatGroupsA)                                                                 \
    X(2, lyx_model::List3<float>, contourFloatGroupsB)                                                                 \
    X(2, lyx_model::List2<cv::Point2d>, contourPointLists)                                                             \
    X(2, lyx_model::List2<float>, contourFloatListsA)                                                                  \
    X(2, lyx_model::List2<float>, contourFloatListsB)                                                                  \
    X(2, LyxContourArray, contourShapes)                                                                               \
    X(2, lyx_model::RunI5, contourParamsA)                                                                             \
    X(2, float, contourParamF)                                                                                         \
    X(2, lyx_model::RunI4, contourParamsB)                                                                             \
    X(3, cv::Mat, featureMatA)                                                                                         \
    X(3, cv::Mat, featureMatB)                                                                                         \
    X(3, lyx_model::RunI5, featureParams)                                                                              \
    X(3, lyx_model::List<cv::Point2f>, featurePointsA)                                                                 \
    X(3, lyx_model::List<cv::Point2f>, featurePointsB)                                                                 \
    X(3, lyx_model::List<float>, featureFloatsA)                                                                       \
    X(3, lyx_model::List<float>, featureFloatsB)                                                                       \
    X(3, lyx_model::List<float>, featureFloatsC)                                                                       \
    X(3, lyx_model::List<int32_t>, featureIntList)                                                                     \
    X(4, lyx_model::RunI10, scaleParams)                                                                               \
    X(4, lyx_model::List<float>, scaleFloatsA)                                                                         \
    X(4, lyx_model::List<float>, scaleFloatsB)                                                                         \
    X(4, lyx_model::List2<cv::Point>, scalePointListsA)                                                                \
    X(4, lyx_model::List2<cv::Point>, scalePointListsB)                                                                \
    X(4, lyx_model::List2<cv::Point>, scalePointListsC)                                                                \
    X(4, lyx_model::List3<cv::Point>, scalePointGroups)                                                                \
    X(4, lyx_model::List3<int32_t>, scaleIntGroupsA)                                                                   \
    X(4, lyx_model::List3<int32_t>, scaleIntGroupsB)                                                                   \
    X(4, lyx_model::List3<uint8_t>, scaleByteGroups)                                                                   \
    X(5, lyx_model::List4<cv::Point2d>, deformPointSets)                                                               \
    X(5, lyx_model::List2<float>, deformFloatListsA)                                                                   \
    X(5, lyx_model::List2<float>, deformFloatListsB)                                                                   \
    X(5, lyx_model::List2<int16_t>, deformShortListsA)                                                                 \
    X(5, lyx_model::List2<int16_t>, deformShortListsB)                                                                 \
    X(5, lyx_model::List2<cv::Size>, deformSizeLists)                                                                  \
    X(6, cv::Mat, surfaceMat)                                                                                          \
    X(6, lyx_model::RunF6, surfaceFloatParams)                                                                         \
    X(6, lyx_model::List<double>, surfaceDoublesA)                                                                     \
    X(6, lyx_model::List<float>, surfaceFloatsA)                                                                       \
    X(6, lyx_model::List<uint32_t>, surfaceUints)                                                                      \
    X(6, lyx_model::List<double>, surfaceDoublesB)                                                                     \
    X(6, lyx_model::List<float>, surfaceFloatsB)                                                                       \
    X(6, lyx_model::RunI3, surfaceIntParams)                                                                           \
    X(6, double, surfaceDoubleParam)                                                                                   \
    X(6, int32_t, surfaceIntParam)                                                                                     \
    X(7, lyx_model::List<cv::Size>, colorSizes)                                                                        \
    X(7, lyx_model::List<cv::Mat>, colorMats)                                                                          \
    X(7, lyx_model::RunI2, colorParams)

// X(code, Name): the kinds and the name part of their block functions.
#define LYX_MODEL_KINDS(X)                                                                                             \
    X(1, Grey)                                                                                                         \
    X(2, Contour)                                                                                                      \
    X(3, Feature)                                                                                                      \
    X(4, Scale)                                                                                                        \
    X(5, Deform)                                                                                                       \
    X(6, 3DSurface)                                                                                                    \
    X(7, Color)
