/*
 * Tests how the client engine matches one event against its table of rows and runs what fits. Each
 * test appends rows written as pipe-separated text, calls matchEvent with an ID, a button and a
 * level, and then checks three things. The first is the trace of the recording input back end. The
 * second is the texts captured by a recording OSD. The third is the launch and session calls that
 * the engine's two callbacks push into m_calls. Between cases inside one test, the table, the
 * trace and the calls are cleared by hand, because the fixture is built once per test.
 */
#include "client/engine/client_engine.h"
#include "client/engine/osd_display.h"
#include "platform/recording_input.h"
#include "support/qt_print.h"
#include "support/qt_wait.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::waitUntil;

// Keeps every text the engine shows, in order, so a test can check what was shown and how often.
class RecordingOsd : public OsdDisplay {
public:
    void ShowText(const QString& text) override { shown.push_back(text); }
    std::vector<QString> shown;
};

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Rows are written as "ID|switches|button|action|parameter|name".
EventRow parseRow(const char* spec) {
    // Splitting on '|' keeps empty fields, so "A1||On" gives an empty switches column rather than
    // shifting later columns left.
    const auto parts = u8(spec).split(u'|');
    EventRow row;
    for (int i = 0; i < EventRow::ColumnCount; ++i)
        row.texts[static_cast<std::size_t>(i)] = parts.value(i);
    return row;
}

class Matching : public testing::Test {
protected:
    // m_input, m_calls and m_osd are declared before m_engine, so they are built before the engine
    // receives a reference to m_input. They are also destroyed after it.
    Matching()
        : m_engine(
              m_input,
              [this](const QString& file, const QString& parameters) {
                  m_calls.push_back("launch " + file + " | " + parameters);
              },
              [this](SessionAction action) {
                  m_calls.push_back("session " + QString::number(static_cast<int>(action)));
              }) {
        // The OSD is attached after construction, so the engine's first matchEvent already reports
        // to m_osd.
        m_engine.setOsd(&m_osd);
    }

    void rows(std::initializer_list<const char*> specs) {
        for (const char* spec : specs)
            m_engine.table().append(parseRow(spec));
    }
    // The trace is one string with a line per input call, for example "key down 0x41\n".
    std::string trace() const { return m_input.text(); }

    RecordingInput m_input;
    std::vector<QString> m_calls;
    RecordingOsd m_osd;
    ClientEngine m_engine;
};

TEST_F(Matching, ButtonNameAloneWhenNothingFits) {
    // With an empty table nothing fits, and the OSD shows only the button name "On".
    m_engine.matchEvent("A1", "On", 0);
    EXPECT_EQ(m_osd.shown, std::vector<QString>{"On"});
    m_engine.config().ShowOsd = false;
    m_engine.matchEvent("A1", "On", 0);
    // Once ShowOsd is off, the second event adds nothing and the count stays at 1.
    EXPECT_EQ(m_osd.shown.size(), 1u);
}

TEST_F(Matching, NegativeLevelRunsAndShowsNothing) {
    rows({"A1||On|Symulacja klawiatury|[+0D][-0D]|Enter"});
    // With level -1, the fitting row sends no keys and the OSD stays empty.
    m_engine.matchEvent("A1", "On", -1);
    EXPECT_EQ(trace(), "");
    EXPECT_TRUE(m_osd.shown.empty());
}

TEST_F(Matching, EveryFittingRowRunsTopFirstAndTheLastNameWins) {
    // Row two differs only in the case of its ID and row three only in its button, so neither
    // fits. Row four has an empty name.
    rows({"A1||On|Symulacja klawiatury|[+11][+43][-43][-11]|Kopiuj",
          "a1||On|Symulacja klawiatury|[+41][-41]|wrong case",
          "A1||Off|Symulacja klawiatury|[+42][-42]|other button",
          "A1||On|Symulacja myszy|Lewy przycisk myszy: kliknięcie|"});
    m_engine.config().ShowOsd = false;
    m_engine.matchEvent("A1", "On", 0);
    // Rows one and four run in table order: the key presses come before the mouse click.
    EXPECT_EQ(trace(), "key down 0x11\nkey down 0x43\nkey up 0x43\nkey up 0x11\n"
                       "button down left\nbutton up left\n");
    // The OSD is off until just before matchEvent in this test, yet "Kopiuj" is shown. The empty
    // name of row four does not replace it.
    EXPECT_EQ(m_osd.shown, std::vector<QString>{"Kopiuj"});
}

TEST_F(Matching, ASwitchChangedByOneRowAppliesToTheRowsBelow) {
    // An upper-case letter requires the switch to be set and a lower-case letter requires it to be
    // reset. All switches start reset. Row one is skipped. Row two toggles A. Row three now fits.
    // Row four no longer fits. Row five can never fit, because it asks for A both reset and set.
    rows({"A1|A|On|Symulacja klawiatury|[+31][-31]|", "A1|a|On|Zmiana przełącznika|A (Zamień)|",
          "A1|A|On|Symulacja klawiatury|[+32][-32]|", "A1|a|On|Symulacja klawiatury|[+33][-33]|",
          "A1|aA|On|Symulacja klawiatury|[+34][-34]|"});
    m_engine.matchEvent("A1", "On", 0);
    EXPECT_EQ(trace(), "key down 0x32\nkey up 0x32\n");
    EXPECT_TRUE(m_engine.switches().isSet(0));
}

TEST_F(Matching, StopFunctions) {
    struct Case {
        const char* stopRow;
        std::string trace;
    } cases[] = {
        {"A1||On|Użycie funkcji|Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu|",
         "key down 0x31\nkey down 0x33\n"},
        {"A1||On|Użycie funkcji|Zatrzymanie sprawdzenia zdarzeń|", "key down 0x31\n"},
    };
    for (const auto& c : cases) {
        // The table and the trace are cleared each round so that rows and keys from the previous
        // case do not carry over.
        m_engine.table().clear();
        m_input.clear();
        rows({"A1||On|Symulacja klawiatury|[+31]|", c.stopRow, "A1||On|Symulacja klawiatury|[+33]|",
              "A1||On|Symulacja klawiatury|[+34]|"});
        m_engine.matchEvent("A1", "On", 0);
        // Stop-after-next lets the one following fitting row run (0x33) and ends before 0x34. The
        // immediate stop ends the walk right after its own row, leaving only 0x31.
        EXPECT_EQ(trace(), c.trace) << c.stopRow;
    }
    // As the last row, stop-after-next simply ends the walk.
    m_engine.table().clear();
    m_input.clear();
    rows({"A1||On|Użycie funkcji|Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu|"});
    m_engine.matchEvent("A1", "On", 0);
    EXPECT_EQ(trace(), "");
}

TEST_F(Matching, SwitchStateTextBeatsTheRowsOwnNameButNotALaterName) {
    // Row one sets switch C. Row two shows the switch state instead of its own name "Stan".
    rows({"A1||On|Zmiana przełącznika|C (Ustaw)|",
          "A1||On|Użycie funkcji|Pokazanie stanu przełączników|Stan"});
    // A reset switch with a reset name appears by that name, so A appears as "Dzień" while the set
    // switch C appears as "C".
    m_engine.config().switchNames[0].reset = u8("Dzień");
    m_engine.matchEvent("A1", "On", 0);
    EXPECT_EQ(m_osd.shown.back(), u8("Przełączniki [Dzień,C]"));
    // The table is not cleared, so the second event runs all three rows. The new last row's name
    // then replaces the state text.
    rows({"A1||On|Symulacja klawiatury||Później"});
    m_engine.matchEvent("A1", "On", 0);
    EXPECT_EQ(m_osd.shown.back(), u8("Później"));
}

TEST_F(Matching, OsdToggleAppliesFromTheNextEvent) {
    rows({"A1||On|Użycie funkcji|Przełączenie wyświetlania komunikatów (OSD)|"});
    m_engine.matchEvent("A1", "On", 0);
    // The toggle runs during this event, but the button name is still shown for it.
    EXPECT_EQ(m_osd.shown, std::vector<QString>{"On"});
    EXPECT_FALSE(m_engine.config().ShowOsd);
    m_engine.matchEvent("A1", "On", 0);
    // Only the following event sees ShowOsd off and shows nothing.
    EXPECT_EQ(m_osd.shown.size(), 1u);
}

TEST_F(Matching, KeyboardShortcutsAndSessionFunctions) {
    struct Case {
        const char* function;
        std::string trace;
        const char* call;
    } cases[] = {
        {"Przełączenie aplikacji na następną",
         "key down 0x12\nkey down 0x09\nkey up 0x09\nkey up 0x12\n", nullptr},
        {"Przełączenie aplikacji na poprzednią",
         "key down 0x12\nkey down 0x10\nkey down 0x09\nkey up 0x09\nkey up 0x10\nkey up 0x12\n",
         nullptr},
        {"Zamknięcie programu", "key down 0x12\nkey down 0x73\nkey up 0x73\nkey up 0x12\n",
         nullptr},
        {"Wylogowanie użytkownika", "", "session 0"},
        {"Ponowne uruchomienie systemu", "", "session 1"},
        {"Zamknięcie systemu", "", "session 2"},
        {"Zamkniecie systemu", "", nullptr}, // not one of the names
    };
    for (const auto& c : cases) {
        m_engine.table().clear();
        m_input.clear();
        m_calls.clear();
        // The row is built directly rather than through parseRow. Here the ID, switches, button
        // and name columns are used as literal texts.
        m_engine.table().append({{"A1", "", "On", u8("Użycie funkcji"), u8(c.function), ""}});
        m_engine.matchEvent("A1", "On", 0);
        EXPECT_EQ(trace(), c.trace) << c.function;
        // The misspelled name produces no trace and no call. Each named session function produces
        // exactly one call with its number.
        EXPECT_EQ(m_calls.size(), c.call ? 1u : 0u) << c.function;
        if (c.call && !m_calls.empty()) {
            EXPECT_EQ(m_calls[0], c.call);
        }
    }
}

TEST_F(Matching, LaunchSplitsFileAndParameters) {
    // Only the first " * " separates the file from its parameters. The later " * " stays inside
    // the parameters.
    rows({"A1||On|Uruchomienie aplikacji|/usr/bin/mpv * --fs \"a b.mkv\" * x|",
          "A1||On|Uruchomienie aplikacji|notes.txt|"});
    m_engine.matchEvent("A1", "On", 0);
    // A parameter without a separator launches with empty parameters.
    EXPECT_EQ(m_calls, (std::vector<QString>{"launch /usr/bin/mpv | --fs \"a b.mkv\" * x",
                                             "launch notes.txt | "}));
}

TEST_F(Matching, MouseCommandsReachTheBackEnd) {
    struct Case {
        const char* parameter;
        std::string trace;
    } cases[] = {
        {"Lewy przycisk myszy: kliknięcie (x2)",
         "button down left\nbutton up left\nbutton down left\nbutton up left\n"},
        {"Lewy przycisk myszy: naciśnięcie (x2)", "button down left\nbutton down left\n"},
        {"Pierwszy dodatkowy przycisk myszy: kliknięcie", "button down extra1\nbutton up extra1\n"},
        {"Drugi dodatkowy przycisk myszy: puszczenie", "button up extra2\n"},
        {"Rolka w dół: mało (x2)", "wheel -40\nwheel -40\n"},
        {"Rolka w górę: dużo", "wheel 120\n"},
        {"Ruch myszą: NE", "move 4 -4\n"},
        {"Ruch myszą: SW (x2)", "move -4 4\nmove -4 4\n"},
        {"Ruch mysza: N", ""},
    };
    for (const auto& c : cases) {
        m_input.clear();
        m_engine.table().clear();
        m_engine.table().append({{"A1", "", "On", u8("Symulacja myszy"), u8(c.parameter), ""}});
        m_engine.matchEvent("A1", "On", 0);
        EXPECT_EQ(trace(), c.trace) << c.parameter;
    }
}

TEST_F(Matching, ContinuousMovementAcceleratesAndStops) {
    auto& executor = m_engine.executor();
    auto run = [&](const char* parameter) {
        // Continuous movement is driven through the executor directly. It never asks to stop the
        // walk and never sets OSD text.
        const ActionOutcome outcome = executor.ExecuteAction(u8("Symulacja myszy"), u8(parameter));
        EXPECT_TRUE(outcome.proceed);
        EXPECT_FALSE(outcome.stopAfterNext);
        EXPECT_FALSE(outcome.osdText);
    };
    run("Ciągły ruch myszą: NE");
    run("Ciągły ruch myszą: W");
    // Traced from the results: NE contributes (1,-1) and W contributes (-1,0), so the step sums to
    // (0,-1).
    EXPECT_EQ(executor.ContinuousMove(), QPoint(0, -1));
    EXPECT_TRUE(executor.movementRunning());
    run("Ciągły ruch myszą: S");
    // Adding S, (0,1), brings the step back to (0,0), and the timer stops at once.
    EXPECT_EQ(executor.ContinuousMove(), QPoint(0, 0));
    EXPECT_FALSE(executor.movementRunning()) << "back to rest stops at once";
    run("Ciągły ruch myszą: zatrzymanie");
    EXPECT_FALSE(executor.movementRunning());
    run("Ciągły ruch myszą: E (x2)");
    // "(x2)" adds E twice, so the step is (2,0) and movement starts again.
    EXPECT_EQ(executor.ContinuousMove(), QPoint(2, 0));

    // The timer moves the pointer by the step on every tick, until stopped.
    ASSERT_TRUE(waitUntil([&] { return m_input.trace().size() >= 2; }));
    EXPECT_EQ(m_input.trace()[0], "move 2 0");
    run("Ciągły ruch myszą: zatrzymanie (x2)");
    EXPECT_FALSE(executor.movementRunning());
    const auto moves = m_input.trace().size();
    // One more pass of the event loop after stopping must add no moves, which shows the timer has
    // really stopped.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_input.trace().size(), moves);
}

TEST_F(Matching, UnknownKindsDoNothingAndContinue) {
    // Kind names are case-sensitive. The lower-case kind is skipped, and the walk still reaches
    // the second row.
    rows({"A1||On|symulacja klawiatury|[+41]|", "A1||On|Symulacja klawiatury|[+42]|"});
    m_engine.matchEvent("A1", "On", 0);
    EXPECT_EQ(trace(), "key down 0x42\n");
}

} // namespace
} // namespace telvorin
