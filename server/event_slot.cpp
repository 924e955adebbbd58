#include "event_slot.h"

#include "base/wakeup.h"

#include <algorithm>
#include <cstring>

namespace telvorin {

void EventSlot::store(std::string_view line) {
    {
        std::lock_guard lock(m_lineLock);
        m_length = std::min(line.size(), wire::kMaxLineBytes);
        std::memcpy(m_line.data(), line.data(), m_length);
        m_line[m_length] = '\0';
        m_sequence.fetch_add(1, std::memory_order_release);
    }
    std::lock_guard lock(m_subscriberLock);
    for (const Wakeup* wakeup : m_subscribers)
        wakeup->signal();
}

std::size_t EventSlot::readIfNewer(std::uint32_t& last, LineBuffer& out) const {
    if (sequence() == last)
        return 0;
    std::shared_lock lock(m_lineLock);
    last = m_sequence.load(std::memory_order_relaxed);
    std::memcpy(out.data(), m_line.data(), m_length);
    return m_length;
}

void EventSlot::subscribe(const Wakeup& wakeup) {
    std::lock_guard lock(m_subscriberLock);
    m_subscribers.push_back(&wakeup);
}

void EventSlot::unsubscribe(const Wakeup& wakeup) {
    std::lock_guard lock(m_subscriberLock);
    std::erase(m_subscribers, &wakeup);
}

} // namespace telvorin
