#pragma once

// What every fuzz target shares: a check that ends the run like a crash, so that libFuzzer
// keeps the input, and the checks every event of a source must pass.

#include "protocol/event_line.h"
#include "protocol/wire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::telvorin::fuzz::fail(#condition, __FILE__, __LINE__);                                \
    } while (false)

namespace telvorin::fuzz {

[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input's pieces between separators; the last one also when no separator ends it.
inline std::vector<std::string_view> piecesOf(std::string_view input, char separator) {
    std::vector<std::string_view> pieces;
    while (!input.empty()) {
        const auto end = input.find(separator);
        pieces.push_back(input.substr(0, end));
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + 1);
    }
    return pieces;
}

// The input's lines, without LF.
inline std::vector<std::string_view> linesOf(std::string_view input) {
    return piecesOf(input, '\n');
}

// An event as a source hands it on: an action text every client knows, and a line that
// is whole (one CR LF, at its end) and within the line's bound.
inline void checkSourceEvent(const EventParams& params) {
    FUZZ_CHECK(params[0] == "recvrf" || params[0] == "recvplc");
    FUZZ_CHECK(params[6].empty());
    const std::string line = formatEventLine(params);
    FUZZ_CHECK(line.size() <= wire::kMaxLineBytes);
    FUZZ_CHECK(line.ends_with(wire::kLineEnd));
    FUZZ_CHECK(line.find_first_of("\r\n") == line.size() - wire::kLineEnd.size());
}

} // namespace telvorin::fuzz
