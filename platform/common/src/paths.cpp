// Executable and shared-object locations.
#include "lyx/paths.h"

#include <dlfcn.h>
#include <system_error>

namespace lyx {

// The kernel's link names the executable and the dynamic loader names a shared object; the folder
// functions take the parent of that path, so an empty path gives an empty folder.
std::filesystem::path executable_path()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path {} : p;
}

std::filesystem::path executable_dir()
{
    return executable_path().parent_path();
}

std::filesystem::path module_path(const void* address)
{
    Dl_info info {};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::error_code ec;
    auto p = std::filesystem::canonical(info.dli_fname, ec);
    // If the name cannot be resolved, the loader's own spelling is returned unchanged.
    return ec ? std::filesystem::path(info.dli_fname) : p;
}

std::filesystem::path module_dir(const void* address)
{
    return module_path(address).parent_path();
}

} // namespace lyx
