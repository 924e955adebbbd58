#include "repeat_counter.h"

namespace telvorin {

unsigned RepeatCounter::count(std::string_view device, std::string_view key, Clock::time_point at) {
    const bool repeated =
        m_seen && device == m_device && key == m_key && at >= m_last && at - m_last <= kWindow;
    return next(repeated, device, key, at);
}

unsigned RepeatCounter::pressed(std::string_view device, std::string_view key,
                                Clock::time_point at) {
    return next(false, device, key, at);
}

unsigned RepeatCounter::held(std::string_view device, std::string_view key, Clock::time_point at) {
    // A repeat of a key whose press went by unseen (it was held when the device was
    // opened) still counts as one.
    if (!(m_seen && device == m_device && key == m_key)) {
        next(false, device, key, at);
        return m_count = 1;
    }
    return next(true, device, key, at);
}

unsigned RepeatCounter::next(bool repeated, std::string_view device, std::string_view key,
                             Clock::time_point at) {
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
