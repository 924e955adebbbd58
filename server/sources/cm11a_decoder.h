#pragma once

#include "power_line_addressing.h"
#include "protocol/event_line.h"

#include <array>
#include <chrono>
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

    using Clock = std::chrono::steady_clock;
    // The interface sends an exchange's bytes back to back. A pause this long means a
    // byte was lost, and the exchange is given up; shorter than the interface's poll
    // interval (about a second), so that its next poll is answered, not taken as data.
    static constexpr std::chrono::milliseconds kSilence{500};

    // Takes one byte from the interface, received at `at`; `now` is the local time, for
    // the clock.
    void feed(std::uint8_t byte, Clock::time_point at, const std::tm& now, Output& out);
    void reset();

    // The clock download answering 0xA5: header 0x9B, then seconds, minutes (0 to 119),
    // hours / 2, day of the year (low 8 bits), its ninth bit with the day-of-week mask,
    // and the monitored house code with clear flags.
    static std::array<std::uint8_t, 7> clockDownload(const std::tm& now);

    // Dim and Bright levels arrive as n/210 of the 22 dim steps from full to off; clients
    // get the number of steps, as mochad reports them (Dim(n)), so that the same press
    // gives the same number through either interface.
    static int dimSteps(std::uint8_t level);

private:
    enum class State { Idle, Size, Upload, ClockChecksum, ClockReady };

    void decodeUpload(Output& out);

    State m_state = State::Idle;
    std::array<std::uint8_t, 9> m_upload{}; // function/address mask, then up to 8 bytes
    std::size_t m_expected = 0;
    std::size_t m_received = 0;
    Clock::time_point m_lastByte;
    PowerLineAddressing m_addressing;
};

} // namespace telvorin
