// Load-time set-up: an unreadable working directory is reported, not fatal, and the environment stays.
#include "camera_manager.h"
#include "fake_access.h"
#include "load_setup.h"
#include "sdk_codes.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <lyx/paths.h>
#include <unistd.h>

namespace {

// Runs the body with a working directory that no longer exists.
template <class Body> void InRemovedDirectory(Body body)
{
    const auto home = std::filesystem::current_path();
    const auto doomed = std::filesystem::temp_directory_path() / ("sdk-cwd-" + std::to_string(getpid()));
    std::filesystem::create_directory(doomed);
    ASSERT_EQ(chdir(doomed.c_str()), 0);
    std::filesystem::remove(doomed);
    body();
    ASSERT_EQ(chdir(home.c_str()), 0);
}

TEST(LoadSetup, ReadableWorkingDirectoryPassesAndLeavesTheSearchPath)
{
    setenv("LD_LIBRARY_PATH", "/opt/customer/lib", 1);
    EXPECT_TRUE(LYXSDK::InitDll());
    EXPECT_STREQ(std::getenv("LD_LIBRARY_PATH"), "/opt/customer/lib");
}

TEST(LoadSetup, UnreadableWorkingDirectoryIsReturnedByInit)
{
    sdktest::FakeAccess access;
    LYXSDK::CameraManager manager(access);
    InRemovedDirectory([&] {
        EXPECT_FALSE(LYXSDK::InitDll());
        ::testing::internal::CaptureStderr();
        LYXSDK::DllMain(manager);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to initialize shared library\n");
    });
    EXPECT_EQ(manager.LyxSDKInit(), LYXSDK::kInvalidHandle);
    EXPECT_EQ(access.inits, 0);
}

TEST(LoadSetup, LoadingTheLibraryThereKeepsTheProcessRunning)
{
    const auto library = lyx::executable_dir() / "libcamsdk.so";
    void* handle = nullptr;
    InRemovedDirectory([&] {
        ::testing::internal::CaptureStderr();
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to initialize shared library\n");
    });
    // Left loaded: the library's globals end with the process, as in a customer's program.
    EXPECT_NE(handle, nullptr) << dlerror();
}

} // namespace
