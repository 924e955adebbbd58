#pragma once

#include "base/unique_fd.h"
#include "platform/input_backend.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace telvorin {

// One capability the virtual device declares: a UI_SET_*BIT request and its bit.
struct UinputCapability {
    unsigned long request;
    int bit;
    bool operator==(const UinputCapability&) const = default;
};

// Keys, mouse buttons, motion and wheel, and the NumLock light. Never EV_REP: the kernel
// would then auto-repeat a key held down, where Windows presses it once.
std::vector<UinputCapability> uinputCapabilities();

// Input through a virtual keyboard-and-mouse device of the kernel's uinput module, seen
// by every session on the machine alike: Wayland, X11 and the console. Each call writes
// its input_event records followed by a SYN_REPORT; the wheel writes REL_WHEEL_HI_RES
// and, each time the amounts add up to a whole notch, REL_WHEEL as well.
//
// The numeric pad's digits and point give navigation keys while NumLock is off, where
// their Windows codes always give digits. The session sets the device's NumLock light as
// it sets every keyboard's; while it shows off, NumLock is pressed before such a key goes
// down and again once the last one is up.
class UinputInput : public InputBackend {
public:
    // Opens `path` and sets up the device; null when either fails.
    static std::unique_ptr<UinputInput> create(const std::string& path = "/dev/uinput");
    // Writes the events to `fd`, and reads the lights from it, without setting up a
    // device, for a pipe or socket standing in for one.
    explicit UinputInput(UniqueFd fd) : m_fd(std::move(fd)) {}
    ~UinputInput() override;
    UinputInput(const UinputInput&) = delete;
    UinputInput& operator=(const UinputInput&) = delete;

    void pressKey(std::uint8_t virtualKey) override;
    void releaseKey(std::uint8_t virtualKey) override;
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void move(int dx, int dy) override;
    void turnWheel(int amount) override;

private:
    void emit(std::uint16_t type, std::uint16_t code, std::int32_t value);
    void key(std::uint16_t code, bool press);
    void readLights();
    void pressNumLock();

    UniqueFd m_fd;
    bool m_ownsDevice = false;
    WheelAccumulator m_wheel;
    // NumLock as the light last showed it; unknown until the session sets it.
    std::optional<bool> m_numLock;
    // After our own NumLock press, lights still on their way show the old state.
    std::optional<bool> m_numLockAwaited;
    std::chrono::steady_clock::time_point m_awaitedUntil;
    // Pad keys down under a NumLock we turned on; the last one up turns it off again.
    std::set<std::uint16_t> m_padKeysUnderOurNumLock;
};

std::uint16_t evdevButtonCode(MouseButton button);

} // namespace telvorin
