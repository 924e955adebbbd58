#pragma once

#include "platform/input_backend.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace telvorin {

class WaylandConnection;

// `keymap` (XKB text) with auto-repeat switched off for every key, so that a key held down
// by a sequence is pressed once, as on Windows: Wayland programs repeat keys themselves,
// and ask the keymap which keys repeat. Empty when `keymap` does not compile.
std::string keymapWithoutRepeat(std::string_view keymap);

// Input through the virtual keyboard and virtual pointer that wlroots compositors (sway,
// Hyprland, river, labwc) offer their clients. It reaches native Wayland and XWayland
// programs alike, and needs no set-up.
//
// The keyboard carries the seat's own keymap (the layout the user types with), else the
// default one of xkbcommon (XKB_DEFAULT_LAYOUT and its kin), and sends evdev key codes as
// the uinput back end does. Such a keyboard's modifiers are what its client says they
// are, so the back end keeps the keymap's state and sends it after every key. The pad's
// digits and point give digits whatever the NumLock state, as on Windows: NumLock is held
// locked while one of them is down. A held key is pressed once in Wayland programs, since
// the keymap repeats no key; XWayland, though, repeats it for its programs on its own.
class WlrootsInput : public InputBackend {
public:
    // Null when no compositor answers on `display` (empty: $WAYLAND_DISPLAY) or it offers
    // no virtual keyboard.
    static std::unique_ptr<WlrootsInput> create(const std::string& display = {});
    ~WlrootsInput() override;
    WlrootsInput(const WlrootsInput&) = delete;
    WlrootsInput& operator=(const WlrootsInput&) = delete;

    void pressKey(std::uint8_t virtualKey) override;
    void releaseKey(std::uint8_t virtualKey) override;
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void move(int dx, int dy) override;
    void turnWheel(int amount) override;

    // Whether the compositor gave a virtual pointer too; without one the mouse is dropped.
    bool hasPointer() const { return m_pointer != nullptr; }

private:
    WlrootsInput();
    bool setUp(const std::string& display);
    std::string seatKeymap();
    void key(std::uint16_t code, bool press);
    void sendModifiers();
    void button(MouseButton button, bool press);
    // Sends what was asked and takes in what came meanwhile, without waiting.
    void flush();

    // First, so that it goes after everything bound through it.
    std::unique_ptr<WaylandConnection> m_connection;
    wl_seat* m_seat = nullptr;
    std::uint32_t m_seatVersion = 0;
    zwp_virtual_keyboard_manager_v1* m_keyboardManager = nullptr;
    zwlr_virtual_pointer_manager_v1* m_pointerManager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    std::uint32_t m_numLockMask = 0;
    // Pad keys down under the NumLock we hold locked for them.
    std::set<std::uint16_t> m_padKeysUnderOurNumLock;
    WheelAccumulator m_wheel;
    bool m_lost = false;
};

} // namespace telvorin
