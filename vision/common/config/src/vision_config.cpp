// Exported settings functions over the located file, and the cache filled when the library loads.
#include "visionconfig/vision_config.h"

#include "settings_location.h"
#include "settings_store.h"

using visionconfig::Key;

namespace {

// Looks the file up again for each call, so a settings file that appears after loading is found.
// The locator's code is dropped because a failed lookup leaves the path empty, and the read and
// write functions report that as file not found.
QString SettingsPath()
{
    QString path;
    visionconfig::GetLanguagePathLanguage(&path);
    return path;
}

// Filled once, through the same exported getters, while the library loads. The single instance is
// const, so later writes to the file do not show in the LyxGetStatic functions.
struct DeviceCache {
    bool gpu = false;
    int tbb = 0;
    int efficiency = 0;
    long gpuResult = VisionCode::SettingsFileNotFound;
    long efficiencyResult = VisionCode::SettingsFileNotFound;
    long tbbResult = VisionCode::SettingsFileNotFound;

    DeviceCache()
    {
        gpuResult = VIDEZ::LyxGetGPU(&gpu);
        if (gpuResult != 0)
            gpu = false;
        efficiencyResult = VIDEZ::LyxGetMemEfficiencyMode(&efficiency);
        if (efficiencyResult != 0)
            efficiency = 0;
        // A negative thread setting is stored as 0 but keeps its result: with -4 in the file,
        // LyxGetTBB gives -4 and LyxGetStaticTBB gives 0, both with code 0.
        tbbResult = VIDEZ::LyxGetTBB(&tbb);
        if (tbbResult != 0 || tbb < 0)
            tbb = 0;
    }
};

const DeviceCache m_Device;

} // namespace

namespace VIDEZ {

long LyxFindConfig()
{
    QString path;
    return visionconfig::GetLanguagePathLanguage(&path);
}

long LyxGetGPU(bool* value)
{
    return visionconfig::ReadBool(SettingsPath(), Key::Gpu, value);
}
long LyxGetTBB(int* value)
{
    return visionconfig::ReadInt(SettingsPath(), Key::Tbb, value);
}
long LyxGetMemType(int* value)
{
    return visionconfig::ReadInt(SettingsPath(), Key::MemType, value);
}
long LyxGetMemEfficiencyMode(int* value)
{
    return visionconfig::ReadInt(SettingsPath(), Key::MemEfficiency, value);
}

long LyxSetGPU(bool value)
{
    return visionconfig::WriteBool(SettingsPath(), Key::Gpu, value);
}
long LyxSetTBB(int value)
{
    return visionconfig::WriteInt(SettingsPath(), Key::Tbb, value);
}
long LyxSetMemEfficiencyMode(int value)
{
    return visionconfig::WriteInt(SettingsPath(), Key::MemEfficiency, value);
}

// The null check comes before the stored result, and the value is written even when that result is
// an error.
long LyxGetStaticGPU(bool* value)
{
    if (value == nullptr)
        return VisionCode::InvalidArgument1;
    *value = m_Device.gpu;
    return m_Device.gpuResult;
}
long LyxGetStaticEfficiency(int* value)
{
    if (value == nullptr)
        return VisionCode::InvalidArgument1;
    *value = m_Device.efficiency;
    return m_Device.efficiencyResult;
}
long LyxGetStaticTBB(int* value)
{
    if (value == nullptr)
        return VisionCode::InvalidArgument1;
    *value = m_Device.tbb;
    return m_Device.tbbResult;
}

} // namespace VIDEZ
