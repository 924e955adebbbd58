#pragma once

#include <array>
#include <string>
#include <string_view>

namespace telvorin {

// The seven parameters of one X10 event as text (UTF-8): the action text ("recvplc",
// "recvrf", ...) first, then the event's data; the last is reserved and never sent.
using EventParams = std::array<std::string, 7>;

// The event line for one event, in Windows-1250, ending in CR LF and at most 1023 bytes.
std::string formatEventLine(const EventParams& params);

// A received line cut at TABs into at most six fields; missing fields are empty and the
// text after a fifth TAB stays whole in the sixth field.
using LineFields = std::array<std::string_view, 6>;
LineFields splitEventLine(std::string_view line);

} // namespace telvorin
