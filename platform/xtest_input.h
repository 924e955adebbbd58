#pragma once

#include "platform/input_backend.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace telvorin {

// The few X server calls the XTest back end makes, so that its translation can be
// tested without a display.
class XDisplay {
public:
    virtual ~XDisplay() = default;
    // 0 when no key of the present keyboard mapping carries the keysym.
    virtual unsigned keycodeForKeysym(std::uint32_t keysym) = 0;
    // The keysym the key gives with no modifier and no lock on.
    virtual std::uint32_t plainKeysym(unsigned keycode) = 0;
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
// carries the code's keysym; a keysym the keyboard lacks is put on a spare keycode first,
// and so is a numeric pad keysym that its key gives only with NumLock on, so that the pad's
// codes give digits whatever the NumLock state, as on Windows.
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
    unsigned keycodeFor(std::uint32_t keysym);
    bool held(unsigned keycode) const;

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
