// The threads this process is given: the processors of its CPU affinity, not the machine's count.
#pragma once

#include <sched.h>
#include <thread>

namespace bench {

// Under `taskset -c 0,1` this is 2 on any machine; the machine's count only where the mask cannot be read.
inline int given_threads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

} // namespace bench
