#include "power_line_addressing.h"

#include <algorithm>
#include <string>

namespace telvorin {
namespace {

constexpr char kHouseByCode[16] = {'M', 'E', 'C', 'K', 'O', 'G', 'A', 'I',
                                   'N', 'F', 'D', 'L', 'P', 'H', 'B', 'J'};
constexpr int kUnitByCode[16] = {13, 5, 3, 11, 15, 7, 1, 9, 14, 6, 4, 12, 16, 8, 2, 10};

// The names mochad gives the same functions, so both sources report alike.
constexpr std::string_view kFunctionByCode[16] = {
    "All units off",  "All lights on", "On",           "Off",           "Dim",        "Bright",
    "All lights off", "Extended code", "Hail request", "Hail ack",      "Preset dim", "Preset dim",
    "Extended data",  "Status on",     "Status off",   "Status request"};

bool isHouse(char house) {
    return house >= 'A' && house <= 'P';
}

bool isWholeHouse(std::string_view name) {
    return name == "All units off" || name == "All lights on" || name == "All lights off";
}

} // namespace

char powerLineHouse(std::uint8_t code) {
    return kHouseByCode[code & 0x0F];
}

int powerLineUnit(std::uint8_t code) {
    return kUnitByCode[code & 0x0F];
}

std::string_view powerLineFunction(std::uint8_t code) {
    return kFunctionByCode[code & 0x0F];
}

void PowerLineAddressing::address(char house, int unit) {
    if (!isHouse(house) || unit < 1 || unit > 16)
        return;
    House& state = m_houses[house - 'A'];
    if (state.functionSeen) {
        state.count = 0;
        state.functionSeen = false;
    }
    const auto end = state.units.begin() + state.count;
    if (std::find(state.units.begin(), end, unit) == end)
        state.units[state.count++] = static_cast<std::uint8_t>(unit);
}

void PowerLineAddressing::function(char house, std::string_view name, std::string_view level,
                                   std::vector<EventParams>& out) {
    if (!isHouse(house))
        return;
    House& state = m_houses[house - 'A'];
    state.functionSeen = true;
    const std::string letter(1, house);
    if (state.count == 0 || isWholeHouse(name)) {
        out.push_back({"recvplc", letter, std::string(name), std::string(level), "", "", ""});
        return;
    }
    for (std::size_t i = 0; i < state.count; ++i) {
        out.push_back({"recvplc", letter + std::to_string(state.units[i]), std::string(name),
                       std::string(level), "", "", ""});
    }
}

} // namespace telvorin
