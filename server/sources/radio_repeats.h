#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

// The repeat count of radio remotes whose every copy reaches us (the X10 USB interfaces
// read directly). One press sends a few copies of its frame back to back, a held button
// keeps sending them; the copies' own spacing tells the two apart:
// - a copy that comes within two and a half copy periods of the one before continues the
//   press (one lost copy is bridged); a longer pause, or another key, is a new press;
// - the first copy is the press (repeat 0), the rest of a press's copies are dropped;
// - once the copies outlast what one press sends, the button is held: every second copy
//   is the next repeat (1, 2, 3 ...), about five a second.
// The copy period is measured (the mean gap between neighbouring copies), so remotes
// that send faster or slower repeat at the same pace in copies.
class RadioRepeats {
public:
    using Clock = std::chrono::steady_clock;

    // Remotes send 3 to 6 copies a press, one about every 0.1 s.
    static constexpr int kCopiesPerPress = 6;
    static constexpr int kCopiesPerRepeat = 2;
    static constexpr std::chrono::milliseconds kTypicalPeriod{110};
    static constexpr std::chrono::milliseconds kShortestPeriod{60};
    static constexpr std::chrono::milliseconds kLongestPeriod{250};

    // The repeat count to report for one copy received at `at`, or nullopt when the copy
    // only continues what has been reported.
    std::optional<unsigned> copy(std::string_view device, std::string_view key,
                                 Clock::time_point at);
    void reset() { m_seen = false; }

private:
    bool m_seen = false;
    std::string m_device;
    std::string m_key;
    Clock::time_point m_start{};
    Clock::time_point m_last{};
    Clock::duration m_period{}; // zero until a second copy came
    Clock::duration m_shortestGap{};
    Clock::duration m_gapSum{};
    long m_gapCount = 0;
    unsigned m_reported = 0;
};

} // namespace telvorin
