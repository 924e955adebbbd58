#pragma once

#include "protocol/event_line.h"

#include <optional>
#include <string_view>

namespace telvorin {

// One line of lircd's socket, "<code> <repeat in hex> <button> <remote>", as a "recvrf"
// event: the remote, the button, the repeat count in decimal and the code. Anything
// else lircd may send (the BEGIN ... END blocks of replies and broadcasts) is no event.
std::optional<EventParams> parseLircLine(std::string_view line);

} // namespace telvorin
