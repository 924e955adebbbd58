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

bool XTestInput::held(unsigned keycode) const {
    return std::ranges::any_of(m_held, [&](const auto& entry) { return entry.second == keycode; });
}

unsigned XTestInput::keycodeFor(std::uint32_t keysym) {
    if (const auto bound = m_bound.find(keysym); bound != m_bound.end())
        return bound->second;
    if (const unsigned keycode = m_display->keycodeForKeysym(keysym)) {
        const bool numericPad = keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
        if (!numericPad || m_display->plainKeysym(keycode) == keysym)
            return keycode;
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
            return 0;
        keycode = m_bound[*reusable];
        m_bound.erase(*reusable);
        m_boundOrder.erase(reusable);
    }
    m_display->bindKeysym(keycode, keysym);
    m_bound[keysym] = keycode;
    m_boundOrder.push_back(keysym);
    return keycode;
}

void XTestInput::pressKey(std::uint8_t virtualKey) {
    // Windows lets the mouse-button codes travel as keys; here they press the button.
    if (const auto button = mouseButtonForVirtualKey(virtualKey)) {
        pressButton(*button);
        return;
    }
    const std::uint32_t keysym = keysymForVirtualKey(virtualKey);
    const unsigned keycode = keysym ? keycodeFor(keysym) : 0;
    if (keycode == 0)
        return;
    if (!held(keycode) && m_display->setKeyRepeat(keycode, false))
        m_repeatOff.insert(keycode);
    m_held[virtualKey] = keycode;
    m_display->fakeKey(keycode, true);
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
    } else if (const std::uint32_t keysym = keysymForVirtualKey(virtualKey)) {
        keycode = keycodeFor(keysym);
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
