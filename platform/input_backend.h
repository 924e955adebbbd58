#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace telvorin {

enum class MouseButton { Left, Middle, Right, Extra1, Extra2 };

// "left", "middle", "right", "extra1", "extra2".
std::string_view mouseButtonName(MouseButton button);

// Synthetic keyboard and mouse input for whatever has the focus. Keys are named by
// Windows virtual-key codes, the form in which key sequences are stored. Nothing is
// reported back: input that cannot be sent is dropped, as the calls it stands for
// report nothing either.
class InputBackend {
public:
    virtual ~InputBackend() = default;

    virtual void pressKey(std::uint8_t virtualKey) = 0;
    virtual void releaseKey(std::uint8_t virtualKey) = 0;
    virtual void pressButton(MouseButton button) = 0;
    virtual void releaseButton(MouseButton button) = 0;
    // Relative pointer motion: x to the right, y downwards.
    virtual void move(int dx, int dy) = 0;
    // In 1/120 of a notch; positive turns the wheel away from the user.
    virtual void turnWheel(int amount) = 0;
};

// One notch of the wheel, in the units of turnWheel().
inline constexpr int kWheelNotch = 120;

// Adds up wheel amounts and hands out whole notches, for outputs that have nothing finer.
class WheelAccumulator {
public:
    // The whole notches now due, positive away from the user.
    int add(int amount);

private:
    long long m_pending = 0;
};

} // namespace telvorin
