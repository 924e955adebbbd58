/*
 * Keeps the recent event lines in a fixed ring guarded by a mutex. The newest sequence number is
 * also published atomically, so readers can see there is nothing new without locking. Listeners
 * are then told under a shared lock, which lets stores from several threads notify side by side.
 */
#include "event_slot.h"

#include <algorithm>
#include <cstring>

namespace telvorin {

void LineRing::put(std::uint64_t sequence, std::string_view line) {
    Entry& entry = m_entries[sequence % kCapacity];
    entry.length = std::min(line.size(), entry.bytes.size());
    std::memcpy(entry.bytes.data(), line.data(), entry.length);
    // When the number follows on directly, oldest moves only once the ring wraps: storing 65 into
    // a 64-slot ring moves oldest from 1 to 2. A jump leaves the new line as the only one held.
    m_oldest = sequence == m_newest + 1
                   ? std::max(m_oldest, sequence + 1 - std::min(sequence, kCapacity))
                   : sequence;
    m_newest = sequence;
}

void EventSlot::store(std::string_view line) {
    {
        std::lock_guard lock(m_linesLock);
        m_lines.push(line);
        m_sequence.store(m_lines.newest(), std::memory_order_release);
    }
    std::shared_lock lock(m_listenersLock);
    for (SlotListener* listener : m_listeners)
        listener->linesStored();
}

void EventSlot::copyNewer(LineRing& copy) const {
    // This lock-free check spares readers that are already up to date from taking the lines lock.
    if (sequence() == copy.newest())
        return;
    std::lock_guard lock(m_linesLock);
    // Starts no earlier than the oldest line still held, so lines already overwritten are skipped.
    for (auto number = std::max(copy.newest() + 1, m_lines.oldest()); number <= m_lines.newest();
         ++number)
        copy.put(number, m_lines.line(number));
}

void EventSlot::subscribe(SlotListener& listener) {
    std::lock_guard lock(m_listenersLock);
    m_listeners.push_back(&listener);
}

void EventSlot::unsubscribe(SlotListener& listener) {
    std::lock_guard lock(m_listenersLock);
    std::erase(m_listeners, &listener);
}

} // namespace telvorin
