// The most workers one computation of the engine takes.
#pragma once

namespace rlc {

// A count from the options or the settings file beyond this would only overflow the piece counts
// made from it (several pieces per worker); no machine runs more threads for one frame.
constexpr int kMostWorkers = 1024;

} // namespace rlc
