#pragma once

#include "protocol/event_line.h"
#include "repeat_counter.h"

#include <linux/input.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin {

// What a Linux input device sends (struct input_event records, as read from
// /dev/input/event*) as "recvrf" events: device, button, repeat count and code. Each key
// press and each of the kernel's auto-repeats is an event when its frame (SYN_REPORT)
// ends; releases and every other kind of record are none. Bytes may come in any pieces.
class EvdevDecoder {
public:
    using Clock = RepeatCounter::Clock;
    static constexpr std::size_t kRecordSize = sizeof(input_event);

    // Events from now on name `device`; forgets what the last device left half done.
    void reset(std::string device);
    void feed(std::string_view bytes, std::vector<EventParams>& out);

    // The button of a key code: libevdev's name without its KEY_ or BTN_ prefix
    // ("VOLUMEUP", "OK"), keeping BTN_ where KEY_ has the same name ("BTN_LEFT", the
    // mouse button of a remote that also has a LEFT arrow).
    static std::string buttonName(std::uint16_t code, std::optional<std::uint32_t> scan);

private:
    struct Key {
        std::uint16_t code;
        std::int32_t value; // 1 pressed, 2 auto-repeated
        Clock::time_point at;
        std::optional<std::uint32_t> scan;
    };

    void take(const input_event& record, std::vector<EventParams>& out);
    void endFrame(std::vector<EventParams>& out);
    void emit(Key key, std::vector<EventParams>& out);

    std::string m_device;
    std::array<char, kRecordSize> m_partial{};
    std::size_t m_partialSize = 0;
    std::vector<Key> m_frame; // keys of the frame not yet ended
    std::optional<std::uint32_t> m_scan;
    bool m_dropping = false; // the kernel lost records: the frame is incomplete
    bool m_kernelRepeats = false;
    std::optional<Key> m_held; // the last key pressed, whose auto-repeats carry its scan code
    RepeatCounter m_repeats;
};

} // namespace telvorin
