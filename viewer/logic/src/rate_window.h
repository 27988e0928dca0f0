// Frame rate over the last six counted frames and the time since the sixth-last computation.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace viewerlogic {

class RateWindow {
public:
    // Every entry becomes (now, 0).
    void Reset(std::uint64_t nowMs);
    void Count(std::uint64_t frames = 1) { m_entries[0].second += frames; }
    // Frames per second, then shifts the window. With no time passed since the oldest entry the
    // previous rate stands.
    float Compute(std::uint64_t nowMs);
    std::uint64_t NewestStamp() const { return m_entries[0].first; }

private:
    std::array<std::pair<std::uint64_t, std::uint64_t>, 6> m_entries {};
    float m_rate = 0;
};

} // namespace viewerlogic
