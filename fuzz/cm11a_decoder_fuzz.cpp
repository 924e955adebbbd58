// The CM11A's serial bytes, any bytes at any pace, at any time of the year.

#include "fuzz_check.h"

#include "server/sources/cm11a_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace telvorin;

namespace {

struct Run {
    std::string reply;
    std::vector<EventParams> events;
    bool operator==(const Run&) const = default;
};

Run decodeAll(Cm11aDecoder& decoder, const std::tm& now, std::string_view input) {
    Run run;
    Cm11aDecoder::Clock::time_point at{};
    // Each byte comes with the pause before it, 0 to 1020 ms.
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
        at += std::chrono::milliseconds(4 * static_cast<unsigned char>(input[i]));
        Cm11aDecoder::Output out;
        decoder.feed(static_cast<std::uint8_t>(input[i + 1]), at, now, out);
        // The interface only ever hears the poll's answer, a clock, and the clock's
        // checksum answer.
        FUZZ_CHECK(out.reply.empty() || out.reply == "\xC3" || out.reply == std::string(1, '\0') ||
                   (out.reply.size() == 7 && out.reply[0] == '\x9B'));
        run.reply += out.reply;
        run.events.insert(run.events.end(), out.events.begin(), out.events.end());
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::tm now{};
    now.tm_sec = provider.ConsumeIntegralInRange(0, 60);
    now.tm_min = provider.ConsumeIntegralInRange(0, 59);
    now.tm_hour = provider.ConsumeIntegralInRange(0, 23);
    now.tm_yday = provider.ConsumeIntegralInRange(0, 365);
    now.tm_wday = provider.ConsumeIntegralInRange(0, 6);
    const std::string input = provider.ConsumeRemainingBytesAsString();

    Cm11aDecoder decoder;
    const Run run = decodeAll(decoder, now, input);
    for (const auto& event : run.events) {
        fuzz::checkSourceEvent(event);
        FUZZ_CHECK(event[0] == "recvplc");
    }
    decoder.reset();
    FUZZ_CHECK(decodeAll(decoder, now, input) == run);
    return 0;
}
