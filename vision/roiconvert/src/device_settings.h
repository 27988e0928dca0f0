// Vision settings copied once when the library loads, and the grain rule they give parallel loops.
#pragma once

namespace roiconv {

struct DeviceSettings {
    bool gpu = false;
    int threads = 0;
    int efficiency = 0;
};

// The record filled at load (false, 0, 0 where the settings library delivered those).
const DeviceSettings& deviceSettings();

// Grain of a loop over [begin, end) split into about `threads` pieces; never below 1.
int configuredGrain(int begin, int end, int threads);
int configuredGrain(int begin, int end);

} // namespace roiconv
