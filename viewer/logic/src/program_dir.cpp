// Filling the program directory from the executable's path.
#include "program_dir.h"

#include "lyx/paths.h"

#include <cstring>
#include <unistd.h>

namespace viewerlogic {

// Holds the program directory in one fixed buffer that FillLibraryPath sets and LibraryPath copies
// out as a string.
char libraryPath[kLibraryPathSize] = {};

bool SetLibraryPath(const std::string& dir)
{
    // One byte stays free for the terminating null, so the longest folder is 1023 characters.
    if (dir.size() >= kLibraryPathSize) {
        return false;
    }
    std::memset(libraryPath, 0, kLibraryPathSize);
    std::memcpy(libraryPath, dir.data(), dir.size());
    return true;
}

std::string WorkingDirectory()
{
    char buffer[kLibraryPathSize] = {};
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        return {};
    }
    return buffer;
}

void FillLibraryPath()
{
    const std::string exeDir = lyx::executable_dir().string();
    if (exeDir.empty() || !SetLibraryPath(exeDir)) {
        // An empty working directory is stored as well, leaving libraryPath empty.
        SetLibraryPath(WorkingDirectory());
    }
}

std::string LibraryPath()
{
    return std::string(libraryPath, ::strnlen(libraryPath, kLibraryPathSize));
}

} // namespace viewerlogic
