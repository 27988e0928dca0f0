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

// Names devices use for one feature, in the order they are tried; empty for a feature without alternatives.
std::span<const char* const> alternativeNames(const char* name);

} // namespace paramwnd
