/*
 * Feeds EvdevDecoder raw input_event records built with InputEvents and checks the EventParams it
 * emits. Each press or auto-repeat gives one recvrf event carrying the device, the name from
 * buttonName, a repeat count, and the key code with any scan code. Records form frames ended by a
 * sync. A decoder is reset with a device name before it is fed, and it keeps partial records and
 * counts across feeds until the next reset. RepeatCounter's counting rules are checked on their
 * own at the end.
 */
#include "server/sources/evdev_decoder.h"
#include "server/sources/repeat_counter.h"
#include "support/input_events.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using test::InputEvents;
using Events = std::vector<EventParams>;

// The expected event. repeat goes in as text, and code is the decimal key code followed by the
// scan code in hex when one came, for example "115 0xc00e9" for KEY_VOLUMEUP.
EventParams key(std::string button, unsigned repeat, std::string code,
                std::string device = "remote") {
    return {
        "recvrf", std::move(device), std::move(button), std::to_string(repeat), std::move(code), "",
        ""};
}

// One fresh decoder and one feed for the whole stream.
Events decode(const std::string& bytes, std::string device = "remote") {
    EvdevDecoder decoder;
    decoder.reset(std::move(device));
    Events events;
    decoder.feed(bytes, events);
    return events;
}

struct StreamCase {
    const char* name;
    InputEvents stream;
    Events events;
};

// A release gives no event. Kernel auto-repeats count up from the press however late they come.
// After an auto-repeat, a new press starts again at 0. For a device that sends no repeats, presses
// count up while each comes within 500 ms of the last one: DOWN at 0, 400 and 900 ms gives 0, 1,
// 2, and at 1401 ms, 501 ms after the last press, it starts again at 0.
TEST(EvdevDecoderTest, PressesAndAutoRepeatsBecomeEvents) {
    // A key takes the latest scan code before it in its frame, or the one after it when none came
    // before. Every key in a frame holding SYN_DROPPED is lost, before or after it. Keys count
    // only once their frame's sync arrives. Other event types, bare scan codes, KEY_RESERVED,
    // codes above KEY_MAX and values other than 0, 1 and 2 give nothing.
    const StreamCase cases[] = {
        {"a press with its scan code; the release is no event",
         InputEvents().press(KEY_VOLUMEUP, 0xc00e9).at(90).release(KEY_VOLUMEUP),
         {key("VOLUMEUP", 0, "115 0xc00e9")}},
        {"a press without a scan code",
         InputEvents().press(KEY_PLAYPAUSE).release(KEY_PLAYPAUSE),
         {key("PLAYPAUSE", 0, "164")}},
        {"the kernel's auto-repeats count on from the press, however late the first",
         InputEvents()
             .press(KEY_OK, 0x800f0422)
             .at(700)
             .autoRepeat(KEY_OK)
             .at(825)
             .autoRepeat(KEY_OK)
             .at(900)
             .release(KEY_OK),
         {key("OK", 0, "352 0x800f0422"), key("OK", 1, "352 0x800f0422"),
          key("OK", 2, "352 0x800f0422")}},
        {"a device that auto-repeats: every press is a new one",
         InputEvents()
             .press(KEY_UP)
             .at(300)
             .autoRepeat(KEY_UP)
             .at(310)
             .release(KEY_UP)
             .at(400)
             .press(KEY_UP)
             .at(450)
             .release(KEY_UP),
         {key("UP", 0, "103"), key("UP", 1, "103"), key("UP", 0, "103")}},
        {"a device that repeats nothing: presses within 500 ms of the last are repeats",
         InputEvents()
             .press(KEY_DOWN)
             .at(50)
             .release(KEY_DOWN)
             .at(400)
             .press(KEY_DOWN)
             .at(450)
             .release(KEY_DOWN)
             .at(900)
             .press(KEY_DOWN)
             .at(1401)
             .press(KEY_DOWN),
         {key("DOWN", 0, "108"), key("DOWN", 1, "108"), key("DOWN", 2, "108"),
          key("DOWN", 0, "108")}},
        {"another key is a new press",
         InputEvents().press(KEY_LEFT).at(100).press(KEY_RIGHT).at(200).press(KEY_LEFT),
         {key("LEFT", 0, "105"), key("RIGHT", 0, "106"), key("LEFT", 0, "105")}},
        {"a repeat whose press came before the device was opened",
         InputEvents().autoRepeat(KEY_MUTE).at(33).autoRepeat(KEY_MUTE),
         {key("MUTE", 1, "113"), key("MUTE", 2, "113")}},
        {"the scan code pairs with its key in the frame, before it or after",
         InputEvents()
             .record(EV_MSC, MSC_SCAN, 0x10)
             .record(EV_KEY, KEY_1, 1)
             .record(EV_KEY, KEY_2, 1)
             .record(EV_MSC, MSC_SCAN, 0x20)
             .record(EV_KEY, KEY_3, 1)
             .sync()
             .record(EV_KEY, KEY_4, 1)
             .record(EV_MSC, MSC_SCAN, 0x40)
             .sync(),
         {key("1", 0, "2 0x10"), key("2", 0, "3 0x10"), key("3", 0, "4 0x20"),
          key("4", 0, "5 0x40")}},
        {"the kernel lost records: the frame after it is dropped",
         InputEvents()
             .record(EV_KEY, KEY_A, 1)
             .record(EV_SYN, SYN_DROPPED, 0)
             .record(EV_KEY, KEY_B, 1)
             .sync()
             .press(KEY_C),
         {key("C", 0, "46")}},
        {"an unfinished frame is no event yet", InputEvents().record(EV_KEY, KEY_A, 1), {}},
        {"noise: other types, lone scan codes, impossible codes and values",
         InputEvents()
             .record(EV_REL, REL_X, 5)
             .record(EV_ABS, ABS_X, 100)
             .record(EV_LED, LED_NUML, 1)
             .record(EV_SW, SW_LID, 1)
             .record(EV_REP, REP_DELAY, 250)
             .record(0x1f, 0x1234, 7)
             .record(EV_MSC, MSC_TIMESTAMP, 99)
             .sync()
             .record(EV_MSC, MSC_SCAN, 0x800f0422)
             .sync()
             .record(EV_KEY, KEY_RESERVED, 1)
             .record(EV_KEY, KEY_MAX + 1, 1)
             .record(EV_KEY, 0xffff, 1)
             .record(EV_KEY, KEY_A, 3)
             .record(EV_KEY, KEY_A, -1)
             .record(EV_SYN, 0x77, 0)
             .sync()
             .press(KEY_EPG),
         {key("EPG", 0, "365")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.stream.bytes()), c.events) << c.name;
}

TEST(EvdevDecoderTest, ButtonNamesComeFromLibevdev) {
    // Names drop the KEY_ or BTN_ prefix. A BTN_ name that would clash with a key's name keeps its
    // prefix, as BTN_LEFT does against KEY_LEFT. KEY_UNKNOWN gets its scan code in hex when one
    // came. A code without a name becomes CODE_ plus the decimal code: 0x2f0 is 752.
    const struct {
        std::uint16_t code;
        std::optional<std::uint32_t> scan;
        const char* button;
    } cases[] = {
        {KEY_VOLUMEUP, std::nullopt, "VOLUMEUP"},
        {KEY_OK, 0x22, "OK"},
        {KEY_0, std::nullopt, "0"},
        {BTN_MIDDLE, std::nullopt, "MIDDLE"},
        {BTN_TRIGGER_HAPPY1, std::nullopt, "TRIGGER_HAPPY1"},
        // The same name as a key: a remote's mouse buttons stay apart from its arrows.
        {BTN_LEFT, std::nullopt, "BTN_LEFT"},
        {BTN_0, std::nullopt, "BTN_0"},
        {BTN_SELECT, std::nullopt, "BTN_SELECT"},
        // Keys the kernel's keymap lacks differ only by their scan codes.
        {KEY_UNKNOWN, 0xc0223, "UNKNOWN_0xc0223"},
        {KEY_UNKNOWN, std::nullopt, "UNKNOWN"},
        {0x2f0, std::nullopt, "CODE_752"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvdevDecoder::buttonName(c.code, c.scan), c.button) << c.code;
}

TEST(EvdevDecoderTest, RecordsCutAnywhereGiveTheSameEvents) {
    const auto stream = InputEvents()
                            .press(KEY_VOLUMEUP, 0xc00e9)
                            .at(600)
                            .autoRepeat(KEY_VOLUMEUP)
                            .at(700)
                            .release(KEY_VOLUMEUP)
                            .at(2000)
                            .press(KEY_UNKNOWN, 0x7)
                            .bytes();
    const Events whole = decode(stream);
    // The press, its auto-repeat and the KEY_UNKNOWN press; the release gives nothing.
    ASSERT_EQ(whole.size(), 3u);
    // Every split into two feeds, including splits inside a record, must give the same three
    // events.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        EvdevDecoder decoder;
        decoder.reset("remote");
        Events events;
        decoder.feed(std::string_view(stream).substr(0, cut), events);
        decoder.feed(std::string_view(stream).substr(cut), events);
        EXPECT_EQ(events, whole) << "cut at " << cut;
    }
    std::mt19937 random(18);
    EvdevDecoder decoder;
    decoder.reset("remote");
    Events events;
    for (std::size_t at = 0; at < stream.size();) {
        // Piece sizes run from 0 to 39 bytes, so empty feeds happen too. min keeps the last piece
        // inside the stream, and the fixed seed makes each run the same.
        const std::size_t piece = std::min<std::size_t>(random() % 40, stream.size() - at);
        decoder.feed(std::string_view(stream).substr(at, piece), events);
        at += piece;
    }
    EXPECT_EQ(events, whole);
}

TEST(EvdevDecoderTest, AResetForgetsWhatTheLastDeviceLeftHalfDone) {
    EvdevDecoder decoder;
    decoder.reset("old");
    Events events;
    const auto press = InputEvents().press(KEY_HOME).bytes();
    decoder.feed(press, events);
    // Ten bytes, less than one record, are left pending when the device goes away.
    decoder.feed(press.substr(0, 10), events); // cut off by the unplugging
    // The reset drops the partial record and the old device's count. So the new device's first
    // auto-repeat counts as a repeat seen without its press, 1, rather than carrying on from the
    // old device.
    decoder.reset("flirc");
    decoder.feed(InputEvents().autoRepeat(KEY_HOME).press(KEY_END).bytes(), events);
    EXPECT_EQ(events, (Events{key("HOME", 0, "102", "old"), key("HOME", 1, "102", "flirc"),
                              key("END", 0, "107", "flirc")}));
}

TEST(EvdevDecoderTest, ABrokenDeviceCannotGrowItsFrameOrBreakTheClock) {
    // Thousands of keys without a report: one frame holds a bounded number.
    InputEvents endless;
    for (int i = 0; i < 10000; ++i)
        endless.record(EV_KEY, KEY_A + i % 20, 1);
    const auto flood = decode(endless.sync().bytes());
    EXPECT_GT(flood.size(), 0u);
    // Ten thousand key records in one frame give at least one event and at most 64.
    EXPECT_LE(flood.size(), 64u);

    // Time stamps far outside any clock.
    input_event odd{};
    odd.type = EV_KEY;
    odd.code = KEY_B;
    odd.value = 1;
    // A press stamped -1 s and -5 µs, then the same key stamped 2^62 s, in one frame. Both still
    // give events rather than being lost to time arithmetic.
    odd.input_event_sec = static_cast<decltype(odd.input_event_sec)>(-1);
    odd.input_event_usec = static_cast<decltype(odd.input_event_usec)>(-5);
    std::string bytes(reinterpret_cast<const char*>(&odd), sizeof odd);
    odd.input_event_sec = static_cast<decltype(odd.input_event_sec)>(1LL << 62);
    bytes.append(reinterpret_cast<const char*>(&odd), sizeof odd);
    bytes += InputEvents().sync().bytes();
    EXPECT_EQ(decode(bytes).size(), 2u);

    // Random bytes, then a press: decoded as soon as records line up again.
    std::mt19937 random(7);
    // The garbage is a whole number of records long, so the next feed starts on a record boundary.
    // The sync then closes whatever frame the garbage left open.
    std::string garbage(EvdevDecoder::kRecordSize * 5000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    EvdevDecoder decoder;
    decoder.reset("remote");
    Events events;
    decoder.feed(garbage, events);
    // Whatever the garbage decoded to is discarded; only the events that follow are checked.
    events.clear();
    decoder.feed(InputEvents().sync().press(KEY_F1).bytes(), events);
    EXPECT_EQ(events.back(), key("F1", 0, "59"));
}

TEST(EvdevDecoderTest, AKeyHeldForMinutesKeepsCounting) {
    // Ten minutes of the kernel's auto-repeat at 30 a second.
    InputEvents held;
    held.press(KEY_VOLUMEDOWN);
    for (int i = 1; i <= 18000; ++i)
        held.at(250 + i * 33).autoRepeat(KEY_VOLUMEDOWN);
    const auto events = decode(held.bytes());
    ASSERT_EQ(events.size(), 18001u);
    EXPECT_EQ(events.back(), key("VOLUMEDOWN", 18000, "114"));
}

TEST(RepeatCounterTest, PeersThatTellPressFromHold) {
    // Counts are kept per device and button. pressed resets to 0, and held counts up however long
    // the gap. held without a press starts at 1. count continues within 500 ms of the last event:
    // 200 ms after 7 s gives 2, while at 8 s, 800 ms later, it is back to 0.
    RepeatCounter counter;
    const auto t = RepeatCounter::Clock::now();
    EXPECT_EQ(counter.pressed("r", "OK", t), 0u);
    EXPECT_EQ(counter.held("r", "OK", t + 5s), 1u);
    EXPECT_EQ(counter.held("r", "OK", t + 6s), 2u);
    EXPECT_EQ(counter.pressed("r", "OK", t + 6100ms), 0u);
    // A held key seen without its press, and the 500 ms rule after holds.
    EXPECT_EQ(counter.held("r", "UP", t + 7s), 1u);
    EXPECT_EQ(counter.count("r", "UP", t + 7200ms), 2u);
    EXPECT_EQ(counter.count("r", "UP", t + 8s), 0u);
}

} // namespace
} // namespace telvorin
