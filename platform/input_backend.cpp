#include "input_backend.h"

namespace telvorin {

std::string_view mouseButtonName(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return "left";
    case MouseButton::Middle:
        return "middle";
    case MouseButton::Right:
        return "right";
    case MouseButton::Extra1:
        return "extra1";
    case MouseButton::Extra2:
        return "extra2";
    }
    return "unknown";
}

int WheelAccumulator::add(int amount) {
    m_pending += amount;
    const long long notches = m_pending / kWheelNotch; // rounds toward zero
    m_pending -= notches * kWheelNotch;
    return static_cast<int>(notches);
}

} // namespace telvorin
