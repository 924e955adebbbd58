#pragma once

#include "platform/input_backend.h"

#include <ostream>
#include <string>
#include <vector>

namespace telvorin {

// Sends nothing; keeps one line per call instead, for tests and dry runs:
//   key down 0x11      key up 0x1B         (virtual-key code, upper-case hex)
//   button down left   button up extra2    (left, middle, right, extra1, extra2)
//   move 10 -5         wheel -40
class RecordingInput : public InputBackend {
public:
    // Each line is also written to `echo` when given.
    explicit RecordingInput(std::ostream* echo = nullptr) : m_echo(echo) {}

    void pressKey(std::uint8_t virtualKey) override;
    void releaseKey(std::uint8_t virtualKey) override;
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void move(int dx, int dy) override;
    void turnWheel(int amount) override;

    const std::vector<std::string>& trace() const { return m_trace; }
    // The lines, each ended by '\n'.
    std::string text() const;
    void clear() { m_trace.clear(); }

private:
    void record(std::string line);

    std::ostream* m_echo;
    std::vector<std::string> m_trace;
};

} // namespace telvorin
