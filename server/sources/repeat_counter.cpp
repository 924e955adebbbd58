#include "repeat_counter.h"

namespace telvorin {

unsigned RepeatCounter::count(std::string_view device, std::string_view key, Clock::time_point at) {
    const bool repeated =
        m_seen && device == m_device && key == m_key && at >= m_last && at - m_last <= kWindow;
    m_count = repeated ? m_count + 1 : 0;
    if (!repeated) {
        m_device = device;
        m_key = key;
    }
    m_seen = true;
    m_last = at;
    return m_count;
}

} // namespace telvorin
