#include "platform/virtual_keys.h"

#include <linux/input-event-codes.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/XF86keysym.h>
#include <X11/keysymdef.h>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace telvorin {
namespace {

// The codes of the client's 175-row key-name table, group by group; 0 marks a separator.
const std::vector<std::uint8_t> kKeyNameTableCodes = {
    0x0D, 0x1B, 0x09, 0x08, 0x20, 0x2A, 0x13, 0x29, 0x0C, 0x2B, 0x03, 0x2C, 0x2F, // no group
    0xA7, 0xA6, 0xA9, 0xA8, 0xAA, 0xAB, 0xAC,                                     // browser
    0xB0, 0xB1, 0xB2, 0xB3, 0xAD, 0xAE, 0xAF,                                     // media
    0xFE, 0xBA, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE2, 0xBB, 0xBD, 0xBC,
    0xBE, 0x15, 0x15, 0x17, 0x18, 0x19, 0x19, 0x1C, 0x1D, 0x1E, 0x1F, 0xE5, 0xE6, // IME
    0xB4, 0xB5, 0xB6, 0xB7,                                                       // applications
    0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD,                               // additional
    0x01, 0x02, 0x04, 0x05, 0x06,                                                 // mouse
    0x10, 0x11, 0x12, 0,    0xA0, 0xA2, 0xA4, 0xA1, 0xA3, 0xA5,                   // special
    0x21, 0x22, 0x23, 0x24, 0x2D, 0x2E,                                           // navigation
    0x5B, 0x5C, 0x5D, 0x5F,                                                       // system
    0x90, 0x91, 0x14,                                                             // toggles
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0,    0x6A, 0x6B,
    0x6C, 0x6D, 0x6E, 0x6F, // numeric
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0,
    0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, // function
    0x25, 0x26, 0x27, 0x28,                                                 // arrows
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,             // digits
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D,
    0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
};

TEST(VirtualKeys, EveryCodeOfTheKeyNameTableHasARow) {
    ASSERT_EQ(kKeyNameTableCodes.size(), 175u);
    std::set<std::uint8_t> tableCodes(kKeyNameTableCodes.begin(), kKeyNameTableCodes.end());
    tableCodes.erase(0);
    std::set<std::uint8_t> mappedCodes;
    for (const auto& mapping : virtualKeyMappings())
        mappedCodes.insert(mapping.virtualKey);
    EXPECT_EQ(mappedCodes, tableCodes);
}

// Only keys that no Linux keyboard has may lack a column; the list is short on purpose.
TEST(VirtualKeys, OnlyKeysLinuxLacksAreDropped) {
    const std::set<std::uint8_t> noKeyAtAll = {0x18, 0x1E, 0xE5, 0xE6, 0xFC};
    const std::set<std::uint8_t> noEvdevKey = {0x17, 0x1F, 0xF6, 0xF7, 0xF8, 0xF9, 0xFD};
    const std::set<std::uint8_t> mouseButtons = {0x01, 0x02, 0x04, 0x05, 0x06};
    for (const auto& m : virtualKeyMappings()) {
        const bool none = noKeyAtAll.contains(m.virtualKey);
        EXPECT_EQ(m.keysym == 0, none || mouseButtons.contains(m.virtualKey)) << int(m.virtualKey);
        EXPECT_EQ(m.evdevCode == 0, none || noEvdevKey.contains(m.virtualKey)) << int(m.virtualKey);
        EXPECT_EQ(mouseButtonForVirtualKey(m.virtualKey).has_value(),
                  mouseButtons.contains(m.virtualKey));
    }
}

TEST(VirtualKeys, KnownKeys) {
    struct Case {
        std::uint8_t virtualKey;
        std::uint32_t keysym;
        std::uint16_t evdevCode;
    } cases[] = {
        {0x11, XK_Control_L, KEY_LEFTCTRL},
        {0xA3, XK_Control_R, KEY_RIGHTCTRL},
        {0x43, XK_c, KEY_C},
        {0x30, XK_0, KEY_0},
        {0x0D, XK_Return, KEY_ENTER},
        {0x12, XK_Alt_L, KEY_LEFTALT},
        {0x5B, XK_Super_L, KEY_LEFTMETA},
        {0x5C, XK_Super_R, KEY_RIGHTMETA},
        {0x73, XK_F4, KEY_F4},
        {0x87, XK_F24, KEY_F24},
        {0x6D, XK_KP_Subtract, KEY_KPMINUS},
        {0xAD, XF86XK_AudioMute, KEY_MUTE},
        {0xB3, XF86XK_AudioPlay, KEY_PLAYPAUSE},
        {0xA6, XF86XK_Back, KEY_BACK},
        {0xE2, XK_less, KEY_102ND},
        {0x01, 0, BTN_LEFT},
        {0x02, 0, BTN_RIGHT},
        {0x04, 0, BTN_MIDDLE},
        {0x05, 0, BTN_SIDE},
        {0x06, 0, BTN_EXTRA},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keysymForVirtualKey(c.virtualKey), c.keysym) << int(c.virtualKey);
        EXPECT_EQ(evdevCodeForVirtualKey(c.virtualKey), c.evdevCode) << int(c.virtualKey);
    }
    EXPECT_EQ(mouseButtonForVirtualKey(0x02), MouseButton::Right);
    EXPECT_EQ(mouseButtonForVirtualKey(0x04), MouseButton::Middle);
    EXPECT_EQ(keysymForVirtualKey(0x0A), 0u); // not a key at all
    EXPECT_EQ(evdevCodeForVirtualKey(0x0A), 0u);
}

} // namespace
} // namespace telvorin
