#include "recording_input.h"

#include <cstdio>

namespace telvorin {

void RecordingInput::record(std::string line) {
    if (m_echo)
        *m_echo << line << std::endl;
    m_trace.push_back(std::move(line));
}

namespace {

std::string hexCode(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

} // namespace

void RecordingInput::pressKey(std::uint8_t virtualKey) {
    record("key down " + hexCode(virtualKey));
}

void RecordingInput::releaseKey(std::uint8_t virtualKey) {
    record("key up " + hexCode(virtualKey));
}

void RecordingInput::pressButton(MouseButton button) {
    record("button down " + std::string(mouseButtonName(button)));
}

void RecordingInput::releaseButton(MouseButton button) {
    record("button up " + std::string(mouseButtonName(button)));
}

void RecordingInput::move(int dx, int dy) {
    record("move " + std::to_string(dx) + " " + std::to_string(dy));
}

void RecordingInput::turnWheel(int amount) {
    record("wheel " + std::to_string(amount));
}

std::string RecordingInput::text() const {
    std::string out;
    for (const auto& line : m_trace)
        out += line + '\n';
    return out;
}

} // namespace telvorin
