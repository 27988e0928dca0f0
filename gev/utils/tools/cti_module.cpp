// Loading a producer with dlopen and resolving the table's names with dlsym.
#include "cti_module.h"

#include <dlfcn.h>

// Fills one function pointer per table name from a library opened by path; init() unloads first,
// so it can be repeated, and destruction unloads too.
CCtiModule::~CCtiModule()
{
    unload();
}

void CCtiModule::init(const std::string& path)
{
    unload();
    handle_ = ::dlopen(path.c_str(), RTLD_LAZY);
    if (handle_ == nullptr) {
        return;
    }
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    p_##name = reinterpret_cast<decltype(p_##name)>(::dlsym(handle_, #name));
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
}

void CCtiModule::unload()
{
// Cleared before dlclose, so the wrappers return GC_ERR_ERROR instead of jumping into unmapped
// code.
#define GENTL_FUNCTION(name, required, params, args) p_##name = nullptr;
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}
