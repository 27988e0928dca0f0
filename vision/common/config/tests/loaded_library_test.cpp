// The real library loaded from a folder of its own: location through the memory map and load-time cache.
#include "visioncommon/vision_result_codes.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using GetInt = long (*)(int*);
using GetBool = long (*)(bool*);
using SetInt = long (*)(int);
using NoArgs = long (*)();

// A copy of libvisionconfig.so under `fileName` in its own folder, optionally with a settings file.
class LoadedLibrary : public ::testing::Test {
protected:
    // The settings file has to be in place before dlopen, because the library fills its cache
    // while it loads; text written later reaches only the uncached getters. A null `settings`
    // leaves the folder without a file.
    void Load(const char* fileName, const char* settings)
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy(VISIONCONFIG_LIBRARY, dir_.filePath(fileName)));
        if (settings)
            WriteSettings(settings);
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call. RTLD_LOCAL
        // keeps the symbols out of the global scope, which is why Fn looks them up through
        // handle_.
        handle_ = dlopen(dir_.filePath(fileName).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void WriteSettings(const char* text)
    {
        QFile f(dir_.filePath("LyxSetting.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The cast is unchecked, so F has to match the parameter types encoded in the mangled name.
    template <typename F> F Fn(const char* mangled)
    {
        void* p = dlsym(handle_, mangled);
        EXPECT_NE(p, nullptr) << mangled;
        return reinterpret_cast<F>(p);
    }
    // Runs before the fixture's members are destroyed, so the library is unloaded before dir_
    // removes its folder.
    void TearDown() override
    {
        if (handle_)
            dlclose(handle_);
    }
    QTemporaryDir dir_;
    void* handle_ = nullptr;
};

// Itanium-mangled names: 5VIDEZ and 9LyxGetTBB carry their lengths, then the parameters follow the
// E, with Pi for int*, Pb for bool*, i for int and v for none. Changing a parameter type changes
// the name, and dlsym no longer finds it.
constexpr const char* kGetTBB = "_ZN5VIDEZ9LyxGetTBBEPi";
constexpr const char* kSetTBB = "_ZN5VIDEZ9LyxSetTBBEi";
constexpr const char* kGetStaticTBB = "_ZN5VIDEZ15LyxGetStaticTBBEPi";
constexpr const char* kGetGPU = "_ZN5VIDEZ9LyxGetGPUEPb";
constexpr const char* kGetStaticGPU = "_ZN5VIDEZ15LyxGetStaticGPUEPb";
constexpr const char* kGetMemType = "_ZN5VIDEZ13LyxGetMemTypeEPi";
constexpr const char* kGetStaticEfficiency = "_ZN5VIDEZ22LyxGetStaticEfficiencyEPi";
constexpr const char* kFindConfig = "_ZN5VIDEZ13LyxFindConfigEv";

TEST_F(LoadedLibrary, NegativeThreadSettingIsCachedAsZero)
{
    Load("libvisionconfig.so", "[Setting]\nTBBSpeedType=-4\nisGPU=true\n");
    int value = 1;
    EXPECT_EQ(Fn<NoArgs>(kFindConfig)(), 0);
    EXPECT_EQ(Fn<GetInt>(kGetTBB)(&value), 0);
    EXPECT_EQ(value, -4);
    // The variable still holds -4 from the uncached getter, so reading 0 next proves that the
    // cached getter wrote it.
    EXPECT_EQ(Fn<GetInt>(kGetStaticTBB)(&value), 0);
    EXPECT_EQ(value, 0);
    bool gpu = false;
    EXPECT_EQ(Fn<GetBool>(kGetStaticGPU)(&gpu), 0);
    EXPECT_TRUE(gpu);
    // Each cached value has its own result: the efficiency key is absent from this file, while the
    // other two cached reads succeed.
    EXPECT_EQ(Fn<GetInt>(kGetStaticEfficiency)(&value), VisionCode::SettingsKeyMissing);
    EXPECT_EQ(value, 0);
}

TEST_F(LoadedLibrary, SetterChangesTheFileButNotTheCache)
{
    Load("libvisionconfig.so", "[Setting]\nTBBSpeedType=3\n");
    int value = 0;
    EXPECT_EQ(Fn<SetInt>(kSetTBB)(8), 0);
    EXPECT_EQ(Fn<GetInt>(kGetTBB)(&value), 0);
    EXPECT_EQ(value, 8);
    // The cache was filled with 3 at load time, so it must still say 3 after the file has changed
    // to 8.
    EXPECT_EQ(Fn<GetInt>(kGetStaticTBB)(&value), 0);
    EXPECT_EQ(value, 3);
}

TEST_F(LoadedLibrary, EmptyGroupGivesDefaults)
{
    Load("libvisionconfig.so", "[Setting]\n");
    // Both variables start at the opposite of the expected default, so a getter that left them
    // alone would fail the test.
    int value = 0;
    bool gpu = true;
    EXPECT_EQ(Fn<GetInt>(kGetMemType)(&value), VisionCode::SettingsKeyMissing);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Fn<GetBool>(kGetGPU)(&gpu), VisionCode::SettingsKeyMissing);
    EXPECT_FALSE(gpu);
}

// Without a settings file, or loaded under another name, nothing is found and setters create nothing.
TEST_F(LoadedLibrary, NotFoundEverywhere)
{
    // The first round has the right library name but no file. The second has a file, but the
    // locator does not accept the library's name.
    for (auto [name, settings] : { std::pair<const char*, const char*> { "libvisionconfig.so", nullptr },
             std::pair<const char*, const char*> { "libvisioncfg.so", "[Setting]\nTBBSpeedType=2\n" } }) {
        SCOPED_TRACE(name);
        if (handle_)
            dlclose(handle_);
        // Cleared so that TearDown does not close the same handle again if the next Load stops
        // before dlopen.
        handle_ = nullptr;
        QFile::remove(dir_.filePath("LyxSetting.ini"));
        Load(name, settings);
        int value = 5;
        bool gpu = true;
        EXPECT_EQ(Fn<NoArgs>(kFindConfig)(), VisionCode::SettingsFileNotFound);
        EXPECT_EQ(Fn<GetInt>(kGetTBB)(&value), VisionCode::SettingsFileNotFound);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(Fn<GetBool>(kGetGPU)(&gpu), VisionCode::SettingsFileNotFound);
        EXPECT_FALSE(gpu);
        // Set again because the uncached getter has just left 0 here, which would hide a cached
        // getter that writes nothing.
        value = 5;
        EXPECT_EQ(Fn<GetInt>(kGetStaticTBB)(&value), VisionCode::SettingsFileNotFound);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(Fn<SetInt>(kSetTBB)(8), VisionCode::SettingsFileNotFound);
        if (!settings) {
            EXPECT_FALSE(QFile::exists(dir_.filePath("LyxSetting.ini")));
        }
    }
}

// A null destination is refused with the argument's code by every getter, cached or not.
TEST_F(LoadedLibrary, NullDestinationsAreRefused)
{
    // The efficiency key is left out, yet its getter must still return InvalidArgument1: a null
    // destination outranks a missing key.
    Load("libvisionconfig.so", "[Setting]\nTBBSpeedType=3\nisGPU=true\nMemType=2\n");
    for (const char* name :
        { kGetTBB, kGetMemType, kGetStaticTBB, kGetStaticEfficiency, "_ZN5VIDEZ23LyxGetMemEfficiencyModeEPi" })
        EXPECT_EQ(Fn<GetInt>(name)(nullptr), VisionCode::InvalidArgument1) << name;
    for (const char* name : { kGetGPU, kGetStaticGPU })
        EXPECT_EQ(Fn<GetBool>(name)(nullptr), VisionCode::InvalidArgument1) << name;
    int value = 0;
    EXPECT_EQ(Fn<GetInt>(kGetTBB)(&value), 0);
    EXPECT_EQ(value, 3);
}

} // namespace
