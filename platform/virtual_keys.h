#pragma once

#include "platform/input_backend.h"

#include <cstdint>
#include <optional>
#include <span>

namespace telvorin {

// What one Windows virtual-key code becomes on Linux. A code whose key does not exist
// there (IME and terminal keys, among others) has 0 in that column and is dropped.
struct VirtualKeyMapping {
    std::uint8_t virtualKey;
    std::uint32_t keysym;    // X keysym; 0 for none and for the mouse buttons
    std::uint16_t evdevCode; // KEY_* or, for the mouse buttons, BTN_*; 0 for none
};

// Every code of the client's key-name table, in code order.
std::span<const VirtualKeyMapping> virtualKeyMappings();

std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey);
std::uint16_t evdevCodeForVirtualKey(std::uint8_t virtualKey);
// The codes 0x01, 0x02, 0x04, 0x05 and 0x06 name mouse buttons.
std::optional<MouseButton> mouseButtonForVirtualKey(std::uint8_t virtualKey);
// The numeric pad's digits and point, which give navigation keys while NumLock is off,
// where their Windows codes always give digits.
bool needsNumLock(std::uint16_t evdevCode);

} // namespace telvorin
