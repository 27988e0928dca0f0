// The second library name is the same binary: loading it yields the functions already linked.
#include "visiondata/match_model.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lyx/paths.h>

namespace {

TEST(SecondName, LoadsTheSameLibrary)
{
    const auto path = lyx::executable_dir() / "libvisiondata3.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        handle = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    void* symbol = dlsym(handle, "_Z17GetGreyModelLenthRmP13ILyxModelPara");
    EXPECT_EQ(symbol, reinterpret_cast<void*>(&GetGreyModelLenth));
    dlclose(handle);
}

} // namespace
