// Vision settings (LyxSetting.ini next to libvisionconfig.so): per-key getters, setters and the load-time cache.
#pragma once

#include "visioncommon/vision_result_codes.h"
#include "visionconfig_export.h"

namespace VIDEZ {

// 0 when the settings file is found, 11603001 when not.
VISIONCONFIG_EXPORT long LyxFindConfig();

// Each getter stores the value (or the key's default) and returns 0, 11603001 or 11603002; 11200001 for
// a null destination.
VISIONCONFIG_EXPORT long LyxGetGPU(bool* value);
VISIONCONFIG_EXPORT long LyxGetTBB(int* value);
VISIONCONFIG_EXPORT long LyxGetMemType(int* value);
VISIONCONFIG_EXPORT long LyxGetMemEfficiencyMode(int* value);

// Setters write into an existing file only; 11603001 when there is none.
VISIONCONFIG_EXPORT long LyxSetGPU(bool value);
VISIONCONFIG_EXPORT long LyxSetTBB(int value);
VISIONCONFIG_EXPORT long LyxSetMemEfficiencyMode(int value);

// Values read once when the library was loaded, with the result code of that read.
VISIONCONFIG_EXPORT long LyxGetStaticGPU(bool* value);
VISIONCONFIG_EXPORT long LyxGetStaticEfficiency(int* value);
VISIONCONFIG_EXPORT long LyxGetStaticTBB(int* value);

} // namespace VIDEZ
