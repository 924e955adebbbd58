#include "radio_repeats.h"

#include <algorithm>

namespace telvorin {

std::optional<unsigned> RadioRepeats::copy(std::string_view device, std::string_view key,
                                           Clock::time_point at) {
    const Clock::duration expected = m_period.count() ? m_period : Clock::duration(kTypicalPeriod);
    const bool continues = m_seen && device == m_device && key == m_key && at >= m_last &&
                           (at - m_last) * 2 <= expected * 5;
    if (!continues) {
        m_seen = true;
        m_device = device;
        m_key = key;
        m_start = m_last = at;
        m_period = m_shortestGap = m_gapSum = {};
        m_gapCount = 0;
        m_reported = 0;
        return 0u;
    }
    const Clock::duration gap =
        std::clamp<Clock::duration>(at - m_last, kShortestPeriod, kLongestPeriod);
    m_last = at;
    // The period is the mean of the gaps between neighbouring copies: gaps half as long
    // again as the shortest are a lost copy, and left out.
    m_shortestGap = m_shortestGap.count() ? std::min(m_shortestGap, gap) : gap;
    if (gap * 2 < m_shortestGap * 3) {
        m_gapSum += gap;
        ++m_gapCount;
    }
    m_period = m_gapCount ? m_gapSum / m_gapCount : m_shortestGap;

    // Counted by time rather than by copies received, so that a lost copy does not slow
    // the repeats down.
    const auto index = (at - m_start + m_period / 2) / m_period;
    if (index < kCopiesPerPress)
        return std::nullopt;
    const auto due = static_cast<unsigned>((index - kCopiesPerPress) / kCopiesPerRepeat + 1);
    if (due <= m_reported)
        return std::nullopt;
    return ++m_reported;
}

} // namespace telvorin
