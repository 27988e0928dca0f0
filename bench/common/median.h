// The median of a benchmark's samples.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// 0 for no samples; the mean of the middle two for an even count.
inline double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
