#pragma once

#include "protocol/event_line.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace telvorin {

// The 4-bit codes of the power line (the CM11A's and the CM15A's data bytes): house
// letter in the high nibble, unit number or function in the low one.
char powerLineHouse(std::uint8_t code);
int powerLineUnit(std::uint8_t code);
std::string_view powerLineFunction(std::uint8_t code);

constexpr std::uint8_t kPowerLineDim = 0x4;
constexpr std::uint8_t kPowerLineBright = 0x5;
constexpr std::uint8_t kPowerLineExtendedCode = 0x7;

// X10 power-line addressing, as the modules themselves follow it: address codes add units
// of a house to a set, a function applies to that set, and the first address after a
// function starts a new set. The set outlives its function, so Dim or Bright pressed again
// on a controller (which sends no new address) still names the unit.
class PowerLineAddressing {
public:
    // `house` 'A' to 'P', `unit` 1 to 16; anything else is ignored.
    void address(char house, int unit);

    // Appends one "recvplc" event per addressed unit of `house` ("A1"), or one for the
    // house alone ("A") when none is addressed or the function is for the whole house.
    // `level` is parameter 3, the level of Dim and Bright.
    void function(char house, std::string_view name, std::string_view level,
                  std::vector<EventParams>& out);

    void reset() { m_houses = {}; }

private:
    struct House {
        std::array<std::uint8_t, 16> units{}; // in the order they were addressed
        std::uint8_t count = 0;
        bool functionSeen = false;
    };
    std::array<House, 16> m_houses{};
};

} // namespace telvorin
