#pragma once

#include "base/unique_fd.h"
#include "platform/input_backend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace telvorin {

// Input through a virtual keyboard-and-mouse device of the kernel's uinput module, seen
// by every session on the machine alike: Wayland, X11 and the console. Each call writes
// its input_event records followed by a SYN_REPORT; the wheel writes REL_WHEEL_HI_RES
// and, each time the amounts add up to a whole notch, REL_WHEEL as well.
class UinputInput : public InputBackend {
public:
    // Opens `path` and sets up the device; null when either fails.
    static std::unique_ptr<UinputInput> create(const std::string& path = "/dev/uinput");
    // Writes the events to `fd` without setting up a device, for a file or pipe standing
    // in for one.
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

    UniqueFd m_fd;
    bool m_ownsDevice = false;
    WheelAccumulator m_wheel;
};

std::uint16_t evdevButtonCode(MouseButton button);

} // namespace telvorin
