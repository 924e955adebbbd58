#include "platform/input_factory.h"
#include "platform/wlroots_input.h"
#include "platform/xtest_input.h"
#include "support/desktop_services.h"
#include "support/private_sway.h"
#include "support/qt_wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <xkbcommon/xkbcommon.h>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using test::PrivateSway;
using test::TypedText;

std::string keymapText(xkb_context* context, const char* layout) {
    const xkb_rule_names names{nullptr, nullptr, layout, nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return {};
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string result = text;
    std::free(text);
    xkb_keymap_unref(keymap);
    return result;
}

// Every key keeps its symbols at every level; none repeats.
TEST(KeymapWithoutRepeat, KeepsTheSymbolsAndRepeatsNoKey) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_NE(context, nullptr);
    for (const char* layout : {"us", "pl", "de"}) {
        std::string original = keymapText(context, layout);
        ASSERT_FALSE(original.empty()) << layout;
        // A key that names its repeat, as a keymap may.
        const std::size_t escape = original.find("key <ESC>");
        ASSERT_NE(escape, std::string::npos);
        original.insert(original.find('{', escape) + 1, " repeat= Yes,");

        const std::string quiet = keymapWithoutRepeat(original);
        xkb_keymap* before = xkb_keymap_new_from_string(
            context, original.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        xkb_keymap* after = xkb_keymap_new_from_string(
            context, quiet.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        ASSERT_NE(before, nullptr) << layout;
        ASSERT_NE(after, nullptr) << layout;
        EXPECT_TRUE(xkb_keymap_key_repeats(before, xkb_keymap_key_by_name(before, "AC01")));
        for (xkb_keycode_t key = xkb_keymap_min_keycode(after);
             key <= xkb_keymap_max_keycode(after); ++key) {
            EXPECT_FALSE(xkb_keymap_key_repeats(after, key)) << layout << " key " << key;
            for (xkb_level_index_t level = 0; level < 4; ++level) {
                const xkb_keysym_t* was = nullptr;
                const xkb_keysym_t* is = nullptr;
                const int wasCount = xkb_keymap_key_get_syms_by_level(before, key, 0, level, &was);
                const int isCount = xkb_keymap_key_get_syms_by_level(after, key, 0, level, &is);
                ASSERT_EQ(isCount, wasCount) << layout << " key " << key;
                for (int i = 0; i < isCount; ++i)
                    EXPECT_EQ(is[i], was[i]) << layout << " key " << key;
            }
        }
        xkb_keymap_unref(before);
        xkb_keymap_unref(after);
    }
    EXPECT_EQ(keymapWithoutRepeat("xkb_keymap { nonsense"), "");
    xkb_context_unref(context);
}

// One sway for the tests below, with a quick auto-repeat, so that a repeat would show.
class WlrootsOnSway : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sway = new PrivateSway("input type:keyboard repeat_delay 100\n"
                                 "input type:keyboard repeat_rate 50\n");
        // The user's keyboard, as a session has one: else the seat gains its keyboard with
        // ours, and the programs would see the first keys before they see a keyboard.
        if (s_sway->ready())
            s_userKeyboard = WlrootsInput::create(s_sway->waylandDisplay()).release();
    }
    static void TearDownTestSuite() {
        delete s_userKeyboard;
        s_userKeyboard = nullptr;
        delete s_sway;
        s_sway = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_sway->ready()) << s_sway->problem();
        ASSERT_NE(s_userKeyboard, nullptr);
        ASSERT_TRUE(m_folder.isValid());
        m_session = std::make_unique<test::OnSway>(*s_sway);
    }

    // The automatic choice, where /dev/uinput cannot be written.
    std::unique_ptr<InputBackend> automaticInput(InputOutcome& outcome) {
        InputBackendOptions options;
        options.uinputPath = m_folder.filePath("no-uinput").toStdString();
        return createInputBackend(options, &outcome);
    }

    static void tap(InputBackend& input, std::uint8_t virtualKey) {
        input.pressKey(virtualKey);
        input.releaseKey(virtualKey);
    }

    static PrivateSway* s_sway;
    static WlrootsInput* s_userKeyboard;
    QTemporaryDir m_folder;
    std::unique_ptr<test::OnSway> m_session;
};

PrivateSway* WlrootsOnSway::s_sway = nullptr;
WlrootsInput* WlrootsOnSway::s_userKeyboard = nullptr;

// What the Windows codes type, with Shift held, the pad's keys with NumLock off, and Ctrl,
// in a native Wayland program and in an X11 one on XWayland alike.
TEST_F(WlrootsOnSway, TypesIntoWaylandAndXWaylandPrograms) {
    for (auto terminal : {TypedText::Terminal::Foot, TypedText::Terminal::XTerm}) {
        const char* name = terminal == TypedText::Terminal::Foot ? "foot" : "xterm";
        TypedText typed(terminal, m_folder.path().toStdString());
        ASSERT_TRUE(typed.waitReady(*s_sway)) << name;
        InputOutcome outcome;
        auto input = automaticInput(outcome);
        ASSERT_NE(dynamic_cast<WlrootsInput*>(input.get()), nullptr) << name;
        EXPECT_EQ(outcome.kind, InputBackendKind::Wlroots);
        EXPECT_FALSE(outcome.missesWaylandPrograms);

        tap(*input, 0x41); // A
        input->pressKey(0x10);
        tap(*input, 0x42); // B
        tap(*input, 0x31); // 1
        input->releaseKey(0x10);
        tap(*input, 0x61); // numeric pad 1
        tap(*input, 0x6E); // numeric pad point
        input->pressKey(0x11);
        tap(*input, 0x43); // C
        input->releaseKey(0x11);
        tap(*input, 0x20);
        tap(*input, 0x0D);
        const std::string expected = "aB!1.\x03 \r";
        EXPECT_TRUE(typed.waitFor(expected)) << name << ": " << typed.text();
        EXPECT_EQ(typed.text(), expected) << name;
    }
}

// Wayland programs repeat a held key themselves unless the keymap says it does not repeat.
TEST_F(WlrootsOnSway, AHeldKeyIsPressedOnceInAWaylandProgram) {
    TypedText typed(TypedText::Terminal::Foot, m_folder.path().toStdString());
    ASSERT_TRUE(typed.waitReady(*s_sway));
    InputOutcome outcome;
    auto input = automaticInput(outcome);
    input->pressKey(0x44);              // D
    std::this_thread::sleep_for(500ms); // some twenty repeats' time
    input->releaseKey(0x44);
    tap(*input, 0x45);
    EXPECT_TRUE(typed.waitFor("e")) << typed.text();
    EXPECT_EQ(typed.text(), "de");
}

struct MouseReport {
    int code;
    int column;
    int row;
    bool press;
};

// The terminal's SGR mouse reports, motion left out.
std::vector<MouseReport> mouseReports(const std::string& text) {
    static const std::regex report("\x1b\\[<(\\d+);(\\d+);(\\d+)([Mm])");
    std::vector<MouseReport> reports;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), report);
         it != std::sregex_iterator(); ++it) {
        const int code = std::stoi((*it)[1]);
        if (code & 32)
            continue;
        reports.push_back({code, std::stoi((*it)[2]), std::stoi((*it)[3]), (*it)[4] == "M"});
    }
    return reports;
}

TEST_F(WlrootsOnSway, ClicksMovesAndTurnsTheWheelInAWaylandProgram) {
    TypedText typed(TypedText::Terminal::Foot, m_folder.path().toStdString(), true);
    ASSERT_TRUE(typed.waitReady(*s_sway));
    InputOutcome outcome;
    auto input = automaticInput(outcome);
    // Into the window, wherever the pointer starts.
    input->move(-2 * PrivateSway::kWidth, -2 * PrivateSway::kHeight);
    input->move(100, 100);
    input->pressButton(MouseButton::Left);
    input->releaseButton(MouseButton::Left);
    input->move(140, 70);
    input->pressKey(0x02); // the right button, by its key code
    input->releaseKey(0x02);
    input->pressButton(MouseButton::Middle);
    input->releaseButton(MouseButton::Middle);
    input->turnWheel(kWheelNotch);      // away from the user: up
    input->turnWheel(-2 * kWheelNotch); // two notches down
    input->turnWheel(60);               // half a notch: no click yet
    input->turnWheel(60);
    input->pressKey(0x45); // E, to end
    input->releaseKey(0x45);
    ASSERT_TRUE(typed.waitFor("e")) << typed.text();

    // The terminal reports each notch as several clicks of the wheel.
    const auto reports = mouseReports(typed.text());
    std::vector<std::pair<int, bool>> seen;
    std::vector<int> clicksPerTurn;
    for (const auto& report : reports) {
        const bool wheel = report.code == 64 || report.code == 65;
        if (wheel && !seen.empty() && seen.back().first == report.code) {
            ++clicksPerTurn.back();
            continue;
        }
        seen.emplace_back(report.code, report.press);
        if (wheel)
            clicksPerTurn.push_back(1);
    }
    const std::vector<std::pair<int, bool>> expected = {{0, true},  {0, false}, {2, true},
                                                        {2, false}, {1, true},  {1, false},
                                                        {64, true}, {65, true}, {64, true}};
    EXPECT_EQ(seen, expected) << typed.text();
    ASSERT_EQ(clicksPerTurn.size(), 3u);
    EXPECT_EQ(clicksPerTurn[1], 2 * clicksPerTurn[0]) << "two notches down, one up";
    EXPECT_GE(clicksPerTurn[2], clicksPerTurn[0]) << "two halves make a notch";
    ASSERT_GE(reports.size(), 3u);
    // 140 × 70 pixels further on: some cells to the right and below.
    EXPECT_GT(reports[2].column, reports[0].column);
    EXPECT_GT(reports[2].row, reports[0].row);
}

// On a Wayland session where no compositor offers the virtual keyboard, XTest reaches only
// XWayland's programs, and the outcome says so.
TEST(InputFactory, TellsWhenInputMissesTheWaylandPrograms) {
    test::PrivateXServer x;
    ASSERT_TRUE(x.ready());
    QTemporaryDir folder;
    InputBackendOptions options;
    options.uinputPath = folder.filePath("no-uinput").toStdString();
    options.display = x.name();
    options.waylandDisplay = folder.filePath("no-compositor").toStdString();
    for (auto kind : {InputBackendKind::Automatic, InputBackendKind::XTest}) {
        options.requested = kind;
        InputOutcome outcome;
        auto input = createInputBackend(options, &outcome);
        EXPECT_NE(dynamic_cast<XTestInput*>(input.get()), nullptr);
        EXPECT_EQ(outcome.kind, InputBackendKind::XTest);
        EXPECT_TRUE(outcome.missesWaylandPrograms) << inputBackendKindName(kind);
    }
    options.requested = InputBackendKind::Wlroots;
    InputOutcome outcome;
    createInputBackend(options, &outcome);
    EXPECT_EQ(outcome.kind, InputBackendKind::Recording);
    EXPECT_TRUE(outcome.missesWaylandPrograms);

    // Not a Wayland session: X11 programs are all there is.
    test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    options.waylandDisplay.clear();
    options.requested = InputBackendKind::Automatic;
    createInputBackend(options, &outcome);
    EXPECT_EQ(outcome.kind, InputBackendKind::XTest);
    EXPECT_FALSE(outcome.missesWaylandPrograms);
}

} // namespace
} // namespace telvorin
