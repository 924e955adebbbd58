#include "lirc_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace telvorin {
namespace {

bool allHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace

std::optional<EventParams> parseLircLine(std::string_view line) {
    std::array<std::string_view, 4> words;
    std::size_t count = 0;
    while (true) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const auto end = std::min(line.find_first_of(" \t"), line.size());
        if (count == words.size())
            return std::nullopt;
        words[count++] = line.substr(0, end);
        line.remove_prefix(end);
    }
    if (count != words.size())
        return std::nullopt;
    const auto [code, repeat, button, remote] = words;
    if (code.size() > 16 || !allHex(code) || repeat.size() > 8 || !allHex(repeat))
        return std::nullopt;
    std::uint32_t repeats = 0;
    std::from_chars(repeat.data(), repeat.data() + repeat.size(), repeats, 16);
    return EventParams{"recvrf",
                       std::string(remote),
                       std::string(button),
                       std::to_string(repeats),
                       std::string(code),
                       "",
                       ""};
}

} // namespace telvorin
