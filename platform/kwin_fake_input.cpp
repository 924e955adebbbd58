#include "kwin_fake_input.h"

#include "platform/uinput_input.h"
#include "platform/virtual_keys.h"
#include "platform/wayland_connection.h"
#include "platform/wayland_events.h"

#include "fake-input-client-protocol.h"
#include "keystate-client-protocol.h"

#include <QtGlobal>
#include <algorithm>
#include <linux/input-event-codes.h>
#include <string_view>
#include <utility>
#include <wayland-client.h>

namespace telvorin {
namespace {

// keyboard_key came with the fourth version.
constexpr std::uint32_t kKeyboardVersion = 4;

// One notch of the wheel in units of wl_pointer's axis where no notches come with them:
// Qt then takes 10 for one, the amount Weston sends per notch.
constexpr double kAxisPerNotch = 10.0;

constexpr std::string_view kKWinGlobalPrefix = "org_kde_kwin_";

} // namespace

KWinFakeInput::KWinFakeInput() = default;

std::unique_ptr<KWinFakeInput> KWinFakeInput::create(const std::string& display) {
    std::unique_ptr<KWinFakeInput> input(new KWinFakeInput);
    if (!input->setUp(display)) {
        static bool told = false;
        if (input->m_kwin && !input->m_lost && !std::exchange(told, true)) {
            if (input->m_fakeInputWithoutKeys)
                qWarning("KWin's fake input here is too old to type keys");
            else
                qWarning("KWin does not offer its fake input to this program: it does so only "
                         "to programs installed with a desktop entry that asks for it "
                         "(X-KDE-Wayland-Interfaces, as velmar's has) and started from the "
                         "file that entry names");
        }
        return nullptr;
    }
    return input;
}

bool KWinFakeInput::setUp(const std::string& display) {
    m_connection = WaylandConnection::open(display);
    if (!m_connection)
        return false;
    m_kwin = m_connection->offersNameStartingWith(kKWinGlobalPrefix);
    const std::uint32_t fakeInputVersion =
        m_connection->offeredVersion(org_kde_kwin_fake_input_interface.name);
    m_fakeInputWithoutKeys = fakeInputVersion != 0 && fakeInputVersion < kKeyboardVersion;
    if (!m_fakeInputWithoutKeys)
        m_fakeInput = m_connection
                          ->bind<org_kde_kwin_fake_input>(org_kde_kwin_fake_input_interface,
                                                          org_kde_kwin_fake_input_interface.version)
                          .proxy;
    const auto keyState = m_connection->bind<org_kde_kwin_keystate>(
        org_kde_kwin_keystate_interface, org_kde_kwin_keystate_interface.version);
    m_keyState = keyState.proxy;
    m_keyStateVersion = keyState.version;
    if (!m_fakeInput)
        return false;
    // KWin drops the input of a device that has not told who it is.
    org_kde_kwin_fake_input_authenticate(m_fakeInput, "Telvorin",
                                         "Keys and mouse actions of the remote control");
    if (m_keyState) {
        static const org_kde_kwin_keystate_listener kKeyStateListener = {
            [](void* data, org_kde_kwin_keystate*, std::uint32_t key, std::uint32_t state) {
                if (key == ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK)
                    static_cast<KWinFakeInput*>(data)->m_numLock =
                        state == ORG_KDE_KWIN_KEYSTATE_STATE_LOCKED;
            },
        };
        org_kde_kwin_keystate_add_listener(m_keyState, &kKeyStateListener, this);
        org_kde_kwin_keystate_fetchStates(m_keyState);
    }
    if (wl_display_roundtrip(m_connection->display()) < 0) {
        m_lost = true;
        return false;
    }
    return true;
}

KWinFakeInput::~KWinFakeInput() {
    if (m_fakeInput && !m_lost) {
        for (auto it = m_keysDown.rbegin(); it != m_keysDown.rend(); ++it)
            org_kde_kwin_fake_input_keyboard_key(m_fakeInput, *it, WL_KEYBOARD_KEY_STATE_RELEASED);
        for (const std::uint32_t code : m_buttonsDown)
            org_kde_kwin_fake_input_button(m_fakeInput, code, WL_POINTER_BUTTON_STATE_RELEASED);
        if (!m_padKeysUnderOurNumLock.empty()) {
            org_kde_kwin_fake_input_keyboard_key(m_fakeInput, KEY_NUMLOCK,
                                                 WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(m_fakeInput, KEY_NUMLOCK,
                                                 WL_KEYBOARD_KEY_STATE_RELEASED);
        }
        // Our requests are through before the connection goes.
        wl_display_roundtrip(m_connection->display());
    }
    if (m_fakeInput)
        org_kde_kwin_fake_input_destroy(m_fakeInput);
    if (m_keyState) {
        if (m_keyStateVersion >= ORG_KDE_KWIN_KEYSTATE_DESTROY_SINCE_VERSION)
            org_kde_kwin_keystate_destroy(m_keyState);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_keyState));
    }
}

void KWinFakeInput::flush() {
    if (!m_lost && !sendAndTakeEvents(m_connection->display())) {
        m_lost = true;
        qWarning("KWin ended the connection: keys and mouse are dropped");
    }
}

std::optional<bool> KWinFakeInput::numLock() {
    flush();
    return m_numLock;
}

void KWinFakeInput::pressNumLock() {
    org_kde_kwin_fake_input_keyboard_key(m_fakeInput, KEY_NUMLOCK, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(m_fakeInput, KEY_NUMLOCK, WL_KEYBOARD_KEY_STATE_RELEASED);
    // KWin tells the new state while it takes the key, so it is known before the next one.
    if (wl_display_roundtrip(m_connection->display()) < 0)
        flush();
}

void KWinFakeInput::key(std::uint16_t code, bool press) {
    if (code == 0 || m_lost)
        return;
    if (press && needsNumLock(code)) {
        flush();
        const bool ours = !m_padKeysUnderOurNumLock.empty();
        if (ours || m_numLock == false) {
            if (!ours)
                pressNumLock();
            m_padKeysUnderOurNumLock.insert(code);
        }
    }
    org_kde_kwin_fake_input_keyboard_key(
        m_fakeInput, code, press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    const auto down = std::find(m_keysDown.begin(), m_keysDown.end(), code);
    if (press && down == m_keysDown.end())
        m_keysDown.push_back(code);
    else if (!press && down != m_keysDown.end())
        m_keysDown.erase(down);
    if (!press && m_padKeysUnderOurNumLock.erase(code) && m_padKeysUnderOurNumLock.empty())
        pressNumLock();
    flush();
}

void KWinFakeInput::pressKey(std::uint8_t virtualKey) {
    // Windows lets the mouse-button codes travel as keys; here they press the button.
    if (const auto mouse = mouseButtonForVirtualKey(virtualKey))
        pressButton(*mouse);
    else
        key(evdevCodeForVirtualKey(virtualKey), true);
}

void KWinFakeInput::releaseKey(std::uint8_t virtualKey) {
    if (const auto mouse = mouseButtonForVirtualKey(virtualKey))
        releaseButton(*mouse);
    else
        key(evdevCodeForVirtualKey(virtualKey), false);
}

void KWinFakeInput::button(std::uint32_t code, bool press) {
    if (m_lost)
        return;
    org_kde_kwin_fake_input_button(m_fakeInput, code,
                                   press ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
    if (press)
        m_buttonsDown.insert(code);
    else
        m_buttonsDown.erase(code);
    flush();
}

void KWinFakeInput::pressButton(MouseButton button) {
    this->button(evdevButtonCode(button), true);
}

void KWinFakeInput::releaseButton(MouseButton button) {
    this->button(evdevButtonCode(button), false);
}

void KWinFakeInput::move(int dx, int dy) {
    if (m_lost || (dx == 0 && dy == 0))
        return;
    org_kde_kwin_fake_input_pointer_motion(m_fakeInput, wl_fixed_from_int(dx),
                                           wl_fixed_from_int(dy));
    flush();
}

void KWinFakeInput::turnWheel(int amount) {
    if (m_lost || amount == 0)
        return;
    // Away from the user is up the page, negative on Wayland's axis. KWin's fake wheel has
    // no notches, only the distance, so a part of a notch goes as it is.
    org_kde_kwin_fake_input_axis(m_fakeInput, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                 wl_fixed_from_double(-amount * kAxisPerNotch / kWheelNotch));
    flush();
}

} // namespace telvorin
