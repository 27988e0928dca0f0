// The engine options of a facade call, from the facade's settings in the order its calls take them.
#pragma once

#include "rlc.h"

inline RLCOptions EngineOptions(char mode, char flags, int minArea, int maxArea, int smallHoleArea, bool orderedRuns,
    bool simpleContours, bool indexOnly)
{
    RLCOptions o;
    o.mode = mode;
    o.outputFlags = flags;
    o.minArea = minArea;
    o.maxArea = maxArea;
    o.smallHoleArea = smallHoleArea;
    o.orderedRuns = orderedRuns;
    o.simpleContours = simpleContours;
    o.indexOnly = indexOnly;
    return o;
}
