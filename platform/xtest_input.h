#pragma once

#include "platform/input_backend.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace telvorin {

// Where a keysym is on the keyboard, in the group in use, and which modifiers pick its level.
struct KeyPlace {
    unsigned keycode = 0; // 0: no key gives it with Shift and AltGr alone
    bool shift = false;
    bool levelThree = false; // AltGr: the modifier of the key giving ISO_Level3_Shift
    bool operator==(const KeyPlace&) const = default;
};

// The few X server calls the XTest back end makes, so that its translation can be
// tested without a display.
class XDisplay {
public:
    virtual ~XDisplay() = default;
    // The place with the fewest modifiers.
    virtual KeyPlace placeOf(std::uint32_t keysym) = 0;
    // What the key gives with AltGr alone, when that differs from what it gives alone; else 0.
    virtual std::uint32_t levelThreeKeysym(unsigned keycode) = 0;
    // Keycodes that carry no keysym at all.
    virtual std::vector<unsigned> unusedKeycodes() = 0;
    // Makes the key carry only `keysym`, for every client of the display.
    virtual void bindKeysym(unsigned keycode, std::uint32_t keysym) = 0;
    // Whether the X server auto-repeats the key while XTEST holds it down, for XTEST's
    // own keyboard alone; the user's keyboards keep their settings. Returns whether it
    // did before; false also when that cannot be told.
    virtual bool setKeyRepeat(unsigned keycode, bool repeat) = 0;
    virtual void fakeKey(unsigned keycode, bool press) = 0;
    virtual void fakeButton(unsigned button, bool press) = 0;
    virtual void fakeMotion(int dx, int dy) = 0;
    virtual void flush() = 0;
};

// Input through the XTEST extension of an X11 session. Keys are sent as the keycode that
// carries the code's keysym; one found only at a shifted or AltGr level is pressed with
// Shift or AltGr held around it, but for the digits, which name the top row's keys. A keysym the
// keyboard lacks is put on a spare keycode first, and so is a numeric pad keysym that its key gives
// only with a modifier, so that the pad's codes give digits whatever the NumLock state, as on
// Windows. As on Windows, right Alt is the layout's AltGr where the layout has one (no Alt_R, but a
// key giving ISO_Level3_Shift), and Ctrl with Alt held acts as AltGr for a key that has a
// character at the AltGr level: Ctrl and Alt are let up around that key.
// A key held down is pressed once and stays down, as a key-down stays on Windows: the X
// server does not auto-repeat it.
// Mouse buttons are X buttons 1, 2, 3, 8 and 9; the wheel is buttons 4 and 5, one click
// per whole notch once the amounts add up to one.
class XTestInput : public InputBackend {
public:
    explicit XTestInput(std::unique_ptr<XDisplay> display);
    ~XTestInput() override;
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    void pressKey(std::uint8_t virtualKey) override;
    void releaseKey(std::uint8_t virtualKey) override;
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void move(int dx, int dy) override;
    void turnWheel(int amount) override;

private:
    std::uint32_t keysymFor(std::uint8_t virtualKey);
    KeyPlace placeFor(std::uint32_t keysym);
    bool held(unsigned keycode) const;
    bool heldAny(std::initializer_list<std::uint8_t> virtualKeys) const;
    // The held keys among `virtualKeys`, pressed or released in one go.
    void fakeHeld(std::initializer_list<std::uint8_t> virtualKeys, bool press);

    std::unique_ptr<XDisplay> m_display;
    WheelAccumulator m_wheel;
    // A held key goes up on the keycode it went down on, whatever the mapping did since.
    std::map<std::uint8_t, unsigned> m_held;
    std::set<unsigned> m_repeatOff;            // held keys whose auto-repeat we turned off
    std::map<std::uint32_t, unsigned> m_bound; // keysyms we put on spare keycodes
    std::deque<std::uint32_t> m_boundOrder;    // oldest first, for reuse
    std::vector<unsigned> m_spare;
    bool m_spareKnown = false;
};

unsigned xButtonNumber(MouseButton button);

} // namespace telvorin
