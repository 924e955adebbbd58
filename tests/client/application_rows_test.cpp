// Rows limited to the applications that have the focus: the rule, its place in the walk,
// and the key that keeps it in the event file.
#include "client/engine/application_list.h"
#include "client/engine/client_engine.h"
#include "client/engine/osd_display.h"
#include "platform/recording_input.h"
#include "support/file_bytes.h"
#include "support/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::readBytes;
using test::writeBytes;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The listed ids stand for the focused window's identifiers, and the title is fixed because
// fitting looks only at the ids.
FocusedApplication windowOf(std::initializer_list<const char*> ids) {
    QStringList list;
    for (const char* id : ids)
        list << u8(id);
    return FocusedApplication::window(list, u8("tytuł"));
}

// Blank lists fit anything, even an unknown focus. Names match whole ids without regard to letter
// case, "!" excludes a name, and an exclusion beats an included name. With nothing focused, or
// with an empty id, only lists made of exclusions fit. With an unknown focus, only a list that
// names nothing fits.
TEST(ApplicationList, FitsTheFocusedApplication) {
    const FocusedApplication unknown = FocusedApplication::unknown();
    const FocusedApplication nothing = FocusedApplication::nothing();
    const FocusedApplication mpv = windowOf({"mpv", "mpv"});
    const FocusedApplication firefox = windowOf({"Navigator", "firefox-esr"});
    const FocusedApplication polish = windowOf({"Żółw"});
    const FocusedApplication noId = windowOf({""});
    struct Case {
        const char* list;
        const FocusedApplication& focus;
        bool fits;
    } cases[] = {
        {"", unknown, true},
        {" , ,", nothing, true},
        {"mpv", mpv, true},
        {"MPV", mpv, true},
        {"mp", mpv, false}, // whole names only
        {"mpv", firefox, false},
        {" kodi ,  mpv ", mpv, true},
        {"navigator", firefox, true}, // either part of WM_CLASS
        {"FIREFOX-ESR", firefox, true},
        {"żÓŁW", polish, true},
        {"zolw", polish, false},
        {"!mpv", mpv, false},
        {"!mpv", firefox, true},
        {"! mpv", mpv, false},
        {"!mpv,!firefox-esr", firefox, false},
        {"!mpv,!kodi", firefox, true},
        {"firefox-esr,!navigator", firefox, false}, // an exclusion beats a name
        {"mpv", nothing, false},
        {"!mpv", nothing, true},
        {"mpv,!kodi", nothing, false},
        {"mpv", noId, false},
        {"!mpv", noId, true},
        {"mpv", unknown, false},
        {"!mpv", unknown, false},
        {"!", unknown, true}, // names nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplicationList(u8(c.list)).fits(FocusKey(c.focus)), c.fits)
            << c.list << " in " << c.focus.ids.join(u',').toStdString() << " state "
            << static_cast<int>(c.focus.state);
    }
}

// Records each text the engine shows, so the test can check which row's name ends up displayed.
class RecordingOsd : public OsdDisplay {
public:
    void ShowText(const QString& text) override { shown.push_back(text); }
    std::vector<QString> shown;
};

// Which rows run, for each focused application and switch state.
TEST(ApplicationRows, PassedOverLikeARowWhoseSwitchesDoNotHold) {
    RecordingInput input;
    RecordingOsd osd;
    ClientEngine engine(
        input, [](const QString&, const QString&) {}, [](SessionAction) {});
    engine.setOsd(&osd);
    engine.config().ShowOsd = false;
    // Each row reacts to event A1 with key Play and presses the given key. For a function row the
    // parameter is the function's name instead of a key token.
    const auto add = [&](const char* key, const char* switches, const char* applications,
                         const char* name, const char* action = "Symulacja klawiatury") {
        EventRow row{
            {"A1", switches, "Play", u8(action), QStringLiteral("[+%1]").arg(key), u8(name)}};
        if (u8(action) == u8("Użycie funkcji"))
            row.texts[EventRow::Parameter] = u8(key);
        row.applications = ApplicationList(u8(applications));
        engine.table().append(row);
    };
    add("20", "", "mpv", "mpv");
    add("4B", "", "firefox-esr, chromium", "przeglądarka");
    add("50", "A", "kodi", "kodi A");
    add("51", "a", "kodi", "kodi a");
    add("4E", "", "!mpv,!firefox-esr,!chromium,!kodi", "inne");
    // The stop function in the kodi row ends the walk, which is why the catch-all row never runs
    // with kodi focused.
    add("Zatrzymanie sprawdzenia zdarzeń", "", "kodi", "", "Użycie funkcji");
    add("99", "", "", "wszędzie");

    struct Case {
        FocusedApplication focus;
        bool switchA;
        std::string keys;
        const char* osd;
    } cases[] = {
        {windowOf({"mpv", "mpv"}), false, "key down 0x20\nkey down 0x99\n", "wszędzie"},
        {windowOf({"Navigator", "firefox-esr"}), false, "key down 0x4B\nkey down 0x99\n",
         "wszędzie"},
        {windowOf({"Kodi", "Kodi"}), true, "key down 0x50\n", "kodi A"},
        {windowOf({"Kodi", "Kodi"}), false, "key down 0x51\n", "kodi a"},
        {windowOf({"xterm", "XTerm"}), false, "key down 0x4E\nkey down 0x99\n", "wszędzie"},
        {FocusedApplication::nothing(), false, "key down 0x4E\nkey down 0x99\n", "wszędzie"},
        {FocusedApplication::unknown(), true, "key down 0x99\n", "wszędzie"},
    };
    for (const Case& c : cases) {
        input.clear();
        osd.shown.clear();
        // Switches are cleared for each case, and mask 1 sets switch A only when the case asks for
        // it.
        engine.switches() = {};
        if (c.switchA)
            engine.switches().apply({1, SwitchMode::Set});
        engine.setFocusedApplication(c.focus);
        engine.matchEvent("A1", "Play", 0);
        const std::string label = c.focus.ids.join(u',').toStdString() + (c.switchA ? " A" : " a");
        EXPECT_EQ(input.text(), c.keys) << label;
        EXPECT_EQ(osd.shown, std::vector<QString>{u8(c.osd)}) << label;
    }
}

// A row that does not fit is no stop either: stop-after-next counts it as the one more row.
TEST(ApplicationRows, StopAfterNextExaminesOnePassedOverRow) {
    RecordingInput input;
    ClientEngine engine(
        input, [](const QString&, const QString&) {}, [](SessionAction) {});
    // The stop-after-next row comes first, then a row for kodi only while mpv has the focus, then
    // a row that fits anywhere. The passed-over row counts as the next one, so the walk stops
    // before the third row and no key goes out.
    engine.table().append({{"A1", "", "Play", u8("Użycie funkcji"),
                            u8("Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu"), ""}});
    EventRow elsewhere{{"A1", "", "Play", u8("Symulacja klawiatury"), "[+31]", ""}};
    elsewhere.applications = ApplicationList("kodi");
    engine.table().append(elsewhere);
    engine.table().append({{"A1", "", "Play", u8("Symulacja klawiatury"), "[+32]", ""}});
    engine.setFocusedApplication(windowOf({"mpv"}));
    engine.matchEvent("A1", "Play", 0);
    EXPECT_EQ(input.text(), "");
}

// The two sections are in the stored file's form, with CRLF line ends and key names in
// Windows-1250 bytes. Section 1 carries no applications key and so is unrestricted.
const QByteArray kSection0 = "[Zdarzenie 0]\r\nID=A1\r\nPrze\xB3\xB9"
                             "czniki=\r\nKlawisz=Play\r\nAkcja=Symulacja klawiatury\r\n"
                             "Parametr=[+20][-20]\r\nNazwa=Pauza\r\n";
const QByteArray kSection1 = "[Zdarzenie 1]\r\nID=A1\r\nPrze\xB3\xB9"
                             "czniki=b\r\nKlawisz=Play\r\nAkcja=Symulacja klawiatury\r\n"
                             "Parametr=[+4B][-4B]\r\nNazwa=\r\n";

TEST(ApplicationRowsFile, TheKeyComesLastAndRoundTripsByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u8("zestaw ł.ini"));
    // Blanks and letter case as written, in Windows-1250.
    const QByteArray bytes = kSection0 + "Aplikacja= mpv , !\xAF\xF3\xB3w\r\n" + kSection1;
    writeBytes(path, bytes);
    EventTable table;
    // The test expects false from LoadEventFile for these well-formed files.
    ASSERT_FALSE(table.LoadEventFile(path, true));
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table.row(0).applications.text(), u8(" mpv , !Żółw"));
    EXPECT_TRUE(table.row(1).applications.unrestricted());
    ASSERT_TRUE(table.SaveEventFile(path));
    // Saving what was loaded writes the very same bytes, blanks and letter case included.
    EXPECT_EQ(readBytes(path), bytes);

    // Written by the client, read back the same.
    EventRow row = table.row(1);
    row.applications = ApplicationList(u8("kodi"));
    table.append(row);
    ASSERT_TRUE(table.SaveEventFile(path));
    EventTable back;
    ASSERT_FALSE(back.LoadEventFile(path, true));
    EXPECT_EQ(back.rows(), table.rows());
    EXPECT_TRUE(readBytes(path).endsWith("Nazwa=\r\nAplikacja=kodi\r\n"));
}

TEST(ApplicationRowsFile, AFileWithoutTheKeyStaysByteIdentical) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zestaw.ini");
    // An empty value is as good as none, and is not written back.
    writeBytes(path, kSection0 + kSection1 + "Aplikacja=\r\n");
    EventTable table;
    ASSERT_FALSE(table.LoadEventFile(path, true));
    ASSERT_TRUE(table.SaveEventFile(path));
    // Saving drops the empty applications line, leaving the two sections exactly as they were.
    EXPECT_EQ(readBytes(path), kSection0 + kSection1);
}

} // namespace
} // namespace telvorin
