#include "xtest_input.h"

#include "platform/virtual_keys.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace telvorin {

unsigned xButtonNumber(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return 1;
    case MouseButton::Middle:
        return 2;
    case MouseButton::Right:
        return 3;
    case MouseButton::Extra1:
        return 8;
    case MouseButton::Extra2:
        return 9;
    }
    return 1;
}

XTestInput::XTestInput(std::unique_ptr<XDisplay> display) : m_display(std::move(display)) {}

XTestInput::~XTestInput() {
    // Keys left down stay down; later presses of them by others repeat as before.
    for (unsigned keycode : m_repeatOff)
        m_display->setKeyRepeat(keycode, true);
    m_display->flush();
}

namespace {

constexpr std::initializer_list<std::uint8_t> kShiftKeys = {0x10, 0xA0, 0xA1};
constexpr std::initializer_list<std::uint8_t> kControlKeys = {0x11, 0xA2, 0xA3};
// Right Alt is left out: where it is AltGr, it is not an Alt.
constexpr std::initializer_list<std::uint8_t> kAltKeys = {0x12, 0xA4};

} // namespace

bool XTestInput::held(unsigned keycode) const {
    return std::ranges::any_of(m_held, [&](const auto& entry) { return entry.second == keycode; });
}

bool XTestInput::heldAny(std::initializer_list<std::uint8_t> virtualKeys) const {
    return std::ranges::any_of(virtualKeys, [&](std::uint8_t key) { return m_held.contains(key); });
}

void XTestInput::fakeHeld(std::initializer_list<std::uint8_t> virtualKeys, bool press) {
    std::set<unsigned> keycodes; // left and right Ctrl codes may share a key
    for (std::uint8_t key : virtualKeys) {
        if (const auto found = m_held.find(key); found != m_held.end())
            keycodes.insert(found->second);
    }
    for (unsigned keycode : keycodes)
        m_display->fakeKey(keycode, press);
}

std::uint32_t XTestInput::keysymFor(std::uint8_t virtualKey) {
    const std::uint32_t keysym = keysymForVirtualKey(virtualKey);
    if (keysym == XK_Alt_R && m_display->placeOf(XK_Alt_R).keycode == 0 &&
        m_display->placeOf(XK_ISO_Level3_Shift) != KeyPlace{})
        return XK_ISO_Level3_Shift;
    return keysym;
}

KeyPlace XTestInput::placeFor(std::uint32_t keysym) {
    if (const auto bound = m_bound.find(keysym); bound != m_bound.end())
        return {bound->second};
    const KeyPlace place = m_display->placeOf(keysym);
    if (place.keycode != 0) {
        // A pad key's other level is NumLock's, which Shift would undo while NumLock is on.
        const bool numericPad = keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
        if (!numericPad || (!place.shift && !place.levelThree))
            return place;
    }
    if (!m_spareKnown) {
        m_spare = m_display->unusedKeycodes();
        std::ranges::sort(m_spare, std::greater{}); // hand out the lowest first
        m_spareKnown = true;
    }
    unsigned keycode = 0;
    if (!m_spare.empty()) {
        keycode = m_spare.back();
        m_spare.pop_back();
    } else {
        // Reuse the oldest binding whose key is not held down.
        const auto reusable = std::ranges::find_if(m_boundOrder, [this](std::uint32_t old) {
            return std::ranges::none_of(
                m_held, [&](const auto& held) { return held.second == m_bound[old]; });
        });
        if (reusable == m_boundOrder.end())
            return {};
        keycode = m_bound[*reusable];
        m_bound.erase(*reusable);
        m_boundOrder.erase(reusable);
    }
    m_display->bindKeysym(keycode, keysym);
    m_bound[keysym] = keycode;
    m_boundOrder.push_back(keysym);
    return {keycode};
}

void XTestInput::pressKey(std::uint8_t virtualKey) {
    // Windows lets the mouse-button codes travel as keys; here they press the button.
    if (const auto button = mouseButtonForVirtualKey(virtualKey)) {
        pressButton(*button);
        return;
    }
    const std::uint32_t keysym = keysymFor(virtualKey);
    KeyPlace place = keysym ? placeFor(keysym) : KeyPlace{};
    const unsigned keycode = place.keycode;
    if (keycode == 0)
        return;
    // The digit codes name the top row's keys, whatever they give unshifted (AZERTY's
    // "&" for 1), as on Windows.
    if (virtualKey >= 0x30 && virtualKey <= 0x39)
        place = {keycode};
    const bool controlAlt = !place.shift && !place.levelThree && heldAny(kControlKeys) &&
                            heldAny(kAltKeys) && m_display->levelThreeKeysym(keycode) != 0;
    place.levelThree = place.levelThree || controlAlt;
    // The level's modifiers go down around the press alone, unless the sequence holds them.
    std::vector<unsigned> modifiers;
    if (place.shift && !heldAny(kShiftKeys))
        modifiers.push_back(m_display->placeOf(XK_Shift_L).keycode);
    if (const unsigned altGr = m_display->placeOf(XK_ISO_Level3_Shift).keycode;
        place.levelThree && !held(altGr))
        modifiers.push_back(altGr);
    std::erase(modifiers, 0u);

    if (!held(keycode) && m_display->setKeyRepeat(keycode, false))
        m_repeatOff.insert(keycode);
    if (controlAlt) {
        fakeHeld(kAltKeys, false);
        fakeHeld(kControlKeys, false);
    }
    for (unsigned modifier : modifiers)
        m_display->fakeKey(modifier, true);
    m_held[virtualKey] = keycode;
    m_display->fakeKey(keycode, true);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        m_display->fakeKey(*modifier, false);
    if (controlAlt) {
        fakeHeld(kControlKeys, true);
        fakeHeld(kAltKeys, true);
    }
    m_display->flush();
}

void XTestInput::releaseKey(std::uint8_t virtualKey) {
    if (const auto button = mouseButtonForVirtualKey(virtualKey)) {
        releaseButton(*button);
        return;
    }
    unsigned keycode = 0;
    if (const auto held = m_held.find(virtualKey); held != m_held.end()) {
        keycode = held->second;
        m_held.erase(held);
    } else if (const std::uint32_t keysym = keysymFor(virtualKey)) {
        keycode = placeFor(keysym).keycode;
    }
    if (keycode == 0)
        return;
    m_display->fakeKey(keycode, false);
    if (!held(keycode) && m_repeatOff.erase(keycode))
        m_display->setKeyRepeat(keycode, true);
    m_display->flush();
}

void XTestInput::pressButton(MouseButton button) {
    m_display->fakeButton(xButtonNumber(button), true);
    m_display->flush();
}

void XTestInput::releaseButton(MouseButton button) {
    m_display->fakeButton(xButtonNumber(button), false);
    m_display->flush();
}

void XTestInput::move(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    m_display->fakeMotion(dx, dy);
    m_display->flush();
}

void XTestInput::turnWheel(int amount) {
    const int notches = m_wheel.add(amount);
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        m_display->fakeButton(button, true);
        m_display->fakeButton(button, false);
    }
    if (notches != 0)
        m_display->flush();
}

} // namespace telvorin
