// An input device's records, whatever they hold, in whatever pieces reads return them.

#include "fuzz_check.h"

#include "server/sources/evdev_decoder.h"

using namespace telvorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the pieces' sizes; the rest are the records.
    const unsigned pieceSeed = data[0];
    const std::string_view records = fuzz::bytesOf(data + 1, size - 1);

    EvdevDecoder whole;
    whole.reset("remote");
    std::vector<EventParams> events;
    whole.feed(records, events);
    for (const auto& event : events) {
        fuzz::checkSourceEvent(event);
        FUZZ_CHECK(event[0] == "recvrf" && event[1] == "remote" && !event[2].empty());
    }

    // The same bytes in pieces give the same events.
    EvdevDecoder pieces;
    pieces.reset("remote");
    std::vector<EventParams> fromPieces;
    std::string_view rest = records;
    for (unsigned i = 0; !rest.empty(); ++i) {
        const std::size_t piece =
            std::min<std::size_t>(rest.size(), 1 + (pieceSeed * (i + 7)) % 53);
        pieces.feed(rest.substr(0, piece), fromPieces);
        rest.remove_prefix(piece);
    }
    FUZZ_CHECK(fromPieces == events);

    // A reset forgets everything the last device left, a half record included.
    pieces.reset("remote");
    std::vector<EventParams> again;
    pieces.feed(records, again);
    FUZZ_CHECK(again == events);
    return 0;
}
