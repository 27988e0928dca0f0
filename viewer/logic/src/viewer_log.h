// Set-up of the viewer's rolling log file under the program directory.
#pragma once

#include <cstddef>
#include <string>

namespace viewerlogic {

constexpr std::size_t kViewerLogFileBytes = 20971520;
// The current file and the rolled ones together.
constexpr std::size_t kViewerLogFiles = 20;

// Starts (or restarts) the log at <dir>/Log/ZUBViewerLog.txt. Records written before the first
// start are dropped.
void StartViewerLog(
    const std::string& dir, std::size_t fileBytes = kViewerLogFileBytes, std::size_t files = kViewerLogFiles);

// Drops the log again; records from now on reach only the listeners.
void StopViewerLog();

} // namespace viewerlogic
