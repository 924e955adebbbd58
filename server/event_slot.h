#pragma once

#include "protocol/wire.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

namespace telvorin {

class Wakeup;

// The latest-event slot: the one line every connection sends next. It holds only the
// newest line; each store bumps a sequence number (never a clock, so two events in the
// same millisecond stay two events) and wakes every subscribed connection at once.
class EventSlot {
public:
    using LineBuffer = std::array<char, wire::kMaxLineBytes + 1>;

    void store(std::string_view line);

    std::uint32_t sequence() const { return m_sequence.load(std::memory_order_acquire); }

    // Copies the line into `out` when the slot has moved past `last`, and advances `last`.
    // Returns the line's length, 0 when nothing is new.
    std::size_t readIfNewer(std::uint32_t& last, LineBuffer& out) const;

    void subscribe(const Wakeup& wakeup);
    void unsubscribe(const Wakeup& wakeup);

private:
    // Many connections read each line at once; only the store writes.
    mutable std::shared_mutex m_lineLock;
    LineBuffer m_line{};
    std::size_t m_length = 0;
    std::atomic<std::uint32_t> m_sequence{0};

    std::mutex m_subscriberLock;
    std::vector<const Wakeup*> m_subscribers;
};

} // namespace telvorin
