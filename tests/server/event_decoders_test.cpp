/*
 * Unit tests for four line or byte decoders, one repeat counter and one line reader. Each case
 * sets up a fresh object and feeds it lines or bytes with times given explicitly. It then compares
 * the events the object appended, and for the CM11A the bytes it wrote back, against a table.
 * Because the tests pass the times themselves, repeat windows and silence gaps are exact and don't
 * depend on the machine's clock.
 */
#include "base/line_reader.h"
#include "server/sources/cm11a_decoder.h"
#include "server/sources/lirc_decoder.h"
#include "server/sources/mochad_decoder.h"
#include "server/sources/repeat_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<EventParams>;

// Builds a radio event with the code field and the two fields after it left empty; the lircd cases
// fill the code field themselves.
EventParams rf(std::string device, std::string key, std::string repeat) {
    return {"recvrf", std::move(device), std::move(key), std::move(repeat), "", "", ""};
}

// Power-line events carry a level only for dimming functions, so it defaults to empty, the way a
// plain On or Off is expected.
EventParams plc(std::string device, std::string function, std::string level = "") {
    return {"recvplc", std::move(device), std::move(function), std::move(level), "", "", ""};
}

// --- mochad -------------------------------------------------------------------------

struct MochadLine {
    // Milliseconds after the case's start; only the gaps between lines matter to the repeat count.
    int atMs; // when it arrives, for the repeat count
    std::string text;
};

struct MochadCase {
    const char* name;
    std::vector<MochadLine> lines;
    Events events;
};

// The power-line cases show that the decoder remembers addressed units across lines until a
// function arrives, and that a new address after a function starts a fresh set.
TEST(MochadDecoderTest, LinesBecomeEvents) {
    // In "a held button repeats" the gaps are 100, 500 and 501 ms, giving counts 0, 1, 2, 0: a gap
    // of exactly 500 ms still repeats and 501 ms starts a new press.
    const MochadCase cases[] = {
        {"radio unit",
         {{0, "12/07 20:49:10 Rx RF HouseUnit: C3 Func: Off"}},
         {rf("C3", "Off", "0")}},
        {"radio house",
         {{0, "12/07 20:49:10 Rx RF House: J Func: Bright"}},
         {rf("J", "Bright", "0")}},
        {"camera", {{0, "12/07 20:49:10 Rx RFCAM A CAMUP"}}, {rf("A", "CAMUP", "0")}},
        {"security 17 bit",
         {{0, "12/07 20:49:10 Rx RFSEC Addr: C6:1B:00 Func: Motion_alert_MS10A"}},
         {rf("C6:1B:00", "Motion_alert_MS10A", "0")}},
        {"security 8 bit",
         {{0, "01/02 03:04:05 Rx RFSEC Addr: 0x11 Func: Lights_Off_SH624"}},
         {rf("0x11", "Lights_Off_SH624", "0")}},
        {"no time stamp, CR LF", {{0, "Rx RF HouseUnit: C3 Func: On\r"}}, {rf("C3", "On", "0")}},
        {"power line",
         {{0, "12/07 20:49:10 Rx PL HouseUnit: A1"}, {0, "12/07 20:49:10 Rx PL House: A Func: On"}},
         {plc("A1", "On")}},
        {"dim level",
         {{0, "12/07 20:49:10 Rx PL HouseUnit: A1"},
          {0, "12/07 20:49:10 Rx PL House: A Func: Dim(5)"}},
         {plc("A1", "Dim", "5")}},
        {"no unit addressed", {{0, "Rx PL House: B Func: Bright(12)"}}, {plc("B", "Bright", "12")}},
        {"one event per unit",
         {{0, "Rx PL HouseUnit: A1"},
          {0, "Rx PL HouseUnit: A16"},
          {0, "Rx PL HouseUnit: A1"},
          {0, "Rx PL House: A Func: Off"}},
         {plc("A1", "Off"), plc("A16", "Off")}},
        {"only units of that house",
         {{0, "Rx PL HouseUnit: A1"},
          {0, "Rx PL HouseUnit: B2"},
          {0, "Rx PL House: B Func: On"},
          {0, "Rx PL House: A Func: On"}},
         {plc("B2", "On"), plc("A1", "On")}},
        {"an address after a function starts a new set",
         {{0, "Rx PL HouseUnit: A1"},
          {0, "Rx PL House: A Func: On"},
          {0, "Rx PL HouseUnit: A2"},
          {0, "Rx PL House: A Func: Off"}},
         {plc("A1", "On"), plc("A2", "Off")}},
        {"dim again without a new address",
         {{0, "Rx PL HouseUnit: C7"},
          {0, "Rx PL House: C Func: Dim(5)"},
          {0, "Rx PL House: C Func: Dim(5)"}},
         {plc("C7", "Dim", "5"), plc("C7", "Dim", "5")}},
        {"whole-house functions name the house",
         {{0, "Rx PL HouseUnit: D3"},
          {0, "Rx PL House: D Func: All lights off"},
          {0, "Rx PL House: D Func: All units off"}},
         {plc("D", "All lights off"), plc("D", "All units off")}},
        {"function names with blanks",
         {{0, "Rx PL HouseUnit: E5"}, {0, "Rx PL House: E Func: Status request"}},
         {plc("E5", "Status request")}},
        {"extended code",
         {{0, "Rx PL HouseUnit: A1 Func: Extended Code Data: 1F Command: 31"}},
         {plc("A1", "Extended Code Data: 1F Command: 31")}},
        {"sent lines are no events and address nothing",
         {{0, "12/07 20:49:11 Tx PL HouseUnit: C3"},
          {0, "12/07 20:49:11 Tx PL House: C Func: Off"},
          {0, "Tx RF HouseUnit: C3 Func: Off"},
          {0, "Rx PL House: C Func: On"}},
         {plc("C", "On")}},
        {"diagnostics",
         {{0, "12/07 20:49:10 Invalid checksum"},
          {0, "Raw data received: 5A 02 00 66"},
          {0, "Not supported"},
          {0, "too short"}},
         {}},
        {"garbage",
         {{0, ""},
          {0, "Rx"},
          {0, "Rx RF"},
          {0, "Rx RF HouseUnit:"},
          {0, "Rx RF HouseUnit: C3 Func:"},
          {0, "Rx RF HouseUnit: C3 Fun: On"},
          {0, "Rx RFCAM A"},
          {0, "Rx RFSEC Addr: 0x11"},
          {0, "Rx PL HouseUnit: Q1"},
          {0, "Rx PL HouseUnit: A17"},
          {0, "Rx PL HouseUnit: A0"},
          {0, "Rx PL HouseUnit: A"},
          {0, "Rx PL House: AB Func: On"},
          {0, "Rx PL House: A Func:"},
          {0, "Rx PL House: A"},
          {0, "12/07 Rx RF HouseUnit: C3 Func: On"},
          {0, "\x01\xff\xfe Rx \x80"},
          {0, "rx rf HouseUnit: C3 Func: On"}},
         {}},
        {"a held button repeats",
         {{0, "Rx RF HouseUnit: C3 Func: On"},
          {100, "Rx RF HouseUnit: C3 Func: On"},
          {600, "Rx RF HouseUnit: C3 Func: On"},
          {1101, "Rx RF HouseUnit: C3 Func: On"}},
         {rf("C3", "On", "0"), rf("C3", "On", "1"), rf("C3", "On", "2"), rf("C3", "On", "0")}},
        {"another key or device is a new press",
         {{0, "Rx RF HouseUnit: C3 Func: On"},
          {50, "Rx RF HouseUnit: C3 Func: Off"},
          {100, "Rx RF HouseUnit: C4 Func: Off"},
          {150, "Rx RF HouseUnit: C4 Func: Off"},
          {200, "Rx RFCAM C4 Off"}},
         {rf("C3", "On", "0"), rf("C3", "Off", "0"), rf("C4", "Off", "0"), rf("C4", "Off", "1"),
          rf("C4", "Off", "2")}},
        {"power-line lines between repeats do not break them",
         {{0, "Rx RF HouseUnit: C3 Func: On"},
          {10, "Tx PL HouseUnit: C3"},
          {20, "Tx PL House: C Func: On"},
          {200, "Rx RF HouseUnit: C3 Func: On"}},
         {rf("C3", "On", "0"), rf("C3", "On", "1")}},
    };
    // A new decoder per case, so units addressed in one case can't leak into the next one's
    // events.
    for (const auto& c : cases) {
        MochadDecoder decoder;
        // Any starting point works, since each line's time is this plus its offset.
        const auto start = MochadDecoder::Clock::now();
        Events events;
        for (const auto& line : c.lines)
            decoder.decode(line.text, start + std::chrono::milliseconds(line.atMs), events);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

// The window runs from the previous event, not from the first press, so a long hold keeps counting
// as long as each gap stays within 500 ms.
TEST(RepeatCounterTest, WindowIsHalfASecondFromThePreviousEvent) {
    RepeatCounter counter;
    const auto t = RepeatCounter::Clock::now();
    EXPECT_EQ(counter.count("A1", "On", t), 0u);
    EXPECT_EQ(counter.count("A1", "On", t + 500ms), 1u);
    // 1000 ms after the start but only 500 ms after the previous event, so it still counts as a
    // repeat.
    EXPECT_EQ(counter.count("A1", "On", t + 1000ms), 2u);
    // 501 ms after the previous event, one past the window, so the count restarts at 0.
    EXPECT_EQ(counter.count("A1", "On", t + 1501ms), 0u);
    // A clock that went backwards is no repeat.
    EXPECT_EQ(counter.count("A1", "On", t), 0u);
}

// --- lircd --------------------------------------------------------------------------

TEST(LircLineTest, PressesBecomeRadioEvents) {
    // A null event means parseLircLine rejects the line. The repeat field is read as hex: "1f"
    // gives 31, "100" gives 256 and "ffffffff" gives 4294967295, while nine digits or a sign are
    // refused.
    struct Case {
        std::string line;
        std::optional<EventParams> event;
    } cases[] = {
        {"0000000000000001 00 KEY_UP myremote",
         EventParams{"recvrf", "myremote", "KEY_UP", "0", "0000000000000001", "", ""}},
        {"000000000010a0b1 1f KEY_VOLUMEUP tv",
         EventParams{"recvrf", "tv", "KEY_VOLUMEUP", "31", "000000000010a0b1", "", ""}},
        {"0000000000000001 100 KEY_UP r",
         EventParams{"recvrf", "r", "KEY_UP", "256", "0000000000000001", "", ""}},
        {"0000000000000001 ffffffff KEY_UP r",
         EventParams{"recvrf", "r", "KEY_UP", "4294967295", "0000000000000001", "", ""}},
        {"BEGIN", std::nullopt},
        {"SIGHUP", std::nullopt},
        {"END", std::nullopt},
        {"", std::nullopt},
        {"0000000000000001 00 KEY_UP", std::nullopt},
        {"0000000000000001 00 KEY_UP myremote extra", std::nullopt},
        {"SIMULATE 0000000000000001 00 KEY_UP myremote", std::nullopt},
        {"00000000000000zz 00 KEY_UP myremote", std::nullopt},
        {"00000000000000001 00 KEY_UP myremote", std::nullopt}, // 17 digits
        {"0000000000000001 -1 KEY_UP myremote", std::nullopt},
        {"0000000000000001 100000000 KEY_UP myremote", std::nullopt},
    };
    // The line itself is printed on failure, since cases have no names.
    for (const auto& c : cases)
        EXPECT_EQ(parseLircLine(c.line), c.event) << c.line;
}

// --- CM11A --------------------------------------------------------------------------

std::string bytes(std::initializer_list<int> values) {
    // Byte values above 127 become negative chars here; the feeding loops cast them back to
    // std::uint8_t.
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Only the fields that clockDownload and the expected clock bytes depend on are set; the rest stay
// zero.
std::tm someLocalTime() {
    std::tm t{};
    t.tm_year = 124;
    // 300 doesn't fit in a byte, so the download must carry its top bit separately.
    t.tm_yday = 300; // needs the ninth bit
    t.tm_wday = 3;   // Wednesday
    t.tm_hour = 13;
    t.tm_min = 45;
    t.tm_sec = 30;
    return t;
}

// Bytes that arrive back to back.
const Cm11aDecoder::Clock::time_point kAtOnce{};

// reply gathers every byte the decoder wrote back over the whole case, so two polls expect two
// replies.
struct Cm11aCase {
    const char* name;
    std::string input;
    std::string reply;
    Events events;
};

TEST(Cm11aDecoderTest, AnswersAndDecodesTheExchange) {
    // Traced from someLocalTime: 30 seconds; 45 minutes plus 60 because 13 is odd; 13 halved to 6;
    // the low byte of 300, with its ninth bit in 0x80 next to 1 << 3 for weekday 3.
    const std::string clock = bytes({0x9B, 30, 45 + 60, 6, 300 & 0xFF, 0x80 | (1 << 3), 0x60});
    const Cm11aCase cases[] = {
        {"poll", bytes({0x5A}), bytes({0xC3}), {}},
        {"address and function",
         bytes({0x5A, 0x03, 0x02, 0x66, 0x62}),
         bytes({0xC3}),
         {plc("A1", "On")}},
        {"two addresses, Bright with its level",
         bytes({0x5A, 0x05, 0x04, 0xE9, 0xE5, 0xE5, 0x58}),
         bytes({0xC3}),
         {plc("B6", "Bright", "9"), plc("B7", "Bright", "9")}},
        {"full level",
         bytes({0x5A, 0x03, 0x01, 0x64, 0xD2}),
         bytes({0xC3}),
         {plc("A", "Dim", "22")}},
        {"level over full",
         bytes({0x5A, 0x03, 0x01, 0x64, 0xFF}),
         bytes({0xC3}),
         {plc("A", "Dim", "27")}},
        {"functions follow their addresses",
         bytes({0x5A, 0x09, 0xF0, 0x0C, 0x84, 0xCD, 0x4F, 0x02, 0x83, 0xC2, 0x43}),
         bytes({0xC3}),
         {plc("M16", "On"), plc("N15", "Off"), plc("P8", "On"), plc("O10", "Off")}},
        {"two uploads",
         bytes({0x5A, 0x02, 0x01, 0x23, 0x5A, 0x02, 0x01, 0x13}),
         bytes({0xC3, 0xC3}),
         {plc("C", "Off"), plc("E", "Off")}},
        {"addressing carries over",
         bytes({0x5A, 0x02, 0x00, 0xA7, 0x5A, 0x02, 0x01, 0xAE}),
         bytes({0xC3, 0xC3}),
         {plc("D9", "Status off")}},
        {"a poll again instead of a size",
         bytes({0x5A, 0x5A, 0x02, 0x01, 0x62}),
         bytes({0xC3, 0xC3}),
         {plc("A", "On")}},
        {"clock request", bytes({0xA5}), clock, {}},
        {"clock request answered, then a poll",
         bytes({0xA5, 0x42, 0x55, 0x5A}),
         clock + bytes({0x00, 0xC3}),
         {}},
        {"clock answered, then a poll instead of ready",
         bytes({0xA5, 0x12, 0x5A, 0x03, 0x02, 0x66, 0x62}),
         clock + bytes({0x00, 0xC3}),
         {plc("A1", "On")}},
        {"extended code ends the upload",
         bytes({0x5A, 0x05, 0x02, 0x66, 0x67, 0x31, 0x62}),
         bytes({0xC3}),
         {plc("A1", "Extended code")}},
        {"garbage while idle", bytes({0x00, 0xFF, 0x55, 0xC3, 0x12}), "", {}},
        {"sizes no upload has",
         bytes({0x5A, 0x00, 0x5A, 0x01, 0x5A, 0x0A}),
         bytes({0xC3, 0xC3, 0xC3}),
         {}},
    };
    // A fresh decoder per case, so addressing that carries over within a case can't reach the next
    // one.
    for (const auto& c : cases) {
        Cm11aDecoder decoder;
        Cm11aDecoder::Output out;
        // Every byte gets the same time, kAtOnce, so no gap ever ends an exchange here.
        for (char byte : c.input)
            decoder.feed(static_cast<std::uint8_t>(byte), kAtOnce, someLocalTime(), out);
        EXPECT_EQ(out.reply, c.reply) << c.name;
        EXPECT_EQ(out.events, c.events) << c.name;
    }
}

struct Cm11aBurst {
    int atMs; // when its bytes arrive, back to back
    std::string bytes;
};

struct Cm11aTimedCase {
    const char* name;
    std::vector<Cm11aBurst> bursts;
    std::string reply;
    Events events;
};

// The bursts show that a 400 ms pause keeps an exchange open while gaps of 1000 ms and 2000 ms end
// one, so the bytes after them start a new poll.
TEST(Cm11aDecoderTest, SilenceEndsAnUnfinishedExchange) {
    const std::string clock = bytes({0x9B, 30, 45 + 60, 6, 300 & 0xFF, 0x80 | (1 << 3), 0x60});
    const Cm11aTimedCase cases[] = {
        {"upload short of a byte, then the next poll",
         {{0, bytes({0x5A, 0x03, 0x02, 0x66})},
          {1000, bytes({0x5A})},
          {1010, bytes({0x03, 0x02, 0x6E, 0x62})}},
         bytes({0xC3, 0xC3}),
         {plc("A2", "On")}},
        {"clock checksum lost, then a poll",
         {{0, bytes({0xA5})}, {2000, bytes({0x5A, 0x02, 0x01, 0x62})}},
         clock + bytes({0xC3}),
         {plc("A", "On")}},
        {"a pause shorter than the silence",
         {{0, bytes({0x5A, 0x03, 0x02})}, {400, bytes({0x66, 0x62})}},
         bytes({0xC3}),
         {plc("A1", "On")}},
    };
    for (const auto& c : cases) {
        Cm11aDecoder decoder;
        Cm11aDecoder::Output out;
        for (const auto& burst : c.bursts) {
            // All bytes of a burst share the burst's time, so only the gaps between bursts count
            // as silence.
            for (char byte : burst.bytes)
                decoder.feed(static_cast<std::uint8_t>(byte),
                             kAtOnce + std::chrono::milliseconds(burst.atMs), someLocalTime(), out);
        }
        // In the first case the cut-off upload yields no event; only the complete upload after it
        // does.
        EXPECT_EQ(out.reply, c.reply) << c.name;
        EXPECT_EQ(out.events, c.events) << c.name;
    }
}

// mochad's Dim(n) counts dim steps; the CM11A sends n steps as n/22 of 210.
TEST(Cm11aDecoderTest, LevelsAreDimStepsAsMochadCountsThem) {
    // The level sent for n steps is n times 210 over 22, rounded. For example, 5 steps gives (1050
    // + 11) / 22 = 48, and the decoder must turn 48 back into 5. The "full level" case matches:
    // 210 gives 22, and 255 gives 27.
    for (int steps = 0; steps <= 22; ++steps) {
        const int level = (steps * 210 + 11) / 22;
        Cm11aDecoder decoder;
        Cm11aDecoder::Output out;
        for (int byte : {0x5A, 0x03, 0x01, 0x64, level})
            decoder.feed(static_cast<std::uint8_t>(byte), kAtOnce, someLocalTime(), out);
        EXPECT_EQ(out.events, Events{plc("A", "Dim", std::to_string(steps))}) << level;
    }
}

TEST(Cm11aDecoderTest, EveryHouseAndUnitCode) {
    const char kHouses[] = "ABCDEFGHIJKLMNOP";
    // The 4-bit code for house and unit index i. The table holds each of the 16 nibble values
    // once, so every code is checked.
    const int kCodes[16] = {0x6, 0xE, 0x2, 0xA, 0x1, 0x9, 0x5, 0xD,
                            0x7, 0xF, 0x3, 0xB, 0x0, 0x8, 0x4, 0xC};
    for (int i = 0; i < 16; ++i) {
        // House i with unit i + 1, then On for that house.
        Cm11aDecoder decoder;
        Cm11aDecoder::Output out;
        // The address byte puts the house code in the high nibble and the unit code in the low
        // one. The function byte keeps the house and uses low nibble 0x2, which for house A is the
        // 0x62 that "address and function" decodes as On.
        for (int byte : {0x5A, 0x03, 0x02, kCodes[i] << 4 | kCodes[i], kCodes[i] << 4 | 0x2})
            decoder.feed(static_cast<std::uint8_t>(byte), kAtOnce, someLocalTime(), out);
        EXPECT_EQ(out.events, Events{plc(kHouses[i] + std::to_string(i + 1), "On")}) << i;
    }
}

// Checks the edges of the clock download. For 23:59:60 on weekday 6, the minutes become 59 + 60 =
// 119 because the hour is odd, the hour halves to 11, and 365 splits into its low byte plus 0x80
// next to weekday bit 0x40.
TEST(Cm11aDecoderTest, ClockFieldsAcrossTheDay) {
    struct Case {
        int hour, minute, second, yearDay, weekDay;
        std::array<std::uint8_t, 7> download;
    } cases[] = {
        {0, 0, 0, 0, 0, {0x9B, 0, 0, 0, 0, 0x01, 0x60}},
        {23, 59, 60, 365, 6, {0x9B, 59, 119, 11, 365 & 0xFF, 0x80 | 0x40, 0x60}},
        {12, 30, 15, 255, 1, {0x9B, 15, 30, 6, 255, 0x02, 0x60}},
    };
    for (const auto& c : cases) {
        // Fields left zero, such as the year, must not change the download.
        std::tm t{};
        t.tm_hour = c.hour, t.tm_min = c.minute, t.tm_sec = c.second;
        t.tm_yday = c.yearDay, t.tm_wday = c.weekDay;
        EXPECT_EQ(Cm11aDecoder::clockDownload(t), c.download) << c.hour << ":" << c.minute;
    }
}

// --- line reader --------------------------------------------------------------------

TEST(LineReaderTest, CutsLinesAndDropsOverlongOnes) {
    // 8 is the longest line kept: "12345678" passes, while "123456789" and "abcdefghijklmnop",
    // which is split across two feeds, are dropped entirely rather than cut short.
    LineReader reader(8);
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    // The line reader strips the CR of a CR LF ending, and it holds an unfinished "tw" until the
    // next feed completes it.
    reader.feed("one\r\ntw", collect);
    reader.feed("o\n123456789\nabc", collect);
    reader.feed("defghijklmnop", collect);
    // The final "\n\n" yields an empty line, which is kept.
    reader.feed("\n12345678\n\n", collect);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "12345678", ""}));
    reader.feed("half", collect);
    // reset discards the pending "half", so the next line reads "new" rather than "halfnew".
    reader.reset();
    reader.feed("new\n", collect);
    EXPECT_EQ(lines.back(), "new");
}

} // namespace
} // namespace telvorin
