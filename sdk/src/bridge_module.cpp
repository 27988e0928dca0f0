// BridgeModule: locating, opening and resolving the bridge library.
#include "bridge_module.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <lyx/paths.h>
#include <utility>

namespace LYXSDK {
namespace {

// Where each resolved address goes; resolution stops at the first name the library lacks.
template <class Function> bool Resolve(void* library, const char* name, Function& out)
{
    // A missing name leaves the target pointer as it was.
    void* address = dlsym(library, name);
    if (address == nullptr) {
        return false;
    }
    out = reinterpret_cast<Function>(address);
    return true;
}

} // namespace

void BridgeModule::Closer::operator()(void* handle) const
{
    // std::unique_ptr calls its deleter just for a non-null handle, so dlclose gets no null here.
    dlclose(handle);
}

BridgeModule::BridgeModule(std::string moduleName)
    : m_moduleName(std::move(moduleName))
{
}

BridgeModule::~BridgeModule()
{
    Release();
}

std::string BridgeModule::GetModulePath()
{
    // The address of this variable lies inside the SDK library, which lets lyx::module_dir find
    // that library's folder instead of the program's.
    static const int anchor = 0;
    return lyx::module_dir(&anchor).string() + "/";
}

std::string BridgeModule::GetLibraryFileName(const std::string& name)
{
    // The name "abc" gives "libabc.so".
    return "lib" + name + ".so";
}

bool BridgeModule::Load()
{
    if (m_moduleName.empty() || m_library) {
        return false;
    }
    const std::string path = GetModulePath() + GetLibraryFileName(m_moduleName);
    std::printf("libraryPath = %s\n", path.c_str());
    std::error_code error;
    // With the error code argument exists does not throw; a path that cannot be examined counts as
    // absent.
    if (!std::filesystem::exists(path, error)) {
        return false;
    }
    m_library.reset(dlopen(path.c_str(), RTLD_LAZY));
    std::printf(m_library ? "---- dlopen success\n" : "---- dlopen failed\n");
    if (!m_library) {
        return false;
    }
    void* library = m_library.get();
    // All three functions or none: one missing name closes the library again, so Load can be tried
    // anew.
    if (!Resolve(library, "LyxCreateVideoRecorder", m_create) || !Resolve(library, "LyxReleaseVideoRecorder", m_release)
        || !Resolve(library, "LyxSaveImage", m_save)) {
        Release();
        return false;
    }
    return true;
}

void BridgeModule::Release()
{
    if (!m_library) {
        return;
    }
    // The addresses point into the library and are worthless once it is closed. Recorders have to
    // be released before this, as their code lives there too.
    m_create = nullptr;
    m_release = nullptr;
    m_save = nullptr;
    m_library.reset();
}

LyxIVideoRecorder* BridgeModule::LyxCreateVideoRecorder()
{
    return m_create();
}

void BridgeModule::LyxReleaseVideoRecorder(LyxIVideoRecorder* recorder)
{
    if (recorder != nullptr) {
        m_release(recorder);
    }
}

int BridgeModule::LyxSaveImage(
    const char* path, std::uint32_t rows, std::uint32_t cols, std::int64_t pixelType, const void* data)
{
    return m_save(path, static_cast<int>(rows), static_cast<int>(cols), static_cast<std::uint64_t>(pixelType), data);
}

} // namespace LYXSDK
