// Load-time set-up of the SDK library.
#include "load_setup.h"

#include "camera_manager.h"
#include "sdk_codes.h"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace LYXSDK {

bool InitDll()
{
    // Dependencies are found through the library's own folder, so nothing is written to the environment.
    std::array<char, 1024> directory {};
    return getcwd(directory.data(), directory.size()) != nullptr;
}

void DllMain(CameraManager& manager)
{
    if (!InitDll()) {
        // The customer's process goes on; the SDK reports the failure from its initialisation.
        std::fputs("Failed to initialize shared library\n", stderr);
        manager.SetLoadFailure(kInvalidHandle);
    }
}

void DllDetach() { }

} // namespace LYXSDK
