// The SDK library's global objects, constructed in this order when the library loads.
#include "camera_manager.h"
#include "load_setup.h"

#include <cstdlib>

namespace LYXSDK {

CameraManager g_CameraManager;

namespace {

// Runs after the globals above, which this translation unit constructs first.
struct LoadTime {
    LoadTime()
    {
        DllMain(g_CameraManager);
        std::atexit(DllDetach);
    }
} g_loadTime;

} // namespace
} // namespace LYXSDK
