#pragma once

#include "ha_layout.h"
#include "server/sources/repeat_counter.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvorin {

// Presses and repeats as the gestures Home Assistant's triggers wait for: a short press
// for every press, a long press once a hold is recognised, and a long release when the
// hold ends, which is when no repeat follows within the repeat window.
class ButtonGestures {
public:
    using Clock = std::chrono::steady_clock;
    // A tap of an infrared remote repeats once or twice within this; a hold goes on.
    static constexpr std::chrono::milliseconds kHoldAfter{500};
    // Repeats belong to one hold within the window the sources count them by.
    static constexpr std::chrono::milliseconds kReleaseAfter = RepeatCounter::kWindow;
    // Holds followed at once; more are let go without a release.
    static constexpr std::size_t kMaxHolds = 64;

    struct Happened {
        std::string device;
        std::string button;
        Gesture gesture;

        bool operator==(const Happened&) const = default;
    };

    // One event of a button: `repeat` 0 for a press.
    void take(std::string_view device, std::string_view button, unsigned repeat,
              Clock::time_point at, std::vector<Happened>& out);
    // The releases due by `now`.
    void expire(Clock::time_point now, std::vector<Happened>& out);
    // When expire() has something to say next.
    std::optional<Clock::time_point> nextDeadline() const;

private:
    struct Hold {
        Clock::time_point pressed;
        Clock::time_point last;
        bool recognised = false;
    };
    using Key = std::pair<std::string, std::string>;

    void release(std::map<Key, Hold>::iterator hold, std::vector<Happened>& out);

    std::map<Key, Hold> m_holds;
};

} // namespace telvorin
