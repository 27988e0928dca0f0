// The SDK library's global objects, constructed in this order when the library loads.
#include "c_global.h"
#include "camera_manager.h"
#include "load_setup.h"
#include "log_roll.h"
#include "log_system.h"

#include <cstdlib>

namespace LYXSDK {

CLog4Roll g_log4roll;
capi::CGlobal capi::global { capi::DeviceServices::System() };
CameraManager g_CameraManager;
LyxLogSystem m_logSystem;

namespace {

// Runs after the globals above, which this translation unit constructs first.
struct LoadTime {
    LoadTime()
    {
        DllMain(g_CameraManager);
        g_log4roll.Open(nullptr, nullptr);
        std::atexit(DllDetach);
    }
} g_loadTime;

} // namespace
} // namespace LYXSDK
