// Frame rate over a window of six entries.
#include "rate_window.h"

namespace viewerlogic {

void RateWindow::Reset(std::uint64_t nowMs)
{
    m_entries.fill({ nowMs, 0 });
    m_rate = 0;
}

float RateWindow::Compute(std::uint64_t nowMs)
{
    std::uint64_t frames = 0;
    for (const auto& entry : m_entries) {
        frames += entry.second;
    }
    const std::uint64_t oldest = m_entries.back().first;
    // Two frames within one millisecond would otherwise divide by zero.
    if (nowMs > oldest) {
        m_rate = static_cast<float>(static_cast<double>(frames) * 1000.0 / static_cast<double>(nowMs - oldest));
    }
    for (std::size_t i = m_entries.size() - 1; i > 0; --i) {
        m_entries[i] = m_entries[i - 1];
    }
    m_entries[0] = { nowMs, 0 };
    return m_rate;
}

} // namespace viewerlogic
