/*
 * Checks that wizardRow turns a set of WizardChoices into the EventRow the wizard adds, and that
 * wizardSwitchCondition spells the ticked switch boxes as a condition string. Each case starts
 * from choose(), which fills in a fixed device, button and keyboard kind before a lambda changes
 * only what that case is about, so a failure points at that one choice. Rows are compared whole
 * through EventRow's equality, and PrintTo lets gtest show their texts when a comparison fails.
 * Mouse commands are picked by their display text through mouseCommand, so the cases follow
 * whatever order kMouseCommandTexts has rather than fixed indices.
 */
#include "client/engine/wizard_row.h"
#include "support/qt_print.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string_view>

namespace telvorin {

// gtest finds this overload by argument-dependent lookup, so it has to sit in namespace telvorin
// beside EventRow; it prints only the texts, comma-separated, for example {A1, , On, ...}.
inline void PrintTo(const EventRow& row, std::ostream* out) {
    *out << '{';
    for (std::size_t i = 0; i < row.texts.size(); ++i)
        *out << (i ? ", " : "") << row.texts[i].toStdString();
    *out << '}';
}

namespace {

// Captions expected in the kind column for each ActionKind other than None; the "no kind" case
// shows that None leaves that column empty.
const QString kKeyboard = QString::fromUtf8("Symulacja klawiatury");
const QString kMouse = QString::fromUtf8("Symulacja myszy");
const QString kLaunch = QString::fromUtf8("Uruchomienie aplikacji");
const QString kFunction = QString::fromUtf8("Użycie funkcji");
const QString kSwitch = QString::fromUtf8("Zmiana przełącznika");

// Returns the position of a command's text in kMouseCommandTexts; a text that is not found fails
// the test and yields the table's size as the index.
std::size_t mouseCommand(std::string_view text) {
    const auto* found = std::find(kMouseCommandTexts.begin(), kMouseCommandTexts.end(), text);
    EXPECT_NE(found, kMouseCommandTexts.end()) << text;
    return static_cast<std::size_t>(std::distance(kMouseCommandTexts.begin(), found));
}

// The button A1 "On", free of switches and unnamed, with what each case chooses.
WizardChoices choose(const std::function<void(WizardChoices&)>& change) {
    WizardChoices choices;
    choices.device = "A1";
    choices.button = "On";
    choices.kind = ActionKind::Keyboard;
    // The change runs last, so a case may overwrite any of the defaults above, as the device and
    // kind cases do.
    change(choices);
    return choices;
}

TEST(WizardRow, EachChoiceGivesItsRow) {
    struct Case {
        const char* name;
        std::function<void(WizardChoices&)> change;
        EventRow expected;
    };
    // The second text is empty in each case because choose() ticks no switch, and the last text is
    // the name, empty unless named is set.
    const Case cases[] = {
        {"keys",
         [](WizardChoices& c) { c.keySequence = "[+11][+43][-43][-11]"; },
         {{"A1", "", "On", kKeyboard, "[+11][+43][-43][-11]", ""}}},
        {"no keys yet", [](WizardChoices&) {}, {{"A1", "", "On", kKeyboard, "", ""}}},
        {"mouse twice",
         [](WizardChoices& c) {
             c.kind = ActionKind::Mouse;
             c.mouseCommand = mouseCommand("Lewy przycisk myszy: naciśnięcie");
             // Setting twice appends " (x2)" to the command's text in the parameter column; the
             // next case leaves it unset and gets the text alone.
             c.twice = true;
         },
         {{"A1", "", "On", kMouse, QString::fromUtf8("Lewy przycisk myszy: naciśnięcie (x2)"),
           ""}}},
        {"mouse once",
         [](WizardChoices& c) {
             c.kind = ActionKind::Mouse;
             c.mouseCommand = mouseCommand("Lewy przycisk myszy: kliknięcie");
         },
         {{"A1", "", "On", kMouse, QString::fromUtf8("Lewy przycisk myszy: kliknięcie"), ""}}},
        {"launch with parameters",
         [](WizardChoices& c) {
             c.kind = ActionKind::Launch;
             // The path and its parameters are joined by " * ", while an empty parameter string
             // leaves the path alone, as the next case shows.
             c.launch = {"c:\\app.exe", "-x"};
         },
         {{"A1", "", "On", kLaunch, "c:\\app.exe * -x", ""}}},
        {"launch alone",
         [](WizardChoices& c) {
             c.kind = ActionKind::Launch;
             c.launch = {"/usr/bin/vlc", ""};
         },
         {{"A1", "", "On", kLaunch, "/usr/bin/vlc", ""}}},
        {"switch C set",
         [](WizardChoices& c) {
             c.kind = ActionKind::SwitchChange;
             // switchTarget counts from 0, so 2 shows as C and 7 as H, followed by the mode's word
             // in brackets; leaving target and mode unset, as in the all-switches case, gives
             // "Wszystkie (Zamień)".
             c.switchTarget = 2;
             c.switchMode = SwitchMode::Set;
         },
         {{"A1", "", "On", kSwitch, "C (Ustaw)", ""}}},
        {"switch H reset",
         [](WizardChoices& c) {
             c.kind = ActionKind::SwitchChange;
             c.switchTarget = 7;
             c.switchMode = SwitchMode::Reset;
         },
         {{"A1", "", "On", kSwitch, "H (Skasuj)", ""}}},
        {"all switches toggled",
         [](WizardChoices& c) { c.kind = ActionKind::SwitchChange; },
         {{"A1", "", "On", kSwitch, QString::fromUtf8("Wszystkie (Zamień)"), ""}}},
        {"function",
         [](WizardChoices& c) {
             c.kind = ActionKind::Function;
             c.function = SystemFunction::LogOff;
         },
         {{"A1", "", "On", kFunction, QString::fromUtf8("Wylogowanie użytkownika"), ""}}},
        {"only the chosen kind's page counts",
         [](WizardChoices& c) {
             // Choices made on other pages stay in WizardChoices, but the row reads only the page
             // that belongs to the chosen kind.
             c.keySequence = "[+74][-74]";
             c.launch = {"/usr/bin/vlc", ""};
             c.kind = ActionKind::Function;
             c.function = SystemFunction::CloseApplication;
         },
         {{"A1", "", "On", kFunction, QString::fromUtf8("Zamknięcie programu"), ""}}},
        {"no kind",
         [](WizardChoices& c) { c.kind = ActionKind::None; },
         {{"A1", "", "On", "", "", ""}}},
        {"named",
         [](WizardChoices& c) {
             // The name reaches the row only while named is set; the next case sets a name without
             // it and gets an empty column.
             c.named = true;
             c.name = QString::fromUtf8("Głośniej");
         },
         {{"A1", "", "On", kKeyboard, "", QString::fromUtf8("Głośniej")}}},
        {"a name is dropped with its box",
         [](WizardChoices& c) { c.name = "Ciszej"; },
         {{"A1", "", "On", kKeyboard, "", ""}}},
        {"device and button as pressed",
         [](WizardChoices& c) {
             // Device and button strings land in the row exactly as given, with no shortening.
             c.device = "usb-Vorsk_Pilot-event-kbd";
             c.button = "KEY_VOLUMEUP";
         },
         {{"usb-Vorsk_Pilot-event-kbd", "", "KEY_VOLUMEUP", kKeyboard, "", ""}}},
    };
    // All cases share one test, so c.name labels whichever case fails.
    for (const Case& c : cases)
        EXPECT_EQ(wizardRow(choose(c.change)), c.expected) << c.name;
}

// The applications go into the row exactly as typed, beside the other columns.
TEST(WizardRow, TheApplicationsAreKeptAsTyped) {
    const EventRow row = wizardRow(choose([](WizardChoices& c) {
        c.keySequence = "[+20][-20]";
        c.applications = QString::fromUtf8(" mpv , !Żółw");
    }));
    EXPECT_EQ(row.applications.text(), QString::fromUtf8(" mpv , !Żółw"));
    EXPECT_EQ(row.texts[EventRow::Parameter], "[+20][-20]");
    // With nothing typed the applications text is empty.
    EXPECT_TRUE(wizardRow(choose([](WizardChoices&) {})).applications.text().isEmpty());
}

// "Aktywny" wins over "Nieaktywny"; neither leaves the switch free.
TEST(WizardRow, EachSwitchIsActiveInactiveOrFree) {
    using Boxes = WizardChoices::SwitchBoxes;
    // Each case lists switch indices with their pair of boxes, the first being the active box:
    // indices 0, 1 and 4 ticked active, inactive, active give "AbE", capitals for active, small
    // letters for inactive, and nothing for free switches, in switch order.
    const struct {
        std::vector<std::pair<std::size_t, Boxes>> ticked;
        const char* condition;
    } cases[] = {
        {{}, ""},
        {{{0, {true, false}}, {1, {false, true}}, {4, {true, false}}}, "AbE"},
        {{{0, {false, true}}}, "a"},
        {{{7, {true, true}}}, "H"},
        {{{0, {false, true}},
          {1, {false, true}},
          {2, {false, true}},
          {3, {false, true}},
          {4, {false, true}},
          {5, {false, true}},
          {6, {false, true}},
          {7, {false, true}}},
         "abcdefgh"},
    };
    for (const auto& c : cases) {
        // The lambda writes only the listed switches; every other switch keeps the untouched boxes
        // from choose(), which leave it free.
        const WizardChoices choices = choose([&](WizardChoices& w) {
            for (const auto& [index, boxes] : c.ticked)
                w.switches[index] = boxes;
        });
        // The condition is checked alone and as the row's Switches column, so the two must agree.
        EXPECT_EQ(wizardSwitchCondition(choices), c.condition);
        EXPECT_EQ(wizardRow(choices).texts[EventRow::Switches], c.condition);
    }
}

} // namespace
} // namespace telvorin
