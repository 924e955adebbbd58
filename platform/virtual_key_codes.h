#pragma once

#include <cstdint>

namespace telvorin {

// The Windows virtual-key codes that the client's own code names; the stored key
// sequences use these numbers.
inline constexpr std::uint8_t kVkTab = 0x09;
inline constexpr std::uint8_t kVkReturn = 0x0D;
inline constexpr std::uint8_t kVkShift = 0x10;
inline constexpr std::uint8_t kVkMenu = 0x12; // Alt
inline constexpr std::uint8_t kVkF4 = 0x73;

} // namespace telvorin
