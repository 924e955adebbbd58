#pragma once

#include <array>
#include <cstdint>

namespace telvorin {

// One key the wizard offers in its special-key menu. A row named "-" is a separator.
struct TKeyAndName {
    const char* Group; // submenu caption (UTF-8); empty at the top level
    std::uint8_t Code; // Windows virtual-key code; 0 in a separator
    const char* Name;  // caption (UTF-8)

    bool isSeparator() const;
};

// The keys users cannot simply type into the wizard's capture field, in menu order.
extern const std::array<TKeyAndName, 175> KeyNames;

} // namespace telvorin
