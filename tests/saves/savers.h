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
    // What it writes differs from run to run (Matroska's random segment id): the same size, and a file
    // `readsBack` accepts, stand for the same bytes.
    std::function<bool(const std::filesystem::path&)> readsBack = nullptr;
};

// The savers of the viewer's windows; none in builds without them.
std::vector<Saver> widgetSavers();
