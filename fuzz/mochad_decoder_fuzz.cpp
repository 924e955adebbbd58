// mochad's text stream, any lines at any pace.

#include "fuzz_check.h"

#include "server/sources/mochad_decoder.h"

using namespace telvorin;

namespace {

std::vector<EventParams> decodeAll(MochadDecoder& decoder, std::string_view input) {
    std::vector<EventParams> events;
    // Lines come 0 to 700 ms apart, so that repeats both continue and lapse.
    MochadDecoder::Clock::time_point at{};
    for (const std::string_view line : fuzz::linesOf(input)) {
        at += std::chrono::milliseconds(100 * (line.size() % 8));
        decoder.decode(line, at, events);
    }
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytesOf(data, size);
    MochadDecoder decoder;
    const auto events = decodeAll(decoder, input);
    for (const auto& event : events)
        fuzz::checkSourceEvent(event);
    // After a reset the decoder is as new: a reconnection starts from nothing.
    decoder.reset();
    FUZZ_CHECK(decodeAll(decoder, input) == events);
    return 0;
}
