/*
 * Tests virtualKeyForQtKey, which turns a Qt key and its modifiers into a Windows virtual-key
 * code, and virtualKeyForEvdevCode, which does the same from a Linux input code. The first test
 * pins single keys: the keypad modifier picks keypad codes, shifted symbols give the code of the
 * key that carries them, and unknown keys give 0. The second sweeps Qt's key ranges and checks
 * that each code in the KeyNames table comes out of some key, apart from a listed set.
 */
#include "client/engine/key_names.h"
#include "client/widgets/qt_virtual_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <set>

namespace telvorin {
namespace {

// Keys are mapped by where they sit on a US layout, not by the character they give. "+" with Shift
// is the "=" key, 0xBB, but "+" with the keypad modifier is 0x6B. "." gives 0xBE, or 0x6E from the
// keypad.
TEST(QtVirtualKeys, EachKeyGivesTheWindowsCode) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint8_t code;
    };
    // A default-constructed flag set has no modifiers.
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {Qt::Key_Shift, none, 0x10},
        {Qt::Key_Control, Qt::ControlModifier, 0x11},
        {Qt::Key_Alt, none, 0x12},
        {Qt::Key_AltGr, none, 0xA5},
        {Qt::Key_A, none, 0x41},
        {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
        {Qt::Key_0, none, 0x30},
        {Qt::Key_9, none, 0x39},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x31}, // Shift+1 is still the 1 key
        {Qt::Key_ParenRight, Qt::ShiftModifier, 0x30},
        {Qt::Key_Return, none, 0x0D},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Escape, none, 0x1B},
        {Qt::Key_Tab, none, 0x09},
        {Qt::Key_Backspace, none, 0x08},
        {Qt::Key_Space, none, 0x20},
        {Qt::Key_Print, none, 0x2C},
        {Qt::Key_Pause, none, 0x13},
        {Qt::Key_F1, none, 0x70},
        {Qt::Key_F12, none, 0x7B},
        {Qt::Key_F24, none, 0x87},
        {Qt::Key_Left, none, 0x25},
        {Qt::Key_Down, none, 0x28},
        {Qt::Key_PageUp, none, 0x21},
        {Qt::Key_Delete, none, 0x2E},
        {Qt::Key_Super_L, Qt::MetaModifier, 0x5B},
        {Qt::Key_Super_R, none, 0x5C},
        {Qt::Key_Menu, none, 0x5D},
        {Qt::Key_CapsLock, none, 0x14},
        {Qt::Key_NumLock, none, 0x90},
        {Qt::Key_ScrollLock, none, 0x91},
        {Qt::Key_5, Qt::KeypadModifier, 0x65},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
        {Qt::Key_Period, Qt::KeypadModifier, 0x6E},
        {Qt::Key_Slash, Qt::KeypadModifier, 0x6F},
        {Qt::Key_Home, Qt::KeypadModifier, 0x24}, // the keypad without Num Lock
        {Qt::Key_Plus, Qt::ShiftModifier, 0xBB},
        {Qt::Key_Minus, none, 0xBD},
        {Qt::Key_Semicolon, none, 0xBA},
        {Qt::Key_Question, Qt::ShiftModifier, 0xBF},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, 0xC0},
        {Qt::Key_BracketLeft, none, 0xDB},
        {Qt::Key_Bar, Qt::ShiftModifier, 0xDC},
        {Qt::Key_Apostrophe, none, 0xDE},
        {Qt::Key_Comma, none, 0xBC},
        {Qt::Key_Period, none, 0xBE},
        {Qt::Key_VolumeUp, none, 0xAF},
        {Qt::Key_MediaTogglePlayPause, none, 0xB3},
        {Qt::Key_Back, none, 0xA6},
        {Qt::Key_LaunchMail, none, 0xB4},
        {Qt::Key_Sleep, none, 0x5F},
        {Qt::Key_Henkan, none, 0x1C},
        {Qt::Key_unknown, none, 0},
        {0x104, none, 0}, // Ą: a letter outside A to Z
    };
    // A failure prints the Qt key in hex, matching the Qt::Key values.
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyForQtKey(c.key, c.modifiers), c.code) << std::hex << c.key;
}

// Everything the key-name table offers can also be recorded from the keyboard, where a
// keyboard has such a key; the codes no Qt key gives are the ones below.
TEST(QtVirtualKeys, EveryCodeOfTheKeyNameTableIsReachable) {
    // Collects every code that any key of the ranges below produces, whatever key it came from.
    std::set<std::uint8_t> reachable;
    for (int key = 0x20; key <= 0xFF; ++key)
        reachable.insert(virtualKeyForQtKey(key, {}));
    for (int key = 0x01000000; key <= 0x01000120; ++key)
        reachable.insert(virtualKeyForQtKey(key, {}));
    for (int key = 0x01000000; key <= 0x01000120; ++key)
        reachable.insert(virtualKeyForQtKey(key, Qt::KeypadModifier));
    for (int key = 0x20; key <= 0x7F; ++key)
        reachable.insert(virtualKeyForQtKey(key, Qt::KeypadModifier));
    // A range that includes Qt::Key_Henkan, with a handful of keys named one by one after it.
    for (int key = 0x01001100; key <= 0x01001180; ++key)
        reachable.insert(virtualKeyForQtKey(key, {}));
    for (int key : {Qt::Key_Select, Qt::Key_Cancel, Qt::Key_Printer, Qt::Key_Execute, Qt::Key_Sleep,
                    Qt::Key_Play, Qt::Key_Zoom})
        reachable.insert(virtualKeyForQtKey(key, {}));
    // Codes left out of the check: no Qt key in these sweeps yields them, and the comments give
    // each group's kind.
    const std::set<std::uint8_t> unreachable = {
        0x01, 0x02, 0x04, 0x05, 0x06,       // mouse buttons
        0x18, 0x1E, 0xE5, 0xE6,             // IME final, accept, process, packet
        0x6C,                               // keypad separator
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, // left and right modifiers
        0xDF, 0xE2, 0xFE,                   // OEM keys without a US place
        0xF6, 0xF7, 0xF8, 0xF9, 0xFC, 0xFD, // terminal keys
    };
    for (const TKeyAndName& key : KeyNames) {
        // Separator entries carry no key, so they are skipped.
        if (key.isSeparator() || unreachable.count(key.Code))
            continue;
        EXPECT_TRUE(reachable.count(key.Code)) << key.Name << std::hex << " 0x" << int(key.Code);
    }
}

TEST(QtVirtualKeys, KeysTheLayoutLeavesUnnamedGoByTheirPlace) {
    // The mapping goes by the key's place, so KEY_A gives 0x41 whatever letter the layout puts
    // there. Code 0 and mouse buttons give 0, meaning no key.
    EXPECT_EQ(virtualKeyForEvdevCode(KEY_A), 0x41);
    EXPECT_EQ(virtualKeyForEvdevCode(KEY_LEFTSHIFT), 0x10);
    EXPECT_EQ(virtualKeyForEvdevCode(KEY_F5), 0x74);
    EXPECT_EQ(virtualKeyForEvdevCode(0), 0);
    EXPECT_EQ(virtualKeyForEvdevCode(BTN_LEFT), 0) << "no mouse button from the keyboard";
}

} // namespace
} // namespace telvorin
