// m_Device: the vision settings read through libvisionconfig while this library is loaded.
#include "device_settings.h"

#include "visionconfig/vision_config.h"

namespace roiconv {
namespace {

DeviceSettings readAtLoad()
{
    DeviceSettings s;
    // Result codes are not used: a failed read already delivers false or 0.
    VIDEZ::LyxGetStaticGPU(&s.gpu);
    VIDEZ::LyxGetStaticEfficiency(&s.efficiency);
    VIDEZ::LyxGetStaticTBB(&s.threads);
    return s;
}

const DeviceSettings m_Device = readAtLoad();

} // namespace

const DeviceSettings& deviceSettings()
{
    return m_Device;
}

int configuredGrain(int begin, int end, int threads)
{
    const long long span = static_cast<long long>(end) - begin;
    const long long grain = threads > 0 ? span / threads : 1;
    return grain < 1 ? 1 : static_cast<int>(grain);
}

int configuredGrain(int begin, int end)
{
    return configuredGrain(begin, end, m_Device.threads);
}

} // namespace roiconv
