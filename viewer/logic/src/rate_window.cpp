// Frame rate over a window of six entries.
#include "rate_window.h"

namespace viewerlogic {

void RateWindow::Reset(std::uint64_t nowMs)
{
    m_entries.fill({ nowMs, 0 });
    m_newest = 0;
    m_frames = 0;
    m_rate = 0;
}

float RateWindow::Compute(std::uint64_t nowMs)
{
    // The oldest entry sits just after the newest in the ring.
    const std::size_t oldestAt = m_newest + 1 == kEntries ? 0 : m_newest + 1;
    auto& oldest = m_entries[oldestAt];
    // Two frames within one millisecond would otherwise divide by zero.
    if (nowMs > oldest.first) {
        m_rate = static_cast<float>(static_cast<double>(m_frames) * 1000.0 / static_cast<double>(nowMs - oldest.first));
    }
    // The oldest entry leaves the window and its place takes the new one.
    m_frames -= oldest.second;
    oldest = { nowMs, 0 };
    m_newest = oldestAt;
    return m_rate;
}

} // namespace viewerlogic
