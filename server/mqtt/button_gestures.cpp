/*
 * Keeps one Hold per device and button in an ordered map. take() first releases holds whose
 * repeats have stopped. A press then starts a new hold; a repeat extends the existing one and
 * emits LongPress once the time since the press reaches kHoldAfter. expire() and nextDeadline()
 * let a timer emit the LongRelease when no take() call comes.
 */
#include "button_gestures.h"

namespace telvorin {

void ButtonGestures::release(std::map<Key, Hold>::iterator hold, std::vector<Happened>& out) {
    // A hold never recognised (a tap) disappears silently: only a LongPress is followed by a
    // LongRelease.
    if (hold->second.recognised)
        out.push_back({hold->first.first, hold->first.second, Gesture::LongRelease});
    m_holds.erase(hold);
}

void ButtonGestures::take(std::string_view device, std::string_view button, unsigned repeat,
                          Clock::time_point at, std::vector<Happened>& out) {
    expire(at, out);
    Key key{std::string(device), std::string(button)};
    if (repeat == 0) {
        // A press ends whatever its remote held: one remote sends one button at a time.
        for (auto it = m_holds.begin(); it != m_holds.end();) {
            const auto next = std::next(it);
            if (it->first.first == device)
                release(it, out);
            it = next;
        }
        out.push_back({key.first, key.second, Gesture::ShortPress});
        // When the map is full, the entry dropped is the smallest key by device and then button,
        // not the oldest hold, and it gets no release.
        if (m_holds.size() >= kMaxHolds)
            m_holds.erase(m_holds.begin());
        m_holds[key] = Hold{at, at, false};
        return;
    }
    auto found = m_holds.find(key);
    if (found == m_holds.end()) {
        // Held since before we saw its press: a hold already.
        if (m_holds.size() >= kMaxHolds)
            m_holds.erase(m_holds.begin());
        // Backdating the press by kHoldAfter makes the check below true at once, so the first
        // repeat seen yields a LongPress immediately.
        found = m_holds.emplace(key, Hold{at - kHoldAfter, at, false}).first;
    }
    Hold& hold = found->second;
    hold.last = at;
    // For example, a press at 0 ms with repeats at 110 and 220 ms emits nothing more; a repeat at
    // 550 ms, if the hold is still alive, emits the LongPress.
    if (!hold.recognised && at - hold.pressed >= kHoldAfter) {
        hold.recognised = true;
        out.push_back({key.first, key.second, Gesture::LongPress});
    }
}

void ButtonGestures::expire(Clock::time_point now, std::vector<Happened>& out) {
    for (auto it = m_holds.begin(); it != m_holds.end();) {
        const auto next = std::next(it);
        if (now - it->second.last > kReleaseAfter)
            release(it, out);
        it = next;
    }
}

std::optional<ButtonGestures::Clock::time_point> ButtonGestures::nextDeadline() const {
    std::optional<Clock::time_point> earliest;
    for (const auto& [key, hold] : m_holds) {
        if (!hold.recognised)
            continue;
        // The extra millisecond is there because expire() releases only when the gap strictly
        // exceeds kReleaseAfter. Unrecognised holds give no deadline because their release says
        // nothing.
        const auto due = hold.last + kReleaseAfter + std::chrono::milliseconds(1);
        if (!earliest || due < *earliest)
            earliest = due;
    }
    return earliest;
}

} // namespace telvorin
