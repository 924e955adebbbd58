#include "uinput_input.h"

#include "platform/virtual_keys.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace telvorin {

std::uint16_t evdevButtonCode(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return BTN_LEFT;
    case MouseButton::Middle:
        return BTN_MIDDLE;
    case MouseButton::Right:
        return BTN_RIGHT;
    case MouseButton::Extra1:
        return BTN_SIDE;
    case MouseButton::Extra2:
        return BTN_EXTRA;
    }
    return BTN_LEFT;
}

namespace {

// How long our own NumLock press may take to show on the light.
constexpr auto kLightDelay = std::chrono::milliseconds(500);

} // namespace

std::vector<UinputCapability> uinputCapabilities() {
    std::vector<UinputCapability> capabilities = {{UI_SET_EVBIT, EV_KEY},
                                                  {UI_SET_EVBIT, EV_REL},
                                                  {UI_SET_EVBIT, EV_LED},
                                                  {UI_SET_LEDBIT, LED_NUML},
                                                  {UI_SET_KEYBIT, KEY_NUMLOCK}};
    for (const auto& mapping : virtualKeyMappings()) {
        if (mapping.evdevCode != 0 && mapping.evdevCode != KEY_NUMLOCK)
            capabilities.push_back({UI_SET_KEYBIT, mapping.evdevCode});
    }
    for (int rel : {REL_X, REL_Y, REL_WHEEL, REL_WHEEL_HI_RES})
        capabilities.push_back({UI_SET_RELBIT, rel});
    return capabilities;
}

std::unique_ptr<UinputInput> UinputInput::create(const std::string& path) {
    // Read as well, for the lights; where only writing is allowed, NumLock stays unknown.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return nullptr;
    bool ok = true;
    for (const auto& capability : uinputCapabilities())
        ok = ok && ::ioctl(fd.get(), capability.request, capability.bit) == 0;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::strncpy(setup.name, "Telvorin virtual input", UINPUT_MAX_NAME_SIZE - 1);
    ok =
        ok && ::ioctl(fd.get(), UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd.get(), UI_DEV_CREATE) == 0;
    if (!ok)
        return nullptr;
    auto input = std::make_unique<UinputInput>(std::move(fd));
    input->m_ownsDevice = true;
    return input;
}

UinputInput::~UinputInput() {
    if (m_ownsDevice)
        ::ioctl(m_fd.get(), UI_DEV_DESTROY);
}

void UinputInput::emit(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    // The kernel stamps the time itself.
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    ssize_t written;
    do {
        written = ::write(m_fd.get(), &event, sizeof event);
    } while (written < 0 && errno == EINTR);
}

void UinputInput::key(std::uint16_t code, bool press) {
    if (code == 0)
        return;
    emit(EV_KEY, code, press ? 1 : 0);
    emit(EV_SYN, SYN_REPORT, 0);
}

void UinputInput::readLights() {
    input_event event;
    while (::read(m_fd.get(), &event, sizeof event) == sizeof event) {
        if (event.type != EV_LED || event.code != LED_NUML)
            continue;
        const bool on = event.value != 0;
        if (m_numLockAwaited && std::chrono::steady_clock::now() < m_awaitedUntil &&
            on != *m_numLockAwaited)
            continue; // older than our own press
        m_numLockAwaited.reset();
        m_numLock = on;
    }
}

void UinputInput::pressNumLock() {
    key(KEY_NUMLOCK, true);
    key(KEY_NUMLOCK, false);
    m_numLock = !m_numLock.value_or(false);
    m_numLockAwaited = m_numLock;
    m_awaitedUntil = std::chrono::steady_clock::now() + kLightDelay;
}

void UinputInput::pressKey(std::uint8_t virtualKey) {
    const std::uint16_t code = evdevCodeForVirtualKey(virtualKey);
    if (needsNumLock(code)) {
        readLights();
        const bool ours = !m_padKeysUnderOurNumLock.empty();
        if (ours || m_numLock == false) {
            if (!ours)
                pressNumLock();
            m_padKeysUnderOurNumLock.insert(code);
        }
    }
    key(code, true);
}

void UinputInput::releaseKey(std::uint8_t virtualKey) {
    const std::uint16_t code = evdevCodeForVirtualKey(virtualKey);
    key(code, false);
    if (m_padKeysUnderOurNumLock.erase(code) && m_padKeysUnderOurNumLock.empty())
        pressNumLock();
}

void UinputInput::pressButton(MouseButton button) {
    key(evdevButtonCode(button), true);
}

void UinputInput::releaseButton(MouseButton button) {
    key(evdevButtonCode(button), false);
}

void UinputInput::move(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    if (dx != 0)
        emit(EV_REL, REL_X, dx);
    if (dy != 0)
        emit(EV_REL, REL_Y, dy);
    emit(EV_SYN, SYN_REPORT, 0);
}

void UinputInput::turnWheel(int amount) {
    if (amount == 0)
        return;
    emit(EV_REL, REL_WHEEL_HI_RES, amount);
    if (const int notches = m_wheel.add(amount))
        emit(EV_REL, REL_WHEEL, notches);
    emit(EV_SYN, SYN_REPORT, 0);
}

} // namespace telvorin
