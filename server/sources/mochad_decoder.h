#pragma once

#include "power_line_addressing.h"
#include "protocol/event_line.h"
#include "repeat_counter.h"

#include <string_view>
#include <vector>

namespace telvorin {

// mochad's text stream as events: radio lines become "recvrf" (device, key, repeat
// count), power-line lines "recvplc" (device, function, level). Lines it sends (Tx) and
// its diagnostics are no events. Keeps the power-line addressing and the repeat count
// from line to line, so it is fed every line of one connection in order.
class MochadDecoder {
public:
    using Clock = RepeatCounter::Clock;

    // Appends the events that one line, received at `at`, stands for (often none).
    void decode(std::string_view line, Clock::time_point at, std::vector<EventParams>& out);
    void reset();

private:
    void radio(std::string_view device, std::string_view key, Clock::time_point at,
               std::vector<EventParams>& out);
    void powerLine(std::string_view rest, std::vector<EventParams>& out);

    PowerLineAddressing m_addressing;
    RepeatCounter m_repeats;
};

} // namespace telvorin
