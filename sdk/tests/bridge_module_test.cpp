// Bridge module: finding the bridge beside the SDK, refusing a missing library or function, loading once.
#include "bridge_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lyx/paths.h>

namespace {

using LYXSDK::BridgeModule;

// The expected directory is the test executable's, with a trailing slash so that a file name can
// be appended directly, as the missing-function test does.
TEST(BridgeModule, LooksBesideTheLibraryThatHoldsIt)
{
    EXPECT_EQ(BridgeModule::GetModulePath(), lyx::executable_dir().string() + "/");
    EXPECT_EQ(BridgeModule::GetLibraryFileName("cvbridge"), "libcvbridge.so");
    EXPECT_EQ(BridgeModule("cvbridge").GetModuleName(), "cvbridge");
}

TEST(BridgeModule, MissingLibraryOrFunctionFails)
{
    EXPECT_FALSE(BridgeModule("").Load());
    EXPECT_FALSE(BridgeModule("sdktest_absent").Load());

    // This library exports the two recorder functions but not LyxSaveImage, so it opens and the
    // load fails only on the function lookup.
    BridgeModule lacking("sdktest_bridge_nosave");
    EXPECT_FALSE(lacking.Load());
    const std::string path = BridgeModule::GetModulePath() + "libsdktest_bridge_nosave.so";
    // RTLD_NOLOAD gives a handle only for a library already in the process, so null proves that
    // the failed Load kept none open.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << "closed again";
}

TEST(BridgeModule, LoadsTheBridgeOnce)
{
    BridgeModule bridge("cvbridge");
    ASSERT_TRUE(bridge.Load());
    // A second Load is refused, yet the functions resolved by the first one keep working below.
    EXPECT_FALSE(bridge.Load());
    LyxIVideoRecorder* recorder = bridge.LyxCreateVideoRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_FALSE(recorder->WriteFrame(nullptr)) << "no recording open";
    bridge.LyxReleaseVideoRecorder(recorder);
    bridge.LyxReleaseVideoRecorder(nullptr);
    EXPECT_EQ(bridge.LyxSaveImage(nullptr, 1, 1, 0x01080001, nullptr), 100100002);
}

} // namespace
