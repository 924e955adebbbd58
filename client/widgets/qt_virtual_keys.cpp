/*
 * Maps key events to Windows virtual-key codes in stages. Keypad keys get their own codes when the
 * keypad modifier is set; digits, letters and function keys are computed arithmetically; any other
 * Qt key is found by a linear search of a table in which several Qt keys may share one code. When
 * all of that gives nothing, the key's physical position is used instead: on xcb or Wayland the
 * native scan code less 8 is looked up in the shared virtual-key mappings, skipping mouse buttons.
 * A result of 0 means no code at every stage.
 */
#include "qt_virtual_keys.h"

#include "platform/virtual_keys.h"

#include <QGuiApplication>
#include <algorithm>
#include <utility>

namespace telvorin {
namespace {

using Pair = std::pair<int, std::uint8_t>;

// Keys with a code of their own, wherever on the keyboard they are.
constexpr Pair kKeys[] = {
    {Qt::Key_Cancel, 0x03},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0xA5}, // Windows reports the AltGr key as right Alt
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Kana_Lock, 0x15},
    {Qt::Key_Katakana, 0x15},
    {Qt::Key_Hiragana_Katakana, 0x15},
    {Qt::Key_Hangul, 0x15},
    {Qt::Key_Hangul_Jeonja, 0x17},
    {Qt::Key_Hangul_Hanja, 0x19},
    {Qt::Key_Kanji, 0x19},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Henkan, 0x1C},
    {Qt::Key_Muhenkan, 0x1D},
    {Qt::Key_Mode_switch, 0x1F},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},
    {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},
    {Qt::Key_Print, 0x2C}, // the Print Screen key, "Snapshot" to Windows
    {Qt::Key_SysReq, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_Sleep, 0x5F},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Back, 0xA6},
    {Qt::Key_Forward, 0xA7},
    {Qt::Key_Refresh, 0xA8},
    {Qt::Key_Stop, 0xA9},
    {Qt::Key_Search, 0xAA},
    {Qt::Key_Favorites, 0xAB},
    {Qt::Key_HomePage, 0xAC},
    {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPlay, 0xB3},
    {Qt::Key_MediaPause, 0xB3},
    {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_LaunchMail, 0xB4},
    {Qt::Key_LaunchMedia, 0xB5},
    {Qt::Key_Launch0, 0xB6},
    {Qt::Key_Launch1, 0xB7},
    {Qt::Key_Calculator, 0xB7},
    // Punctuation by its key on the US layout, shifted or not.
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_ParenRight, 0x30},
    {Qt::Key_Exclam, 0x31},
    {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},
    {Qt::Key_Play, 0xFA},
    {Qt::Key_Zoom, 0xFB},
};

// The numeric keypad's own codes, where they differ from the main keys'.
constexpr Pair kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// The first pair with the matching Qt key wins. Since 0 doubles as "not found", a table entry
// mapped to 0 would look the same as a missing key.
std::uint8_t lookUp(const auto& table, int key) {
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [key](const Pair& p) { return p.first == key; });
    return found == std::end(table) ? 0 : found->second;
}

} // namespace

std::uint8_t virtualKeyForQtKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad checks come first, so keypad 5 gives 0x60 + 5 = 0x65 instead of the digit's 0x35,
    // and keypad "*" gives 0x6A instead of the shifted 8's 0x38.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<std::uint8_t>(0x60 + key - Qt::Key_0);
        // A keypad key missing from the keypad table, such as Enter, falls through to the general
        // lookups below.
        if (const auto code = lookUp(kKeypadKeys, key))
            return code;
    }
    // Qt's codes for 0–9 and A–Z equal their ASCII values, which the virtual-key codes share, so a
    // cast is enough.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uint8_t>(key);
    // F1 is 0x70, so F12 gives 0x7B and F24 gives 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint8_t>(0x70 + key - Qt::Key_F1);
    return lookUp(kKeys, key);
}

std::uint8_t virtualKeyForEvdevCode(std::uint32_t code) {
    // Code 0 is never looked up, so a mapping row with evdev code 0 can never match.
    if (code == 0)
        return 0;
    for (const VirtualKeyMapping& mapping : virtualKeyMappings()) {
        // Rows whose virtual key is a mouse button are skipped, so a key never comes back as a
        // button's code; the first remaining row with the code wins.
        if (mapping.evdevCode == code && !mouseButtonForVirtualKey(mapping.virtualKey))
            return mapping.virtualKey;
    }
    return 0;
}

std::uint8_t virtualKeyForEvent(const QKeyEvent& event) {
    // Qt's own key takes precedence; the key's position is only consulted when that key gives 0.
    if (const auto code = virtualKeyForQtKey(event.key(), event.modifiers()))
        return code;
    // Both of these platforms report X key codes, the input-event codes plus 8.
    const QString platform = QGuiApplication::platformName();
    // Requiring more than 8 keeps the subtraction from wrapping around and from yielding input
    // code 0; other platforms always get 0 here.
    if ((platform == QLatin1String("xcb") || platform == QLatin1String("wayland")) &&
        event.nativeScanCode() > 8)
        return virtualKeyForEvdevCode(event.nativeScanCode() - 8);
    return 0;
}

} // namespace telvorin
