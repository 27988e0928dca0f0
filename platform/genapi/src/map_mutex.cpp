// The map lock's contended paths: sleep on the state word until the holder lets go.
#include "map_mutex.h"

namespace GenApi_3_4::detail {

void MapMutex::lockContended()
{
    // Marked 2 while anyone may be waiting, so that the unlock that finds 2 wakes one of them.
    int seen = state_.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
        state_.wait(2, std::memory_order_relaxed);
        seen = state_.exchange(2, std::memory_order_acquire);
    }
}

void MapMutex::wakeOne()
{
    state_.notify_one();
}

} // namespace GenApi_3_4::detail
