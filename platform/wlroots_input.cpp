#include "wlroots_input.h"

#include "base/unique_fd.h"
#include "platform/uinput_input.h"
#include "platform/virtual_keys.h"
#include "platform/wayland_connection.h"
#include "platform/wayland_events.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace telvorin {
namespace {

// Both protocols want milliseconds on one clock of the client's choosing.
std::uint32_t milliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// One notch of the wheel in the units of wl_pointer's axis, as libinput reports it.
constexpr double kAxisPerNotch = 15.0;

struct SeatReply {
    std::uint32_t capabilities = 0;
    std::string keymap;
};

const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, std::uint32_t capabilities) {
        if (data)
            static_cast<SeatReply*>(data)->capabilities = capabilities;
    },
    [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener kKeyboardListener = {
    [](void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
        const UniqueFd owned(fd);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0)
            return;
        void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text == MAP_FAILED)
            return;
        // The text ends in a NUL, within `size`.
        static_cast<SeatReply*>(data)->keymap.assign(
            static_cast<const char*>(text), ::strnlen(static_cast<const char*>(text), size));
        ::munmap(text, size);
    },
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Where the key statements of the symbols section begin.
std::size_t symbolsSection(std::string_view keymap) {
    const std::size_t found = keymap.find("xkb_symbols");
    return found == std::string_view::npos ? keymap.size() : found;
}

} // namespace

std::string keymapWithoutRepeat(std::string_view keymap) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (!context)
        return {};
    // Written out by xkbcommon, the keymap has one form: every key statement of the symbols
    // section is "key <NAME> { ... };", with a "repeat= Yes," among the fields where the
    // keymap names it.
    const auto textOf = [&](std::string_view source) {
        std::string result;
        const std::string copy(source);
        if (xkb_keymap* compiled = xkb_keymap_new_from_string(
                context, copy.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
            if (char* text = xkb_keymap_get_as_string(compiled, XKB_KEYMAP_FORMAT_TEXT_V1)) {
                result = text;
                std::free(text);
            }
            xkb_keymap_unref(compiled);
        }
        return result;
    };
    std::string text = textOf(keymap);
    xkb_context_unref(context);
    if (text.empty())
        return {};

    std::string rewritten;
    rewritten.reserve(text.size() + text.size() / 8);
    std::size_t at = symbolsSection(text);
    rewritten.append(text, 0, at);
    while (at < text.size()) {
        const std::size_t keyStart = text.find("\tkey <", at);
        const std::size_t open =
            keyStart == std::string::npos ? keyStart : text.find('{', keyStart);
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) {
            rewritten.append(text, at, std::string::npos);
            break;
        }
        rewritten.append(text, at, open + 1 - at);
        std::string body = text.substr(open + 1, close - open - 1);
        if (const std::size_t named = body.find("repeat= Yes"); named != std::string::npos)
            body.replace(named, std::strlen("repeat= Yes"), "repeat= No");
        else if (body.find("repeat=") == std::string::npos)
            rewritten += " repeat= No,";
        rewritten += body;
        at = close;
    }
    return rewritten;
}

WlrootsInput::WlrootsInput() = default;

std::unique_ptr<WlrootsInput> WlrootsInput::create(const std::string& display) {
    std::unique_ptr<WlrootsInput> input(new WlrootsInput);
    if (!input->setUp(display))
        return nullptr;
    return input;
}

bool WlrootsInput::setUp(const std::string& display) {
    m_connection = WaylandConnection::open(display);
    if (!m_connection)
        return false;
    const auto seat = m_connection->bind<wl_seat>(wl_seat_interface, 5);
    m_seat = seat.proxy;
    m_seatVersion = seat.version;
    m_keyboardManager =
        m_connection
            ->bind<zwp_virtual_keyboard_manager_v1>(zwp_virtual_keyboard_manager_v1_interface, 1)
            .proxy;
    m_pointerManager =
        m_connection
            ->bind<zwlr_virtual_pointer_manager_v1>(zwlr_virtual_pointer_manager_v1_interface, 2)
            .proxy;
    if (!m_seat || !m_keyboardManager)
        return false;

    m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_xkb)
        return false;
    std::string keymap = seatKeymap();
    if (keymap.empty()) {
        if (xkb_keymap* fallback =
                xkb_keymap_new_from_names(m_xkb, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
            if (char* text = xkb_keymap_get_as_string(fallback, XKB_KEYMAP_FORMAT_TEXT_V1)) {
                keymap = text;
                std::free(text);
            }
            xkb_keymap_unref(fallback);
        }
    }
    if (std::string quiet = keymapWithoutRepeat(keymap); !quiet.empty())
        keymap = std::move(quiet);
    m_keymap = xkb_keymap_new_from_string(m_xkb, keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!m_keymap)
        return false;
    m_state = xkb_state_new(m_keymap);
    if (!m_state)
        return false;
    if (const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(m_keymap, XKB_MOD_NAME_NUM);
        numLock != XKB_MOD_INVALID)
        m_numLockMask = 1u << numLock;

    // The compositor maps the keymap; it includes the closing NUL, as wl_keyboard's does.
    const UniqueFd keymapFd(::memfd_create("telvorin-keymap", MFD_CLOEXEC));
    const std::size_t size = keymap.size() + 1;
    if (!keymapFd || ::write(keymapFd.get(), keymap.c_str(), size) != static_cast<ssize_t>(size))
        return false;
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboardManager, m_seat);
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymapFd.get(),
                                   static_cast<std::uint32_t>(size));
    if (m_pointerManager)
        m_pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointerManager, m_seat);
    // A compositor that refuses us ends the connection here.
    return wl_display_roundtrip(m_connection->display()) >= 0;
}

std::string WlrootsInput::seatKeymap() {
    SeatReply reply;
    wl_seat_add_listener(m_seat, &kSeatListener, &reply);
    if (wl_display_roundtrip(m_connection->display()) < 0 ||
        !(reply.capabilities & WL_SEAT_CAPABILITY_KEYBOARD))
        return {};
    wl_keyboard* keyboard = wl_seat_get_keyboard(m_seat);
    wl_keyboard_add_listener(keyboard, &kKeyboardListener, &reply);
    wl_display_roundtrip(m_connection->display());
    if (m_seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
    // Capabilities that change later are of no interest.
    wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(m_seat), nullptr);
    return reply.keymap;
}

WlrootsInput::~WlrootsInput() {
    // Devices that go away with keys down let them up again.
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_pointer)
        zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_pointerManager)
        zwlr_virtual_pointer_manager_v1_destroy(m_pointerManager);
    if (m_keyboardManager)
        zwp_virtual_keyboard_manager_v1_destroy(m_keyboardManager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_state)
        xkb_state_unref(m_state);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    if (m_xkb)
        xkb_context_unref(m_xkb);
}

void WlrootsInput::flush() {
    if (m_lost)
        return;
    if (!sendAndTakeEvents(m_connection->display())) {
        m_lost = true;
        qWarning("The Wayland compositor ended the connection: keys and mouse are dropped");
    }
}

void WlrootsInput::sendModifiers() {
    const auto mods = [this](xkb_state_component component) {
        return xkb_state_serialize_mods(m_state, component);
    };
    std::uint32_t locked = mods(XKB_STATE_MODS_LOCKED);
    if (!m_padKeysUnderOurNumLock.empty())
        locked |= m_numLockMask;
    zwp_virtual_keyboard_v1_modifiers(
        m_keyboard, mods(XKB_STATE_MODS_DEPRESSED), mods(XKB_STATE_MODS_LATCHED), locked,
        xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
}

void WlrootsInput::key(std::uint16_t code, bool press) {
    if (code == 0 || m_lost)
        return;
    if (press && needsNumLock(code)) {
        const bool ours = !m_padKeysUnderOurNumLock.empty();
        const bool numLockOn =
            (xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED) & m_numLockMask) != 0;
        if (ours || !numLockOn) {
            m_padKeysUnderOurNumLock.insert(code);
            if (!ours)
                sendModifiers();
        }
    }
    // xkb key codes are the kernel's plus 8.
    const unsigned keycode = code + 8u;
    const xkb_state_component changed =
        xkb_state_update_key(m_state, keycode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), code,
                                press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                      : WL_KEYBOARD_KEY_STATE_RELEASED);
    const bool padDone =
        !press && m_padKeysUnderOurNumLock.erase(code) && m_padKeysUnderOurNumLock.empty();
    if (padDone || (changed & (XKB_STATE_MODS_EFFECTIVE | XKB_STATE_LAYOUT_EFFECTIVE)))
        sendModifiers();
    flush();
}

void WlrootsInput::pressKey(std::uint8_t virtualKey) {
    // Windows lets the mouse-button codes travel as keys; here they press the button.
    if (const auto mouse = mouseButtonForVirtualKey(virtualKey))
        button(*mouse, true);
    else
        key(evdevCodeForVirtualKey(virtualKey), true);
}

void WlrootsInput::releaseKey(std::uint8_t virtualKey) {
    if (const auto mouse = mouseButtonForVirtualKey(virtualKey))
        button(*mouse, false);
    else
        key(evdevCodeForVirtualKey(virtualKey), false);
}

void WlrootsInput::button(MouseButton which, bool press) {
    if (!m_pointer || m_lost)
        return;
    zwlr_virtual_pointer_v1_button(m_pointer, milliseconds(), evdevButtonCode(which),
                                   press ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    flush();
}

void WlrootsInput::pressButton(MouseButton button) {
    this->button(button, true);
}

void WlrootsInput::releaseButton(MouseButton button) {
    this->button(button, false);
}

void WlrootsInput::move(int dx, int dy) {
    if (!m_pointer || m_lost || (dx == 0 && dy == 0))
        return;
    zwlr_virtual_pointer_v1_motion(m_pointer, milliseconds(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    flush();
}

void WlrootsInput::turnWheel(int amount) {
    if (!m_pointer || m_lost || amount == 0)
        return;
    // Away from the user is up the page, negative on Wayland's axis.
    const wl_fixed_t value = wl_fixed_from_double(-amount * kAxisPerNotch / kWheelNotch);
    const std::uint32_t time = milliseconds();
    zwlr_virtual_pointer_v1_axis_source(m_pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    if (const int notches = m_wheel.add(amount))
        zwlr_virtual_pointer_v1_axis_discrete(m_pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              value, -notches);
    else
        zwlr_virtual_pointer_v1_axis(m_pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL, value);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    flush();
}

} // namespace telvorin
