#pragma once

#include "platform/input_backend.h"
#include "platform/virtual_key_codes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telvorin {

// One key of a chord going down or up, by its Windows virtual-key code.
struct KeyStroke {
    std::uint8_t virtualKey;
    bool press;
};

// Between the keys of a desktop chord: enough for a window manager to take the keyboard on
// the key that opens its switcher before the modifier that should close it comes up.
inline constexpr std::chrono::milliseconds kChordPause{100};

// The desktop's chords for switching to the next and previous window and closing one.
inline constexpr KeyStroke kNextWindowChord[] = {
    {kVkMenu, true}, {kVkTab, true}, {kVkTab, false}, {kVkMenu, false}};
inline constexpr KeyStroke kPreviousWindowChord[] = {{kVkMenu, true},   {kVkShift, true},
                                                     {kVkTab, true},    {kVkTab, false},
                                                     {kVkShift, false}, {kVkMenu, false}};
inline constexpr KeyStroke kCloseWindowChord[] = {
    {kVkMenu, true}, {kVkF4, true}, {kVkF4, false}, {kVkMenu, false}};

// Plays a chord at a person's pace, a pause between each key.
void playChord(InputBackend& input, std::span<const KeyStroke> strokes);

// What GTK and Qt take when the desktop says nothing.
inline constexpr std::chrono::milliseconds kDefaultDoubleClickTime{400};

// The longest time between two clicks that the desktop still takes as a double click:
// XSETTINGS' Net/DoubleClickTime, else the multiClickTime resource, else the default.
// `display` as for XOpenDisplay; empty means $DISPLAY.
std::chrono::milliseconds desktopDoubleClickTime(const std::string& display = {});

// An integer setting of an XSETTINGS property (_XSETTINGS_SETTINGS); nullopt when the
// data is not well formed or has no such integer.
std::optional<std::int32_t> xsettingsInteger(std::span<const unsigned char> data,
                                             std::string_view name);

// A person's double click: the button held a while, and the second press well inside
// the double-click time after the first.
struct ClickPacing {
    std::chrono::milliseconds hold;
    std::chrono::milliseconds gap; // from one release to the next press
};
ClickPacing clickPacing(std::chrono::milliseconds doubleClickTime);

// Presses and releases the button (or does one of the two) `times` times; more than once,
// spaced as a person's double click by the desktop's double-click time.
void playButton(InputBackend& input, MouseButton button, bool press, bool release, int times);

} // namespace telvorin
