// Row tables of the attribute tabs: which feature or page widget each row shows, its labels and descriptions.
#pragma once

#include <span>

namespace paramwnd {

enum class RowSource {
    Node, // the feature by its exact name
    Alternatives, // the first of the names devices use for the feature
    Widget, // a widget of the page, named by `name`
};

enum RowFlag : unsigned {
    RealTime = 1, // refreshed by the page's real-time timer
    NoClick = 2, // a click leaves the description as it is
    KeepShown = 4, // a node row that stays shown without a usable node; the page decides
};

struct RowSpec {
    RowSource source;
    const char* name;
    const char* label;
    const char* chineseLabel;
    const char* description;
    const char* chineseDescription;
    unsigned flags = 0;
};

struct GroupSpec {
    const char* title;
    const char* chineseTitle;
    std::span<const RowSpec> rows;
};

// The "Commom", "Trigger" and "Advance" tabs of area-scan cameras.
extern const std::span<const GroupSpec> kCommonTab2D;
extern const std::span<const GroupSpec> kTriggerTab2D;
extern const std::span<const GroupSpec> kAdvancedTab2D;

// The "Trigger", "Image", "Contour" and "Others" tabs of line-profile cameras.
extern const std::span<const GroupSpec> kTriggerTab3D;
extern const std::span<const GroupSpec> kImageTab3D;
extern const std::span<const GroupSpec> kContourTab3D;
extern const std::span<const GroupSpec> kOthersTab3D;

// The "Shoot", "Image" and "Advance" tabs of structured-light cameras.
extern const std::span<const GroupSpec> kShootTabSL;
extern const std::span<const GroupSpec> kImageTabSL;
extern const std::span<const GroupSpec> kAdvancedTabSL;

// The eight 2D outputs of a structured-light camera: feature, option text (its show type).
#define PARAMWND_SL_OUTPUTS(X)                                                                                         \
    X("Left2DImage", "2D Left")                                                                                        \
    X("Right2DImage", "2D Right")                                                                                      \
    X("Left2DSrcImage", "Left Streak")                                                                                 \
    X("Right2DSrcImage", "Right Streak")                                                                               \
    X("Left2.5DFront", "2.5D Left Shot")                                                                               \
    X("Right2.5DFront", "2.5D Right Shot")                                                                             \
    X("Left2.5DBack", "2.5D Left Reflex")                                                                              \
    X("Right2.5DBack", "2.5D Right Reflex")

// Names devices use for one feature, in the order they are tried; empty for a feature without alternatives.
std::span<const char* const> alternativeNames(const char* name);

} // namespace paramwnd
