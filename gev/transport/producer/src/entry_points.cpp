// The exported GenTL C functions: one library object, a reference on it around every call.
#include "call_guard.h"
#include "handle_registry.h"
#include "producer_install.h"

#include <GenTL/GenTL.h>
#include <chrono>
#include <cstdio>

namespace GenTL {

std::mutex g_mtxGL;
CGL* g_pGL = nullptr;

namespace {

// The library with one more reference, or null before GCInitLib, after GCCloseLib and while it closes.
CGL* RefHandle()
{
    std::lock_guard lock(g_mtxGL);
    return g_pGL != nullptr && g_pGL->Ref() ? g_pGL : nullptr;
}

template <typename... A> auto Bind(GC_ERROR (CGL::*member)(A...))
{
    return [member](A... args) -> GC_ERROR {
        return NoThrow([&] {
            const Held<CGL> gl(RefHandle());
            return gl ? (gl.get()->*member)(args...) : GC_ERR_NOT_INITIALIZED;
        });
    };
}

// Entry points with a shape of their own.
template <typename... A> auto Bind(GC_ERROR (*function)(A...))
{
    return [function](A... args) -> GC_ERROR { return NoThrow([&] { return function(args...); }); };
}

} // namespace

GC_ERROR CGL::GCInitLib()
{
    std::lock_guard lock(g_mtxGL);
    if (g_pGL != nullptr) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    g_pGL = new CGL();
    g_pGL->SetInstaller(gev::install::InstallDriver);
    return GC_ERR_SUCCESS;
}

GC_ERROR CGL::GCCloseLib()
{
    CGL* gl = nullptr;
    {
        std::lock_guard lock(g_mtxGL);
        if (g_pGL == nullptr || g_pGL->Refs().Closing()) {
            return GC_ERR_NOT_INITIALIZED;
        }
        gl = g_pGL;
        gl->Refs().BeginClose();
    }
    // Waits for event data would hold the close up to their time-outs: they end first. The wait for the
    // running calls holds no lock, so calls that need the library lock meanwhile fail instead of blocking.
    gl->AbortWaits();
    gl->Refs().WaitUntilUnused();
    {
        // Gone from the global before it is destroyed: a call that looks it up meanwhile must not find freed memory.
        std::lock_guard lock(g_mtxGL);
        g_pGL = nullptr;
    }
    delete gl;
    return GC_ERR_SUCCESS;
}

GC_ERROR CGL::GCWritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size)
{
    const auto start = std::chrono::steady_clock::now();
    const GC_ERROR result = Bind(&CGL::WritePort)(port, address, buffer, size);
    if (address == 0x28100010 || address == 0x10001028) {
        const auto elapsed
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("*GC Software Trigger: %d, %lld\n", result, static_cast<long long>(elapsed));
        std::fflush(stdout);
    }
    return result;
}

} // namespace GenTL

#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    GC_API name params                                                                                                 \
    {                                                                                                                  \
        return GenTL::Bind(&GenTL::CGL::name) args;                                                                    \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
