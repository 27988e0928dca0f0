// What the SDK library does when a process loads it.
#pragma once

#include <cstdint>

namespace LYXSDK {

class CameraManager;

// Checks that the working directory can be read; false when it cannot. Changes no environment variable.
bool InitDll();
// The load-time set-up: a failure is written to standard error and kept for the manager's LyxSDKInit.
void DllMain(CameraManager& manager);
// Registered to run at process exit.
void DllDetach();

} // namespace LYXSDK
