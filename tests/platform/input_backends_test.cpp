#include "platform/input_factory.h"
#include "platform/recording_input.h"
#include "platform/uinput_input.h"
#include "platform/virtual_keys.h"
#include "platform/xtest_input.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace telvorin {
namespace {

TEST(RecordingInput, TraceIsOneReadableLinePerCall) {
    std::ostringstream echo;
    RecordingInput input(&echo);
    input.pressKey(0x11);
    input.pressKey(0x43);
    input.releaseKey(0x43);
    input.releaseKey(0x1b);
    input.pressButton(MouseButton::Left);
    input.releaseButton(MouseButton::Extra2);
    input.move(10, -5);
    input.turnWheel(-40);
    const std::string expected = "key down 0x11\nkey down 0x43\nkey up 0x43\nkey up 0x1B\n"
                                 "button down left\nbutton up extra2\nmove 10 -5\nwheel -40\n";
    EXPECT_EQ(input.text(), expected);
    EXPECT_EQ(echo.str(), expected);
    EXPECT_EQ(input.trace().size(), 8u);
    input.clear();
    EXPECT_EQ(input.text(), "");
}

TEST(WheelAccumulator, HandsOutWholeNotchesOnly) {
    WheelAccumulator wheel;
    EXPECT_EQ(wheel.add(40), 0);
    EXPECT_EQ(wheel.add(40), 0);
    EXPECT_EQ(wheel.add(40), 1);
    EXPECT_EQ(wheel.add(-40), 0);
    EXPECT_EQ(wheel.add(-40), 0);
    EXPECT_EQ(wheel.add(-40), -1);
    EXPECT_EQ(wheel.add(-300), -2);
    EXPECT_EQ(wheel.add(60), 0); // takes back the half notch left over
    EXPECT_EQ(wheel.add(120), 1);
    EXPECT_EQ(wheel.add(360), 3);
    EXPECT_EQ(wheel.add(100), 0);
    EXPECT_EQ(wheel.add(-100), 0); // back where it was: nothing turned
}

// Stands in for the X server: a keymap, and a log of what the back end asked for.
class FakeDisplay : public XDisplay {
public:
    std::map<std::uint32_t, unsigned> keymap;            // keysyms the keys give alone
    std::map<std::uint32_t, KeyPlace> shiftedKeymap;     // and those only with modifiers
    std::map<unsigned, std::uint32_t> levelThreeKeysyms; // by keycode
    std::vector<unsigned> unused;
    std::set<unsigned> repeating; // keys the server would auto-repeat
    std::vector<std::string>* log;

    explicit FakeDisplay(std::vector<std::string>* calls) : log(calls) {}
    KeyPlace placeOf(std::uint32_t keysym) override {
        if (const auto found = keymap.find(keysym); found != keymap.end())
            return {found->second};
        const auto found = shiftedKeymap.find(keysym);
        return found == shiftedKeymap.end() ? KeyPlace{} : found->second;
    }
    std::uint32_t levelThreeKeysym(unsigned keycode) override {
        const auto found = levelThreeKeysyms.find(keycode);
        return found == levelThreeKeysyms.end() ? 0 : found->second;
    }
    std::vector<unsigned> unusedKeycodes() override { return unused; }
    void bindKeysym(unsigned keycode, std::uint32_t keysym) override {
        std::erase_if(keymap, [&](const auto& entry) { return entry.second == keycode; });
        keymap[keysym] = keycode;
        log->push_back("bind " + std::to_string(keycode) + " " + std::to_string(keysym));
    }
    bool setKeyRepeat(unsigned keycode, bool repeat) override {
        const bool was = repeating.contains(keycode);
        if (was != repeat) {
            log->push_back((repeat ? "repeat on " : "repeat off ") + std::to_string(keycode));
            if (repeat)
                repeating.insert(keycode);
            else
                repeating.erase(keycode);
        }
        return was;
    }
    void fakeKey(unsigned keycode, bool press) override {
        log->push_back((press ? "key down " : "key up ") + std::to_string(keycode));
    }
    void fakeButton(unsigned button, bool press) override {
        log->push_back((press ? "button down " : "button up ") + std::to_string(button));
    }
    void fakeMotion(int dx, int dy) override {
        log->push_back("move " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void flush() override {}
};

class XTestTranslation : public testing::Test {
protected:
    XTestTranslation() {
        auto display = std::make_unique<FakeDisplay>(&m_log);
        m_display = display.get();
        m_display->keymap = {{0xFFE3, 37}, {'c', 54}}; // Control_L, c
        m_display->unused = {250, 247, 248};
        m_input = std::make_unique<XTestInput>(std::move(display));
    }
    std::vector<std::string> m_log;
    FakeDisplay* m_display;
    std::unique_ptr<XTestInput> m_input;
};

TEST_F(XTestTranslation, KeysGoOutAsTheKeycodesOfTheirKeysyms) {
    m_input->pressKey(0x11);
    m_input->pressKey(0x43);
    m_input->releaseKey(0x43);
    m_input->releaseKey(0x11);
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"key down 37", "key down 54", "key up 54", "key up 37"}));
}

TEST_F(XTestTranslation, AKeysymTheKeyboardLacksGoesOnTheLowestSpareKeycodeOnce) {
    m_input->pressKey(0xAD); // XF86AudioMute, not in the keymap
    m_input->releaseKey(0xAD);
    m_input->pressKey(0xAD);
    m_input->releaseKey(0xAD);
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"bind 247 " + std::to_string(0x1008FF12), "key down 247",
                                        "key up 247", "key down 247", "key up 247"}));
}

TEST_F(XTestTranslation, WhenSpareKeycodesRunOutTheOldestReleasedBindingIsReused) {
    m_display->unused = {250};
    m_input->pressKey(0xAD); // bound to 250, held
    m_input->pressKey(0xAE); // nothing to reuse while 250 is down: dropped
    m_input->releaseKey(0xAD);
    m_input->pressKey(0xAE);
    m_input->releaseKey(0xAE);
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "bind 250 " + std::to_string(0x1008FF12), "key down 250", "key up 250",
                         "bind 250 " + std::to_string(0x1008FF11), "key down 250", "key up 250"}));
}

TEST_F(XTestTranslation, AHeldKeyGoesUpOnTheKeycodeItWentDownOn) {
    m_input->pressKey(0x43);
    m_display->keymap['c'] = 99; // the user switched layouts meanwhile
    m_input->releaseKey(0x43);
    EXPECT_EQ(m_log, (std::vector<std::string>{"key down 54", "key up 54"}));
}

// Held down, a key is not auto-repeated; once up, or when we go, it repeats as before.
// A key that never repeated (Control) is left as it is.
TEST_F(XTestTranslation, AHeldKeyIsNotAutoRepeated) {
    m_display->repeating = {54};
    m_input->pressKey(0x11);
    m_input->pressKey(0x43);
    m_input->pressKey(0x43); // pressed again while down
    m_input->releaseKey(0x43);
    m_input->releaseKey(0x11);
    m_input->pressKey(0x43); // left down
    m_input.reset();
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"key down 37", "repeat off 54", "key down 54",
                                        "key down 54", "key up 54", "repeat on 54", "key up 37",
                                        "repeat off 54", "key down 54", "repeat on 54"}));
}

// A Polish layout: right Alt gives ISO_Level3_Shift (108, also on 92), not Alt_R.
class XTestOnAnAltGrLayout : public XTestTranslation {
protected:
    XTestOnAnAltGrLayout() {
        m_display->keymap = {{0xFFE3, 37}, {0xFFE9, 64}, {0xFFE1, 50},  {0xFE03, 92}, {'e', 26},
                             {'t', 28},    {'1', 10},    {0xFFFF, 119}, {'-', 20},    {0xFF09, 23}};
        m_display->shiftedKeymap = {{';', {51, true, false}},
                                    {'\\', {12, false, true}},
                                    {'[', {34, true, true}},
                                    {'2', {11, true, false}}}; // as on AZERTY
        m_display->levelThreeKeysyms = {{26, 0x1ea}};          // e gives eogonek with AltGr
    }
};

TEST_F(XTestOnAnAltGrLayout, RightAltIsTheLayoutsAltGr) {
    m_input->pressKey(0xA5);
    m_input->pressKey(0x45);
    m_input->releaseKey(0x45);
    m_input->releaseKey(0xA5);
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"key down 92", "key down 26", "key up 26", "key up 92"}));
}

TEST_F(XTestOnAnAltGrLayout, RightAltStaysAltWhereTheLayoutHasAltR) {
    m_display->keymap[0xFFEA] = 108; // Alt_R
    m_input->pressKey(0xA5);
    m_input->releaseKey(0xA5);
    EXPECT_EQ(m_log, (std::vector<std::string>{"key down 108", "key up 108"}));
}

// Windows takes Ctrl+Alt as AltGr for keys with a character there; X does not, so Ctrl
// and Alt are let up around the key and AltGr held instead.
TEST_F(XTestOnAnAltGrLayout, ControlAltIsAltGrForKeysWithACharacterThere) {
    m_input->pressKey(0x11);
    m_input->pressKey(0x12);
    m_input->pressKey(0x45); // e: eogonek
    m_input->releaseKey(0x45);
    m_input->pressKey(0x54); // t: nothing at AltGr, so Ctrl+Alt+t
    m_input->releaseKey(0x54);
    m_input->releaseKey(0x12);
    m_input->releaseKey(0x11);
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "key down 37", "key down 64", "key up 64", "key up 37", "key down 92",
                         "key down 26", "key up 92", "key down 37", "key down 64", "key up 26",
                         "key down 28", "key up 28", "key up 64", "key up 37"}));
}

// A keysym found only at a shifted or AltGr level goes down with that level's modifiers,
// unless the sequence already holds them.
TEST_F(XTestOnAnAltGrLayout, AKeysymAtAnUpperLevelIsPressedWithItsModifiers) {
    struct Case {
        std::vector<std::pair<std::uint8_t, bool>> keys;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {{{0xBA, true}, {0xBA, false}}, {"key down 50", "key down 51", "key up 50", "key up 51"}},
        {{{0x10, true}, {0xBA, true}, {0xBA, false}, {0x10, false}},
         {"key down 50", "key down 51", "key up 51", "key up 50"}},
        {{{0xDC, true}, {0xDC, false}}, // backslash
         {"key down 92", "key down 12", "key up 92", "key up 12"}},
        {{{0xA5, true}, {0xDC, true}, {0xDC, false}, {0xA5, false}},
         {"key down 92", "key down 12", "key up 12", "key up 92"}},
        {{{0x32, true}, {0x32, false}}, // the 2 key, unshifted: e acute on AZERTY
         {"key down 11", "key up 11"}},
        {{{0xDB, true}, {0xDB, false}}, // bracketleft
         {"key down 50", "key down 92", "key down 34", "key up 92", "key up 50", "key up 34"}},
    };
    for (const Case& c : cases) {
        m_log.clear();
        for (const auto& [key, press] : c.keys) {
            if (press)
                m_input->pressKey(key);
            else
                m_input->releaseKey(key);
        }
        EXPECT_EQ(m_log, c.sent);
    }
}

TEST_F(XTestTranslation, MouseCodesButtonsMotionAndWheel) {
    m_input->pressKey(0x01); // "Przycisk lewy" as a key token
    m_input->releaseKey(0x01);
    m_input->pressKey(0x05);
    m_input->releaseKey(0x06);
    m_input->pressButton(MouseButton::Right);
    m_input->releaseButton(MouseButton::Middle);
    m_input->move(4, -4);
    m_input->move(0, 0);
    m_input->turnWheel(40);
    m_input->turnWheel(40);
    m_input->turnWheel(40);
    m_input->turnWheel(-240);
    m_input->pressKey(0xE5);   // no key on Linux
    m_input->releaseKey(0x0A); // not a key at all
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"button down 1", "button up 1", "button down 8",
                                        "button up 9", "button down 3", "button up 2", "move 4 -4",
                                        "button down 4", "button up 4", "button down 5",
                                        "button up 5", "button down 5", "button up 5"}));
}

// The uinput back end on a pipe in place of /dev/uinput: the exact records it writes.
class UinputEvents : public testing::Test {
protected:
    UinputEvents() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        m_read = UniqueFd(fds[0]);
        m_input = std::make_unique<UinputInput>(UniqueFd(fds[1]));
    }

    // (type, code, value) of every record written so far; the time is left to the kernel.
    std::vector<std::tuple<int, int, int>> written() {
        std::vector<std::tuple<int, int, int>> events;
        input_event event;
        ssize_t got;
        while ((got = ::read(m_read.get(), &event, sizeof event)) == sizeof event) {
            EXPECT_EQ(event.input_event_sec, 0);
            EXPECT_EQ(event.input_event_usec, 0);
            events.emplace_back(event.type, event.code, event.value);
        }
        EXPECT_TRUE(got < 0 && errno == EAGAIN) << "stray bytes";
        return events;
    }

    UniqueFd m_read;
    std::unique_ptr<UinputInput> m_input;
};

using Events = std::vector<std::tuple<int, int, int>>;
const std::tuple<int, int, int> kSync{EV_SYN, SYN_REPORT, 0};

TEST_F(UinputEvents, KeysAreEvdevKeyEventsEachFollowedByASync) {
    m_input->pressKey(0x11);
    m_input->pressKey(0x43);
    m_input->releaseKey(0x43);
    m_input->releaseKey(0x11);
    EXPECT_EQ(written(), (Events{{EV_KEY, KEY_LEFTCTRL, 1},
                                 kSync,
                                 {EV_KEY, KEY_C, 1},
                                 kSync,
                                 {EV_KEY, KEY_C, 0},
                                 kSync,
                                 {EV_KEY, KEY_LEFTCTRL, 0},
                                 kSync}));
}

TEST_F(UinputEvents, ButtonsAndMouseCodesAreButtonEvents) {
    m_input->pressButton(MouseButton::Left);
    m_input->releaseButton(MouseButton::Extra1);
    m_input->pressKey(0x02);
    m_input->releaseKey(0x06);
    EXPECT_EQ(written(), (Events{{EV_KEY, BTN_LEFT, 1},
                                 kSync,
                                 {EV_KEY, BTN_SIDE, 0},
                                 kSync,
                                 {EV_KEY, BTN_RIGHT, 1},
                                 kSync,
                                 {EV_KEY, BTN_EXTRA, 0},
                                 kSync}));
}

TEST_F(UinputEvents, MotionWritesOnlyTheAxesThatMove) {
    m_input->move(10, -5);
    m_input->move(0, 4);
    m_input->move(-4, 0);
    m_input->move(0, 0);
    EXPECT_EQ(written(), (Events{{EV_REL, REL_X, 10},
                                 {EV_REL, REL_Y, -5},
                                 kSync,
                                 {EV_REL, REL_Y, 4},
                                 kSync,
                                 {EV_REL, REL_X, -4},
                                 kSync}));
}

TEST_F(UinputEvents, WheelIsHighResolutionWithWholeNotchesBeside) {
    m_input->turnWheel(40);
    m_input->turnWheel(40);
    m_input->turnWheel(40);
    m_input->turnWheel(-120);
    m_input->turnWheel(0);
    EXPECT_EQ(written(), (Events{{EV_REL, REL_WHEEL_HI_RES, 40},
                                 kSync,
                                 {EV_REL, REL_WHEEL_HI_RES, 40},
                                 kSync,
                                 {EV_REL, REL_WHEEL_HI_RES, 40},
                                 {EV_REL, REL_WHEEL, 1},
                                 kSync,
                                 {EV_REL, REL_WHEEL_HI_RES, -120},
                                 {EV_REL, REL_WHEEL, -1},
                                 kSync}));
}

TEST_F(UinputEvents, KeysLinuxLacksWriteNothing) {
    m_input->pressKey(0xE5);
    m_input->releaseKey(0xF6);
    m_input->pressKey(0x0A);
    EXPECT_EQ(written(), Events{});
}

// The session, as it sets the NumLock light on every keyboard, stood in for by the other
// end of a socket: it reads what the device writes and sets the light.
class UinputNumLock : public testing::Test {
protected:
    UinputNumLock() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        m_session = UniqueFd(fds[0]);
        m_input = std::make_unique<UinputInput>(UniqueFd(fds[1]));
    }
    void setLight(bool on) {
        input_event event{};
        event.type = EV_LED;
        event.code = LED_NUML;
        event.value = on;
        ASSERT_EQ(::write(m_session.get(), &event, sizeof event), ssize_t(sizeof event));
    }
    // The keys written so far, "+KEY" for down and "-KEY" for up, by evdev code.
    std::vector<std::string> keys() {
        std::vector<std::string> seen;
        input_event event;
        while (::read(m_session.get(), &event, sizeof event) == sizeof event) {
            if (event.type == EV_KEY)
                seen.push_back((event.value ? "+" : "-") + std::to_string(event.code));
        }
        return seen;
    }
    void stroke(std::uint8_t virtualKey) {
        m_input->pressKey(virtualKey);
        m_input->releaseKey(virtualKey);
    }

    UniqueFd m_session;
    std::unique_ptr<UinputInput> m_input;
};

using Keys = std::vector<std::string>;
const std::string kNumDown = "+" + std::to_string(KEY_NUMLOCK);
const std::string kNumUp = "-" + std::to_string(KEY_NUMLOCK);
const std::string kPad0Down = "+" + std::to_string(KEY_KP0);
const std::string kPad0Up = "-" + std::to_string(KEY_KP0);

TEST_F(UinputNumLock, PadDigitsGetNumLockWhileItIsOffAndGiveItBackAfter) {
    setLight(false);
    stroke(0x60);
    EXPECT_EQ(keys(), (Keys{kNumDown, kNumUp, kPad0Down, kPad0Up, kNumDown, kNumUp}));

    // The light shows our first NumLock press late, and our second later still.
    setLight(true);
    stroke(0x60);
    setLight(false);
    EXPECT_EQ(keys(), (Keys{kNumDown, kNumUp, kPad0Down, kPad0Up, kNumDown, kNumUp}));

    // Two pad keys held together: NumLock goes on before the first, off after the last.
    m_input->pressKey(0x60);
    m_input->pressKey(0x6E);
    m_input->releaseKey(0x60);
    m_input->releaseKey(0x6E);
    const std::string dot = std::to_string(KEY_KPDOT);
    EXPECT_EQ(keys(),
              (Keys{kNumDown, kNumUp, kPad0Down, "+" + dot, kPad0Up, "-" + dot, kNumDown, kNumUp}));
}

TEST_F(UinputNumLock, NothingIsAddedWhileNumLockIsOnOrUnknownOrForOtherKeys) {
    stroke(0x60); // no light set yet
    setLight(true);
    stroke(0x60);
    setLight(false);
    stroke(0x6A); // "*" does not depend on NumLock
    stroke(0x41);
    EXPECT_EQ(keys(),
              (Keys{kPad0Down, kPad0Up, kPad0Down, kPad0Up, "+" + std::to_string(KEY_KPASTERISK),
                    "-" + std::to_string(KEY_KPASTERISK), "+" + std::to_string(KEY_A),
                    "-" + std::to_string(KEY_A)}));
}

// A key held down stays down, pressed once: the kernel repeats only for devices that
// declare EV_REP. The device also takes the NumLock light.
TEST(UinputDevice, DeclaresEveryKeyAndTheNumLockLightButNoRepeat) {
    const auto capabilities = uinputCapabilities();
    const auto has = [&](UinputCapability wanted) {
        return std::ranges::find(capabilities, wanted) != capabilities.end();
    };
    EXPECT_FALSE(has({UI_SET_EVBIT, EV_REP}));
    EXPECT_TRUE(has({UI_SET_EVBIT, EV_LED}));
    EXPECT_TRUE(has({UI_SET_LEDBIT, LED_NUML}));
    for (const auto& mapping : virtualKeyMappings()) {
        if (mapping.evdevCode != 0) {
            EXPECT_TRUE(has({UI_SET_KEYBIT, mapping.evdevCode})) << mapping.evdevCode;
        }
    }
}

TEST(UinputDevice, CannotBeMadeOnSomethingThatIsNotUinput) {
    QTemporaryDir dir;
    EXPECT_EQ(UinputInput::create(dir.filePath("missing").toStdString()), nullptr);
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_EQ(UinputInput::create(plain.fileName().toStdString()), nullptr);
}

TEST(InputFactory, ChoosesUinputThenXTestThenRecordingUnlessTold) {
    using K = InputBackendKind;
    struct Case {
        K requested;
        bool uinput;
        bool display;
        K expected;
    } cases[] = {
        {K::Automatic, true, true, K::Uinput}, {K::Automatic, true, false, K::Uinput},
        {K::Automatic, false, true, K::XTest}, {K::Automatic, false, false, K::Recording},
        {K::XTest, true, true, K::XTest},      {K::Recording, true, true, K::Recording},
        {K::Uinput, false, false, K::Uinput},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseInputBackend(c.requested, {c.uinput, c.display}), c.expected)
            << inputBackendKindName(c.requested) << c.uinput << c.display;
    // A compositor's virtual keyboard comes after uinput and before XTest.
    struct WaylandCase {
        K requested;
        bool uinput;
        bool display;
        bool virtualKeyboard;
        K expected;
    } waylandCases[] = {
        {K::Automatic, true, true, true, K::Uinput},
        {K::Automatic, false, true, true, K::Wlroots},
        {K::Automatic, false, false, true, K::Wlroots},
        {K::Automatic, false, true, false, K::XTest},
        {K::XTest, false, true, true, K::XTest},
        {K::Wlroots, true, true, false, K::Wlroots},
    };
    for (const auto& c : waylandCases)
        EXPECT_EQ(chooseInputBackend(c.requested, {c.uinput, c.display, c.virtualKeyboard}),
                  c.expected)
            << inputBackendKindName(c.requested) << c.uinput << c.display << c.virtualKeyboard;
    // KWin's fake input comes after a virtual keyboard and before XTest.
    struct KWinCase {
        K requested;
        InputEnvironment env;
        K expected;
    } kwinCases[] = {
        {K::Automatic, {false, true, false, true}, K::KWin},
        {K::Automatic, {false, false, false, true}, K::KWin},
        {K::Automatic, {true, true, false, true}, K::Uinput},
        {K::Automatic, {false, true, true, true}, K::Wlroots},
        {K::XTest, {false, true, false, true}, K::XTest},
        {K::KWin, {true, true, true, false}, K::KWin},
    };
    for (const auto& c : kwinCases)
        EXPECT_EQ(chooseInputBackend(c.requested, c.env), c.expected)
            << inputBackendKindName(c.requested) << c.env.uinputWritable << c.env.displayReachable
            << c.env.virtualKeyboardOffered << c.env.fakeInputOffered;
    for (auto kind : {K::Automatic, K::Uinput, K::Wlroots, K::KWin, K::XTest, K::Recording})
        EXPECT_EQ(inputBackendKindFromName(inputBackendKindName(kind)), kind);
    EXPECT_EQ(inputBackendKindFromName("wayland"), std::nullopt);
}

// A local display number with no server behind it: refused at once, where a host name
// would wait for a name server.
std::string displayWithoutServer() {
    int number = 999;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    return "unix:" + std::to_string(number);
}

TEST(InputFactory, FallsBackToRecordingWhenNothingElseWorks) {
    QTemporaryDir dir;
    QFile notADevice(dir.filePath("uinput"));
    ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly)); // writable, yet no uinput
    InputBackendOptions options;
    options.uinputPath = notADevice.fileName().toStdString();
    options.display = displayWithoutServer();
    // Nor a Wayland compositor.
    options.waylandDisplay = dir.filePath("wayland-9").toStdString();
    for (auto kind : {InputBackendKind::Automatic, InputBackendKind::Uinput,
                      InputBackendKind::Wlroots, InputBackendKind::KWin, InputBackendKind::Portal,
                      InputBackendKind::XTest, InputBackendKind::Recording}) {
        options.requested = kind;
        auto input = createInputBackend(options);
        EXPECT_NE(dynamic_cast<RecordingInput*>(input.get()), nullptr)
            << inputBackendKindName(kind);
    }
}

} // namespace
} // namespace telvorin
