#pragma once

#include "power_line_addressing.h"
#include "protocol/event_line.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace telvorin {

// The computer's side of the CM11A's serial exchange, byte by byte: answers the poll
// (0x5A) that announces received data, decodes the upload that follows into "recvplc"
// events, and answers the clock request (0xA5) that the interface sends after a power
// failure and that stops it working until answered.
class Cm11aDecoder {
public:
    struct Output {
        std::string reply; // bytes to send to the interface, in order
        std::vector<EventParams> events;
    };

    // Takes one byte from the interface; `now` is the local time, for the clock.
    void feed(std::uint8_t byte, const std::tm& now, Output& out);
    void reset();

    // The clock download answering 0xA5: header 0x9B, then seconds, minutes (0 to 119),
    // hours / 2, day of the year (low 8 bits), its ninth bit with the day-of-week mask,
    // and the monitored house code with clear flags.
    static std::array<std::uint8_t, 7> clockDownload(const std::tm& now);

    // Dim and Bright levels arrive as n/210; clients get them as a percentage.
    static int levelPercent(std::uint8_t level);

private:
    enum class State { Idle, Size, Upload, ClockChecksum, ClockReady };

    void decodeUpload(Output& out);

    State m_state = State::Idle;
    std::array<std::uint8_t, 9> m_upload{}; // function/address mask, then up to 8 bytes
    std::size_t m_expected = 0;
    std::size_t m_received = 0;
    PowerLineAddressing m_addressing;
};

} // namespace telvorin
