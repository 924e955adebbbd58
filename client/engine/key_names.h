#pragma once

#include <QString>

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
// The groups' captions, in the order of their first rows.
extern const std::array<const char*, 16> KeyGroups;

// The captions as the menu shows them, in the language of the windows.
QString shownKeyName(const TKeyAndName& key);
QString shownKeyGroup(const char* group);

} // namespace telvorin
