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

// The most recent event lines, each with its sequence number (1 for the first line ever
// stored, then one more for each). Holds the last kCapacity lines; older ones fall out.
class LineRing {
public:
    static constexpr std::size_t kCapacity = 64;

    // The newest line's number; 0 while empty.
    std::uint64_t newest() const { return m_newest; }
    // The oldest line still held (newest() + 1 while empty).
    std::uint64_t oldest() const { return m_oldest; }
    // A line held, oldest() <= sequence <= newest().
    std::string_view line(std::uint64_t sequence) const {
        const Entry& entry = m_entries[sequence % kCapacity];
        return {entry.bytes.data(), entry.length};
    }

    // Adds `line` (cut to the longest line there may be) as number `sequence`, which is
    // past newest(); lines skipped over are gone.
    void put(std::uint64_t sequence, std::string_view line);
    void push(std::string_view line) { put(m_newest + 1, line); }

private:
    struct Entry {
        std::array<char, wire::kMaxLineBytes> bytes;
        std::size_t length = 0;
    };
    std::array<Entry, kCapacity> m_entries{};
    std::uint64_t m_oldest = 1;
    std::uint64_t m_newest = 0;
};

// Told of every store, on the storing thread, right after the line is in.
class SlotListener {
public:
    virtual void linesStored() = 0;

protected:
    ~SlotListener() = default;
};

// The event slot between the sources and the connections: the recent lines, stored from
// any source's thread, each store telling every listener at once. Numbers count stores,
// never a clock, so two events in the same millisecond stay two events.
class EventSlot {
public:
    void store(std::string_view line);

    std::uint64_t sequence() const { return m_sequence.load(std::memory_order_acquire); }

    // Brings `copy` up to date: every line newer than copy.newest() that is still held.
    void copyNewer(LineRing& copy) const;

    // Once unsubscribe() has returned, the listener is told nothing more.
    void subscribe(SlotListener& listener);
    void unsubscribe(SlotListener& listener);

private:
    mutable std::mutex m_linesLock;
    LineRing m_lines;
    std::atomic<std::uint64_t> m_sequence{0};

    // Stores from several sources tell the listeners side by side.
    std::shared_mutex m_listenersLock;
    std::vector<SlotListener*> m_listeners;
};

} // namespace telvorin
