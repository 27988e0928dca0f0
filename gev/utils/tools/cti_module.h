// CCtiModule: a GenTL producer loaded by path, one resolved entry point per name of the shared table.
#pragma once

#include <GenTL/GenTL.h>
#include <string>

class CCtiModule {
public:
    CCtiModule() = default;
    ~CCtiModule();
    CCtiModule(const CCtiModule&) = delete;
    CCtiModule& operator=(const CCtiModule&) = delete;

    // Loads with lazy binding and resolves every name; pointers stay null when loading fails.
    void init(const std::string& path);
    void unload();
    bool loaded() const { return handle_ != nullptr; }

    // A call through an entry point the library lacks is skipped and fails with GC_ERR_ERROR.
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    GC_ERROR name params const                                                                                         \
    {                                                                                                                  \
        return p_##name != nullptr ? p_##name args : GC_ERR_ERROR;                                                     \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION

private:
    void* handle_ = nullptr;
#define GENTL_FUNCTION(name, required, params, args) GC_ERROR(GC_CALLTYPE* p_##name) params = nullptr;
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
};
