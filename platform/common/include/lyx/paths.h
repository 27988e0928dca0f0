// Where this process and its libraries live on disk.
#pragma once

#include <filesystem>

namespace lyx {

// Full path of the running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path executable_path();
// Folder of the executable.
std::filesystem::path executable_dir();
// Full path of the shared object that contains `address` (dladdr); empty when unknown.
std::filesystem::path module_path(const void* address);
// Folder of the shared object that contains `address`.
std::filesystem::path module_dir(const void* address);

} // namespace lyx
