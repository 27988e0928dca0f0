// The program directory `libraryPath`: base of the settings files and of the log.
#pragma once

#include <cstddef>
#include <string>

namespace viewerlogic {

constexpr std::size_t kLibraryPathSize = 1024;

// All zero until FillLibraryPath runs (when the device manager is constructed).
extern char libraryPath[kLibraryPathSize];

// Fills libraryPath with the executable's folder, or with the working directory when that
// folder cannot be read or does not fit.
void FillLibraryPath();

// Stores a folder into libraryPath; false (and libraryPath left alone) when it does not fit.
bool SetLibraryPath(const std::string& dir);

std::string LibraryPath();

// The process's working directory, empty when it cannot be read.
std::string WorkingDirectory();

} // namespace viewerlogic
