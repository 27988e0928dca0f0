// One row of the full-disk table: a saver and the file name it saves to.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

struct Saver {
    const char* name;
    const char* file;
    std::function<bool(const std::filesystem::path&)> save;
    // The saver writes `file` in the folder of the path it is given, whatever name the path has.
    bool fixedName = false;
};

// The savers of the viewer's windows; none in builds without them.
std::vector<Saver> widgetSavers();
