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
    void Count(std::uint64_t frames = 1)
    {
        m_entries[m_newest].second += frames;
        m_frames += frames;
    }
    // Frames per second, then shifts the window. With no time passed since the oldest entry the
    // previous rate stands.
    float Compute(std::uint64_t nowMs);
    std::uint64_t NewestStamp() const { return m_entries[m_newest].first; }

private:
    static constexpr std::size_t kEntries = 6;
    // A ring of (stamp, frames) with the newest at m_newest; the frames of all entries are kept summed,
    // since the grab thread computes the rate at every frame.
    std::array<std::pair<std::uint64_t, std::uint64_t>, kEntries> m_entries {};
    std::size_t m_newest = 0;
    std::uint64_t m_frames = 0;
    float m_rate = 0;
};

} // namespace viewerlogic
