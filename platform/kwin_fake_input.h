#pragma once

#include "platform/input_backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct org_kde_kwin_fake_input;
struct org_kde_kwin_keystate;

namespace telvorin {

class WaylandConnection;

// Input through KWin's fake input (Plasma on Wayland). It reaches native Wayland and
// XWayland programs alike; KWin offers it only to programs whose desktop entry asks for it.
//
// Keys go by evdev code into KWin's own keyboard, so the session's layout, its modifier
// state and its auto-repeat apply as to a real key: a key a sequence holds down repeats
// after the desktop's repeat delay, where Windows presses it once. The pad's digits and
// point give digits whatever the NumLock state, as on Windows: where KWin tells the lock
// keys, NumLock is switched on while one of them is down. Keys and buttons still down at
// the end are let up, since KWin keeps them down otherwise.
class KWinFakeInput : public InputBackend {
public:
    // Null when no compositor answers on `display` (empty: $WAYLAND_DISPLAY) or it offers
    // no fake input with keys; says why once when the compositor is KWin.
    static std::unique_ptr<KWinFakeInput> create(const std::string& display = {});
    ~KWinFakeInput() override;
    KWinFakeInput(const KWinFakeInput&) = delete;
    KWinFakeInput& operator=(const KWinFakeInput&) = delete;

    void pressKey(std::uint8_t virtualKey) override;
    void releaseKey(std::uint8_t virtualKey) override;
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void move(int dx, int dy) override;
    void turnWheel(int amount) override;

    // NumLock as KWin tells it; unknown where it tells no lock keys.
    std::optional<bool> numLock();

private:
    KWinFakeInput();
    bool setUp(const std::string& display);
    void key(std::uint16_t code, bool press);
    void button(std::uint32_t code, bool press);
    void pressNumLock();
    void flush();

    // First, so that it goes after everything bound through it.
    std::unique_ptr<WaylandConnection> m_connection;
    org_kde_kwin_fake_input* m_fakeInput = nullptr;
    // Offered in a version from before keyboard_key.
    bool m_fakeInputWithoutKeys = false;
    org_kde_kwin_keystate* m_keyState = nullptr;
    std::uint32_t m_keyStateVersion = 0;
    bool m_kwin = false;
    std::optional<bool> m_numLock;
    // Pad keys down under a NumLock we switched on; the last one up switches it off.
    std::set<std::uint16_t> m_padKeysUnderOurNumLock;
    // What is down, in the order it went down.
    std::vector<std::uint16_t> m_keysDown;
    std::set<std::uint32_t> m_buttonsDown;
    bool m_lost = false;
};

} // namespace telvorin
