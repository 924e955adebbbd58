#pragma once

#include "power_line_addressing.h"
#include "protocol/event_line.h"
#include "radio_repeats.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <span>
#include <vector>

namespace telvorin {

enum class X10UsbModel { Cm15a, Cm19a };

// The reports of a CM15A (power line and radio) or a CM19A (radio), one per interrupt
// transfer, as the events mochad's lines give for the same presses: "recvrf" with the
// device, key and repeat count; "recvplc" with device, function and dim steps, address
// and function paired per house. Frames that fail their checks are dropped.
class X10UsbDecoder {
public:
    using Clock = RadioRepeats::Clock;

    struct Output {
        std::vector<EventParams> events;
        bool acknowledged = false;   // the one-byte answer to our last write came
        bool clockRequested = false; // a CM15A asks for the clock: send clockReply()
    };

    explicit X10UsbDecoder(X10UsbModel model) : m_model(model) {}

    // One report, received at `at`.
    void feed(std::span<const std::uint8_t> report, Clock::time_point at, Output& out);
    void reset();

    // The CM15A's answer to its clock request (0xA5): the CM11A's clock download and a
    // closing 0x02.
    static std::array<std::uint8_t, 8> clockReply(const std::tm& now);

private:
    void powerLine(std::span<const std::uint8_t> upload, Output& out);
    void radio(std::span<const std::uint8_t> frame, Clock::time_point at, Output& out);

    X10UsbModel m_model;
    PowerLineAddressing m_addressing;
    RadioRepeats m_repeats;
    // A power-line upload longer than one 8-byte packet, until its second part comes.
    std::array<std::uint8_t, 16> m_upload{};
    std::size_t m_uploadSize = 0;
};

} // namespace telvorin
