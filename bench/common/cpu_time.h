// CPU time in seconds, from a POSIX clock or from a resource-usage record.
#pragma once

#include <ctime>
#include <sys/resource.h>
#include <sys/time.h>

namespace bench {

inline double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// User and system time together.
inline double cpu_seconds(const rusage& usage)
{
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CLOCK_PROCESS_CPUTIME_ID or CLOCK_THREAD_CPUTIME_ID, say.
inline double cpu_seconds(clockid_t clock)
{
    timespec t {};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace bench
