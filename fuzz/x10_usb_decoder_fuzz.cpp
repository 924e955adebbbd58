// Reports of the CM15A and CM19A: any bytes, in any pieces, at any pace.

#include "fuzz_check.h"

#include "server/sources/x10_usb_decoder.h"

#include <map>

using namespace telvorin;

namespace {

using Report = std::vector<std::uint8_t>;

struct Timed {
    std::chrono::milliseconds gap;
    Report report;
};

std::vector<EventParams> decodeAll(X10UsbDecoder& decoder, const std::vector<Timed>& reports) {
    std::vector<EventParams> events;
    X10UsbDecoder::Clock::time_point at{};
    for (const auto& timed : reports) {
        at += timed.gap;
        X10UsbDecoder::Output out;
        decoder.feed(timed.report, at, out);
        events.insert(events.end(), out.events.begin(), out.events.end());
    }
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto model = data[0] & 1 ? X10UsbModel::Cm15a : X10UsbModel::Cm19a;
    // Each report: the pause before it (0 to 1020 ms), its length (1 to 8, one packet, in
    // the low bits), its bytes.
    std::vector<Timed> reports;
    for (std::size_t i = 1; i + 2 < size;) {
        const auto gap = std::chrono::milliseconds(4 * data[i]);
        const std::size_t length = std::min<std::size_t>((data[i + 1] & 7) + 1, size - i - 2);
        reports.push_back({gap, Report(data + i + 2, data + i + 2 + length)});
        i += 2 + length;
    }

    X10UsbDecoder decoder(model);
    const auto events = decodeAll(decoder, reports);
    // Per device and key, a press starts at 0 and its repeats count on by one.
    std::map<std::pair<std::string, std::string>, unsigned> lastRepeat;
    for (const auto& event : events) {
        fuzz::checkSourceEvent(event);
        FUZZ_CHECK(model == X10UsbModel::Cm15a || event[0] == "recvrf");
        if (event[0] != "recvrf")
            continue;
        const unsigned repeat = static_cast<unsigned>(std::stoul(event[3]));
        auto [last, fresh] = lastRepeat.try_emplace({event[1], event[2]}, repeat);
        FUZZ_CHECK(repeat == 0 || (!fresh && repeat == last->second + 1));
        last->second = repeat;
    }
    decoder.reset();
    FUZZ_CHECK(decodeAll(decoder, reports) == events);

    // The CM15A reports the CM19A's radio frames behind 0x5D: the same frames are the
    // same events either way.
    if (model == X10UsbModel::Cm19a) {
        std::vector<Timed> prefixed;
        for (const auto& timed : reports) {
            // The CM19A's answers to writes are no frames, and the CM15A takes a 0x5D that
            // follows its own as a stray one.
            if (timed.report.size() == 1 || timed.report[0] == 0x5D)
                continue;
            Report report{0x5D};
            report.insert(report.end(), timed.report.begin(),
                          timed.report.begin() + std::min<std::size_t>(timed.report.size(), 7));
            prefixed.push_back({timed.gap, report});
        }
        X10UsbDecoder cm15a(X10UsbModel::Cm15a);
        std::vector<Timed> cm19aFrames;
        for (const auto& timed : prefixed)
            cm19aFrames.push_back(
                {timed.gap, Report(timed.report.begin() + 1, timed.report.end())});
        X10UsbDecoder cm19a(X10UsbModel::Cm19a);
        FUZZ_CHECK(decodeAll(cm15a, prefixed) == decodeAll(cm19a, cm19aFrames));
    }
    return 0;
}
