#pragma once

#include <linux/input.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace telvorin::test {

// A recorded stream of a Linux input device: struct input_event records as the kernel
// hands them out, to write where norrik reads a device.
class InputEvents {
public:
    // The time stamp of the records that follow, in milliseconds from some start.
    InputEvents& at(long long ms) {
        m_ms = ms;
        return *this;
    }
    InputEvents& record(std::uint16_t type, std::uint16_t code, std::int32_t value) {
        input_event event{};
        event.input_event_sec = static_cast<decltype(event.input_event_sec)>(1000 + m_ms / 1000);
        event.input_event_usec = static_cast<decltype(event.input_event_usec)>(m_ms % 1000 * 1000);
        event.type = type;
        event.code = code;
        event.value = value;
        m_bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
        return *this;
    }
    InputEvents& sync() { return record(EV_SYN, SYN_REPORT, 0); }

    // Whole frames, as a remote sends them: the scan code first where it has one.
    InputEvents& press(std::uint16_t code, std::optional<std::uint32_t> scan = std::nullopt) {
        if (scan)
            record(EV_MSC, MSC_SCAN, static_cast<std::int32_t>(*scan));
        return record(EV_KEY, code, 1).sync();
    }
    InputEvents& autoRepeat(std::uint16_t code) { return record(EV_KEY, code, 2).sync(); }
    InputEvents& release(std::uint16_t code) { return record(EV_KEY, code, 0).sync(); }

    const std::string& bytes() const { return m_bytes; }

private:
    long long m_ms = 0;
    std::string m_bytes;
};

} // namespace telvorin::test
