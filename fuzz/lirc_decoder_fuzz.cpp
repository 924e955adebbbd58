// lircd's socket lines, whatever they hold.

#include "fuzz_check.h"

#include "server/sources/lirc_decoder.h"

#include <charconv>

using namespace telvorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string_view line : fuzz::linesOf(fuzz::bytesOf(data, size))) {
        const auto event = parseLircLine(line);
        if (!event)
            continue;
        fuzz::checkSourceEvent(*event);
        FUZZ_CHECK(!(*event)[1].empty() && !(*event)[2].empty());
        // The repeat count is a whole number, as clients read it.
        const std::string& repeat = (*event)[3];
        unsigned long count = 0;
        const auto [end, error] =
            std::from_chars(repeat.data(), repeat.data() + repeat.size(), count);
        FUZZ_CHECK(error == std::errc() && end == repeat.data() + repeat.size());
        FUZZ_CHECK(count <= 0xFFFFFFFFUL);
    }
    return 0;
}
