/*
 * Checks that X10UsbDecoder turns USB reports into the same EventParams that MochadDecoder makes
 * from the matching mochad text lines. It also checks the reply flags that feed sets, the bytes of
 * clockReply, and how RadioRepeats counts copies of one key by their spacing. Reports and lines
 * are fed one second apart, so each one counts as its own press. The RadioRepeats tests pass
 * millisecond time points to copy() and keep only the counts it returns.
 */
#include "server/sources/mochad_decoder.h"
#include "server/sources/radio_repeats.h"
#include "server/sources/x10_usb_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<EventParams>;
using Report = std::vector<std::uint8_t>;
using Clock = X10UsbDecoder::Clock;

// Expected radio event. The repeat count is text and defaults to "0", a first press; the last
// three fields stay empty because the comparison covers every field.
EventParams rf(std::string device, std::string key, std::string repeat = "0") {
    return {"recvrf", std::move(device), std::move(key), std::move(repeat), "", "", ""};
}

// Power-line counterpart of rf. The level is set only for functions that carry one, as "2" does
// for the Bright-with-steps case.
EventParams plc(std::string device, std::string function, std::string level = "") {
    return {"recvplc", std::move(device), std::move(function), std::move(level), "", "", ""};
}

// Uses one decoder and one Output for all the reports, so state carries from one report to the
// next. The power-line cases need this because a unit's address and its function arrive in
// separate reports.
Events decodeReports(X10UsbModel model, const std::vector<Report>& reports) {
    X10UsbDecoder decoder(model);
    X10UsbDecoder::Output out;
    // Starts at the clock's epoch; only the spacing between reports matters to the decoder.
    Clock::time_point at{};
    for (const auto& report : reports) {
        decoder.feed(report, at, out);
        at += 1s; // each its own press
    }
    return out.events;
}

// The mochad path, spaced one second apart like decodeReports so that repeat counts agree; decode
// appends each line's events to the shared vector.
Events decodeMochad(const std::vector<std::string>& lines) {
    MochadDecoder decoder;
    Events events;
    Clock::time_point at{};
    for (const auto& line : lines) {
        decoder.decode(line, at, events);
        at += 1s;
    }
    return events;
}

// One scenario. An empty events list means the reports must produce no event at all, and an empty
// mochadLines list skips the mochad comparison.
struct ReportCase {
    const char* name;
    X10UsbModel model;
    std::vector<Report> reports;
    Events events;
    // What mochad says for the same reports; empty where it says nothing useful.
    std::vector<std::string> mochadLines;
};

// Shorthands that keep the case table narrow.
constexpr auto kCm15a = X10UsbModel::Cm15a;
constexpr auto kCm19a = X10UsbModel::Cm19a;

TEST(X10UsbDecoderTest, ReportsBecomeTheEventsOfMochadsLines) {
    // The first group is checked against mochad too. One function report gives an event to every
    // unit addressed before it in that house, as in "power line units of one house", where A1 and
    // A2 both get Off. The last group holds bad checks, cut-short frames and acknowledgements, all
    // of which must yield nothing.
    const ReportCase cases[] = {
        {"CM19A unit on",
         kCm19a,
         {{0x20, 0x60, 0x9F, 0x08, 0xF7}},
         {rf("A3", "On")},
         {"12/14 02:00:00 Rx RF HouseUnit: A3 Func: On"}},
        {"CM15A unit on",
         kCm15a,
         {{0x5D, 0x20, 0x60, 0x9F, 0x08, 0xF7}},
         {rf("A3", "On")},
         {"Rx RF HouseUnit: A3 Func: On"}},
        {"house-wide bright",
         kCm19a,
         {{0x20, 0xF0, 0x0F, 0x88, 0x77}},
         {rf("J", "Bright")},
         {"Rx RF House: J Func: Bright"}},
        {"house-wide dim",
         kCm15a,
         {{0x5D, 0x20, 0x60, 0x9F, 0x98, 0x67}},
         {rf("A", "Dim")},
         {"Rx RF House: A Func: Dim"}},
        {"units 9-16 with the CM15A's 0xFB",
         kCm15a,
         {{0x5D, 0x20, 0x64, 0x9B, 0x68, 0x93}},
         {rf("A15", "Off")},
         {"Rx RF HouseUnit: A15 Func: Off"}},
        {"units 9-16 fully complemented",
         kCm19a,
         {{0x20, 0x64, 0x9B, 0x68, 0x97}},
         {rf("A15", "Off")},
         {"Rx RF HouseUnit: A15 Func: Off"}},
        {"stray leading 0x5D bytes",
         kCm15a,
         {{0x5D, 0x5D, 0x5D, 0x20, 0xE0, 0x1F, 0x20, 0xDF}},
         {rf("I1", "Off")},
         {"Rx RF HouseUnit: I1 Func: Off"}},
        {"camera remote",
         kCm19a,
         {{0x14, 0x47, 0x62, 0x10}, {0x14, 0xA1, 0x6C, 0x60}},
         {rf("N", "CAMUP"), rf("A", "CAMCENTER")},
         {"Rx RFCAM N CAMUP", "Rx RFCAM A CAMCENTER"}},
        {"security sensor",
         kCm15a,
         {{0x5D, 0x29, 0xC6, 0xC9, 0x0C, 0xF3, 0x1B, 0x00}},
         {rf("C6:1B:00", "Motion_alert_MS10A")},
         {"Rx RFSEC Addr: C6:1B:00 Func: Motion_alert_MS10A"}},
        {"security sensor on the CM19A",
         kCm19a,
         {{0x29, 0xC6, 0xC9, 0x8C, 0x73, 0x1B, 0x00}},
         {rf("C6:1B:00", "Motion_normal_MS10A")},
         {"Rx RFSEC Addr: C6:1B:00 Func: Motion_normal_MS10A"}},
        {"8-bit security remote",
         kCm19a,
         {{0x20, 0xE2, 0xED, 0xC2, 0x3D}},
         {rf("0xE2", "Lights_Off_SH624")},
         {"Rx RFSEC Addr: 0xE2 Func: Lights_Off_SH624"}},
        {"power line address, then function",
         kCm15a,
         {{0x5A, 0x02, 0x00, 0x66}, {0x5A, 0x02, 0x01, 0x62}},
         {plc("A1", "On")},
         {"Rx PL HouseUnit: A1", "Rx PL House: A Func: On"}},
        {"power line units of one house",
         kCm15a,
         {{0x5A, 0x02, 0x00, 0x66}, {0x5A, 0x02, 0x00, 0x6E}, {0x5A, 0x02, 0x01, 0x63}},
         {plc("A1", "Off"), plc("A2", "Off")},
         {"Rx PL HouseUnit: A1", "Rx PL HouseUnit: A2", "Rx PL House: A Func: Off"}},
        {"power line bright with its steps",
         kCm15a,
         {{0x5A, 0x02, 0x00, 0x66}, {0x5A, 0x03, 0x02, 0x16, 0x65}},
         {plc("A1", "Bright", "2")},
         {"Rx PL HouseUnit: A1", "Rx PL House: A Func: Bright(2)"}},
        {"power line whole house",
         kCm15a,
         {{0x5A, 0x02, 0x00, 0x66}, {0x5A, 0x02, 0x01, 0x60}},
         {plc("A", "All units off")},
         {"Rx PL HouseUnit: A1", "Rx PL House: A Func: All units off"}},
        {"extended code",
         kCm15a,
         {{0x5A, 0x05, 0x08, 0x31, 0x21, 0x02, 0xE7}},
         {plc("B3", "Ext code 1, data, control Data: 21 Command: 31")},
         {"Rx PL HouseUnit: B3 Func: Ext code 1, data, control Data: 21 Command: 31"}},
        // Beyond what mochad decodes.
        {"radio all units off",
         kCm19a,
         {{0x20, 0x60, 0x9F, 0x80, 0x7F}},
         {rf("A", "All units off")},
         {}},
        {"radio all lights on",
         kCm19a,
         {{0x20, 0x60, 0x9F, 0x90, 0x6F}},
         {rf("A", "All lights on")},
         {}},
        {"address and function in one upload",
         kCm15a,
         {{0x5A, 0x03, 0x02, 0xE9, 0xE2}},
         {plc("B6", "On")},
         {}},
        {"upload in two packets",
         kCm15a,
         {{0x5A, 0x07, 0x20, 0x66, 0x6E, 0x62, 0x6A, 0x69}, {0x62}},
         {plc("A1", "On"), plc("A2", "On"), plc("A3", "On"), plc("A4", "On"), plc("A6", "On")},
         {}},
        // Nothing at all.
        {"function complement wrong", kCm19a, {{0x20, 0x60, 0x9F, 0x08, 0xF6}}, {}, {}},
        {"house complement wrong", kCm19a, {{0x20, 0x60, 0x9E, 0x08, 0xF7}}, {}, {}},
        {"0xFB for a unit below 9", kCm19a, {{0x20, 0x60, 0x9F, 0x08, 0xF3}}, {}, {}},
        {"unknown house-wide code", kCm19a, {{0x20, 0x60, 0x9F, 0xA8, 0x57}}, {}, {}},
        {"camera check wrong", kCm19a, {{0x14, 0x48, 0x62, 0x10}}, {}, {}},
        {"camera key unknown", kCm19a, {{0x14, 0x35, 0x50, 0x10}}, {}, {}},
        {"security parity wrong", kCm19a, {{0x29, 0xC6, 0xC9, 0x0C, 0xF3, 0x1A, 0x00}}, {}, {}},
        {"security complement wrong", kCm19a, {{0x29, 0xC6, 0xC8, 0x0C, 0xF3, 0x1B, 0x00}}, {}, {}},
        {"radio frame cut short", kCm15a, {{0x5D, 0x20, 0x60, 0x9F, 0x08}}, {}, {}},
        {"security frame cut short", kCm19a, {{0x29, 0xC6, 0xC9, 0x0C, 0xF3, 0x1B}}, {}, {}},
        {"upload cut short", kCm15a, {{0x5A, 0x03, 0x02, 0x16}, {0x5A}}, {}, {}},
        {"undecoded frame types", kCm15a, {{0x5D, 0x24, 0xEE, 0x11, 0x8E, 0x79, 0x40}}, {}, {}},
        {"acknowledgements", kCm15a, {{0x55}, {0xA5}, {0x5B, 0x01, 0x02}}, {}, {}},
        {"CM19A acknowledgements", kCm19a, {{0xFF}, {0x00}}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeReports(c.model, c.reports), c.events) << c.name;
        // Skipped when no lines are given: an empty mochad run yields no events and would wrongly
        // fail the cases only the USB decoder handles.
        if (!c.mochadLines.empty()) {
            EXPECT_EQ(decodeMochad(c.mochadLines), c.events) << c.name << " (mochad)";
        }
    }
}

// Each report goes alone to a fresh decoder, so the two flags reflect that report only. Of these
// reports, only 0xA5 sets clockRequested, and 0x55, 0xFF and 0x00 set acknowledged; event-bearing
// reports set neither flag.
TEST(X10UsbDecoderTest, TellsWhatToAnswer) {
    struct Case {
        X10UsbModel model;
        Report report;
        bool acknowledged;
        bool clockRequested;
    };
    const Case cases[] = {
        {kCm15a, {0x55}, true, false},
        {kCm15a, {0xA5}, false, true},
        {kCm15a, {0x5A, 0x02, 0x00, 0x66}, false, false},
        {kCm19a, {0xFF}, true, false},
        {kCm19a, {0x00}, true, false},
        {kCm19a, {0x20, 0x60, 0x9F, 0x08, 0xF7}, false, false},
    };
    for (const auto& c : cases) {
        X10UsbDecoder decoder(c.model);
        X10UsbDecoder::Output out;
        // A default time point is enough, since timing plays no part in the answer flags.
        decoder.feed(c.report, {}, out);
        // The first byte is printed as an int so the failing case shows as a number rather than a
        // raw character.
        EXPECT_EQ(out.acknowledged, c.acknowledged) << int(c.report[0]);
        EXPECT_EQ(out.clockRequested, c.clockRequested) << int(c.report[0]);
    }
}

TEST(X10UsbDecoderTest, ClockReplyIsTheCm11aDownloadClosedByTwo) {
    std::tm now{};
    now.tm_hour = 13;
    now.tm_min = 45;
    now.tm_sec = 30;
    now.tm_yday = 347;
    now.tm_wday = 1;
    // Each expected byte is written from the fields set above so it can be traced: 30 seconds, 45
    // minutes plus 60, hour 13 halved to 6, and day 347 less 256, followed by 0x80 or'd with 0x02.
    const std::array<std::uint8_t, 8> expected{0x9B,      30,          45 + 60, 6,
                                               347 - 256, 0x80 | 0x02, 0x60,    0x02};
    EXPECT_EQ(X10UsbDecoder::clockReply(now), expected);
}

// --- repeats from the copies' spacing ------------------------------------------------

// Repeat counts reported for copies of one key received at these times (ms).
std::vector<unsigned> repeatsAt(const std::vector<int>& copiesMs) {
    // A fresh RadioRepeats per call, so no earlier sequence affects the counts; every copy is the
    // same key, A1 On.
    RadioRepeats repeats;
    std::vector<unsigned> reported;
    for (int ms : copiesMs) {
        // copy returns an empty optional for copies it absorbs into a press, so only reported
        // counts are collected.
        if (const auto count =
                repeats.copy("A1", "On", Clock::time_point(std::chrono::milliseconds(ms))))
            reported.push_back(*count);
    }
    return reported;
}

// Both ends are inclusive: (125, 0, 625) gives 0, 125, 250, 375, 500 and 625, six times.
std::vector<int> copiesEvery(int periodMs, int fromMs, int untilMs) {
    std::vector<int> times;
    for (int ms = fromMs; ms <= untilMs; ms += periodMs)
        times.push_back(ms);
    return times;
}

// A burst of copies from one press must report once, with count 0. Copies at 125 ms spacing must
// not yet be taken for a held button.
TEST(RadioRepeatsTest, OnePressIsOneEvent) {
    // Five copies about 0.1 s apart, jittered as a real receiver reports them.
    EXPECT_EQ(repeatsAt({0, 104, 213, 318, 421}), std::vector<unsigned>{0});
    EXPECT_EQ(repeatsAt(copiesEvery(125, 0, 625)), std::vector<unsigned>{0}); // six, slow
    // A lone copy is still a press.
    EXPECT_EQ(repeatsAt({0}), std::vector<unsigned>{0});
}

TEST(RadioRepeatsTest, PressesApartStartAgainAtZero) {
    // Two bursts at 105 ms, 0–420 and 700–1120; the 280 ms gap between 420 and 700 must end the
    // first press, so each burst reports 0.
    auto twoPresses = copiesEvery(105, 0, 420);
    for (int ms : copiesEvery(105, 700, 1120))
        twoPresses.push_back(ms);
    EXPECT_EQ(repeatsAt(twoPresses), (std::vector<unsigned>{0, 0}));
    // Remotes that send a single copy a press.
    EXPECT_EQ(repeatsAt({0, 400, 800}), (std::vector<unsigned>{0, 0, 0}));
}

// For each copy pace, a three-second hold must report counts 0, 1, 2 and so on in order. The first
// repeat must come no earlier than five periods, and later repeats must come at 4 to 8 per second
// whatever the copies' pace.
TEST(RadioRepeatsTest, HeldButtonRepeatsAtASteadyPace) {
    for (int periodMs : {90, 108, 125}) {
        RadioRepeats repeats;
        std::vector<std::pair<unsigned, int>> reported; // count, ms
        for (int ms : copiesEvery(periodMs, 0, 3000)) {
            if (const auto count =
                    repeats.copy("A", "Bright", Clock::time_point(std::chrono::milliseconds(ms))))
                reported.emplace_back(*count, ms);
        }
        ASSERT_GE(reported.size(), 3u) << periodMs;
        for (std::size_t i = 0; i < reported.size(); ++i)
            EXPECT_EQ(reported[i].first, i) << periodMs;
        // No repeat while one press could still be sending its copies.
        EXPECT_GE(reported[1].second, 5 * periodMs) << periodMs;
        // The rate is taken over the size - 2 gaps between the first repeat and the last. For
        // example, 18 reports with reported[1] at 500 ms and the last at 2900 ms give 16 * 1000 /
        // 2400 ≈ 6.7 per second.
        const double perSecond =
            double(reported.size() - 2) * 1000.0 / (reported.back().second - reported[1].second);
        EXPECT_GE(perSecond, 4.0) << periodMs;
        EXPECT_LE(perSecond, 8.0) << periodMs;
    }
}

// A hold at 100 ms with the copy at 1000 ms missing: the 200 ms gap must not start a new press.
TEST(RadioRepeatsTest, ALostCopyDoesNotEndTheHold) {
    auto held = copiesEvery(100, 0, 2000);
    std::erase(held, 1000); // failed its check
    const auto reported = repeatsAt(held);
    ASSERT_FALSE(reported.empty());
    // Exactly one zero means the hold was never split into two presses.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), 0u), 1);
    // The last count equalling size - 1 means no count was skipped or restarted.
    EXPECT_EQ(reported.back(), reported.size() - 1);
}

// A change of function on the same device, or of device with the same function, starts a new press
// at 0. An identical copy 100 ms later is absorbed and returns nullopt.
TEST(RadioRepeatsTest, AnotherKeyIsANewPress) {
    RadioRepeats repeats;
    const auto at = [](int ms) { return Clock::time_point(std::chrono::milliseconds(ms)); };
    EXPECT_EQ(repeats.copy("A1", "On", at(0)), 0u);
    EXPECT_EQ(repeats.copy("A1", "On", at(100)), std::nullopt);
    EXPECT_EQ(repeats.copy("A1", "Off", at(200)), 0u);
    EXPECT_EQ(repeats.copy("A2", "Off", at(300)), 0u);
}

} // namespace
} // namespace telvorin
