#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace telvorin {

// What one radio frame names, in the words mochad uses for it, so that an event table
// works the same whichever way the frame came in: a unit and "On"/"Off" ("A3", "On"), a
// house and a function for the whole house ("J", "Bright"), a camera remote's house and
// key ("A", "CAMUP"), a security sensor's address and event ("C6:1B:00",
// "Motion_alert_MS10A").
struct RadioKey {
    std::string device;
    std::string key;
    bool operator==(const RadioKey&) const = default;
};

// A frame as the CM19A reports it (and the CM15A after its 0x5D): its type byte, then
// the frame. Nothing for frames that fail their checks, are cut short or carry no key.
std::optional<RadioKey> decodeRadioFrame(std::span<const std::uint8_t> frame);

} // namespace telvorin
