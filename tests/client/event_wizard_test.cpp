/*
 * Drives the event wizard (TForm2) with keyboard and mouse events, and with protocol lines fed
 * straight into the client session. The Wizard fixture builds one wizard over an unconnected main
 * window and makes it the session's event capture, so RFC4 lines fill its device and button
 * fields. The Definition fixture connects to a LiveServer and opens the wizard through the main
 * window's first tool button. It then checks both the engine's new row and the default event file.
 * Pages are told apart by PageControl1's current widget: TabSheet1 for the button, TabSheet2 for
 * the action, and TabSheet8 last.
 */
#include "client/engine/server_connection.h"
#include "client/widgets/event_wizard.h"
#include "editors_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>

namespace telvorin {
namespace {

using velmar::KeyCaptureEdit;
using velmar::TForm2;

using test::click;
using test::control;
using test::waitUntil;
using test::whenShown;

// Action kinds in ComboBox1's order; the chosen one becomes the row's fourth text.
const QString kKeyboard = QString::fromUtf8("Symulacja klawiatury");
const QString kMouse = QString::fromUtf8("Symulacja myszy");
const QString kLaunch = QString::fromUtf8("Uruchomienie aplikacji");
const QString kFunction = QString::fromUtf8("Użycie funkcji");
const QString kSwitch = QString::fromUtf8("Zmiana przełącznika");

// Picks an entry of a drop-down list from the keyboard: first entry, then down.
void choose(QComboBox* combo, const QString& text) {
    // Moving by keys makes the combo emit the same signals a user's choice would, which
    // setCurrentIndex does not; Home first makes the number of Down presses equal to the target
    // index whatever was selected before.
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text;
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), text);
}

// Replaces what a field holds by typing.
void type(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    // Ctrl+A selects everything, so Delete empties the field before the new text goes in.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    test::typeText(field, text);
}

// The wizard as the main window holds it while it is open.
class Wizard : public test::EditorsFixture {
protected:
    void SetUp() override {
        // A free port means no server answers, so the window stays unconnected.
        writeSettings(test::freePort());
        create();
        m_wizard = std::make_unique<TForm2>(m_form.get());
        // With the wizard as capture, lines passed to dispatchLine fill the wizard rather than
        // running table rows.
        m_session.setEventCapture(m_wizard.get());
        m_wizard->show();
        // Clicks and key events are sent only once the window is mapped, so they reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wizard.get()));
    }
    void TearDown() override {
        // The capture is cleared before the wizard is destroyed, so the session never keeps a
        // pointer to a deleted wizard.
        m_session.setEventCapture(nullptr);
        m_wizard.reset();
    }

    // Feeds one protocol line to the session as if it had come from the server.
    void line(const char* text) { m_session.dispatchLine(QByteArray(text)); }
    template <typename Widget> Widget* get(const char* name) {
        return control<Widget>(m_wizard.get(), name);
    }
    QString page() { return get<QStackedWidget>("PageControl1")->currentWidget()->objectName(); }
    QPushButton* next() { return get<QPushButton>("Button1"); }
    QPushButton* back() { return get<QPushButton>("Button3"); }
    KeyCaptureEdit* keys() { return get<KeyCaptureEdit>("Edit3"); }

    std::unique_ptr<TForm2> m_wizard;
};

TEST_F(Wizard, StartsOnTheButtonPageWithItsInitialValues) {
    EXPECT_EQ(m_wizard->windowTitle(), " Telvorin");
    EXPECT_EQ(page(), "TabSheet1");
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_TRUE(next()->isDefault());
    EXPECT_FALSE(back()->isEnabled());
    EXPECT_EQ(next()->text(), "Dalej >");
    EXPECT_EQ(back()->text(), "< Wstecz");
    EXPECT_EQ(get<QPushButton>("Button2")->text(), "Anuluj");
    // 13 is the key that the first click on the special-key button releases, giving "[-0D]".
    EXPECT_EQ(m_wizard->LastSpecialKey(), 13);

    auto* kinds = get<QComboBox>("ComboBox1");
    QStringList texts;
    for (int i = 0; i < kinds->count(); ++i)
        texts << kinds->itemText(i);
    EXPECT_EQ(texts, (QStringList{kKeyboard, kMouse, kLaunch, kFunction, kSwitch}));
    EXPECT_EQ(kinds->currentText(), kKeyboard);
    EXPECT_EQ(get<QStackedWidget>("PageControl2")->currentWidget()->objectName(), "TabSheet3");
    EXPECT_EQ(get<QComboBox>("ComboBox4")->currentText(),
              QString::fromUtf8("Lewy przycisk myszy: kliknięcie"));
    // ComboBox4 holds all 36 mouse actions, with the first one chosen.
    EXPECT_EQ(get<QComboBox>("ComboBox4")->count(), 36);
    EXPECT_EQ(get<QComboBox>("ComboBox2")->currentText(), "Wszystkie");
    EXPECT_TRUE(get<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_EQ(get<QComboBox>("ComboBox3")->currentText(), QString::fromUtf8("Zamknięcie programu"));
    EXPECT_FALSE(get<QLineEdit>("Edit6")->isEnabled());
    EXPECT_FALSE(get<QCheckBox>("CheckBox18")->isChecked());
    // Nothing is recorded yet, so the keyboard parameter is empty.
    EXPECT_EQ(m_wizard->BuildParameter(), "");
}

TEST_F(Wizard, PagesMoveBackAndForthAndDalejNeedsDeviceAndButton) {
    // Tab-separated fields: after the RFC4 tag come the device and then the button; both must be
    // non-empty for Dalej to be enabled.
    line("RFC4:\tA1\tOn\t\t");
    EXPECT_EQ(get<QLineEdit>("Edit1")->text(), "A1");
    EXPECT_EQ(get<QLineEdit>("Edit2")->text(), "On");
    ASSERT_TRUE(next()->isEnabled());

    click(next());
    EXPECT_EQ(page(), "TabSheet2");
    EXPECT_TRUE(back()->isEnabled());
    EXPECT_FALSE(next()->isDefault()) << "Enter belongs to the key field here";
    EXPECT_TRUE(get<QComboBox>("ComboBox1")->hasFocus());

    line("RFC4:\tA2\t\t\t"); // a line without a button
    EXPECT_FALSE(next()->isEnabled());
    line("ERR5:\t\t\t\t");
    EXPECT_FALSE(next()->isEnabled()) << "error lines change nothing";
    line("RFC4:\tB3\tOff\t\t");
    EXPECT_TRUE(next()->isEnabled());

    click(next());
    EXPECT_EQ(page(), "TabSheet8");
    EXPECT_TRUE(next()->isDefault());
    // A PLC2 line carries a device but no button, and it too disables Dalej.
    line("PLC2:\tC4\t\t");
    EXPECT_FALSE(next()->isEnabled()) << "on the last page too";
    // A full line enables Dalej again and sets the fields that the first page is checked for at
    // the end.
    line("RFC4:\tB3\tOff\t\t");

    click(back());
    EXPECT_EQ(page(), "TabSheet2");
    EXPECT_FALSE(next()->isDefault());
    EXPECT_TRUE(back()->isEnabled());
    click(back());
    EXPECT_EQ(page(), "TabSheet1");
    EXPECT_FALSE(back()->isEnabled());
    EXPECT_TRUE(next()->isDefault());
    EXPECT_EQ(get<QLineEdit>("Edit1")->text(), "B3") << "pages keep what they hold";
}

TEST_F(Wizard, ClickingTheDeviceFieldPassesTheFocusOn) {
    m_wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_wizard.get()));
    // While Dalej is disabled, a click on the device field sends the focus to Anuluj; after a full
    // line, the button field sends it to Dalej.
    QTest::mouseClick(get<QLineEdit>("Edit1"), Qt::LeftButton);
    EXPECT_TRUE(get<QPushButton>("Button2")->hasFocus()) << "to Anuluj while Dalej is off";
    line("RFC4:\tA1\tOn\t\t");
    QTest::mouseClick(get<QLineEdit>("Edit2"), Qt::LeftButton);
    EXPECT_TRUE(next()->hasFocus());
}

TEST_F(Wizard, EachSwitchIsActiveInactiveOrFree) {
    struct Case {
        std::vector<const char*> clicks;
        const char* condition;
    };
    // CheckBox1..4 and 14..17 are "Aktywny" of A..H, CheckBox5..8 and 10..13 "Nieaktywny".
    const Case cases[] = {
        {{}, ""},
        {{"CheckBox1", "CheckBox6", "CheckBox14"}, "AbE"},
        {{"CheckBox1", "CheckBox5"}, "a"},
        {{"CheckBox13", "CheckBox17"}, "H"},
        {{"CheckBox4", "CheckBox4"}, ""},
        {{"CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8", "CheckBox10", "CheckBox11",
          "CheckBox12", "CheckBox13"},
         "abcdefgh"},
    };
    for (const Case& c : cases) {
        // Replacing m_wizard destroys the old wizard, so the capture is cleared first; these cases
        // need no events.
        m_session.setEventCapture(nullptr);
        m_wizard = std::make_unique<TForm2>(m_form.get());
        m_wizard->show();
        for (const char* name : c.clicks)
            click(get<QCheckBox>(name));
        EXPECT_EQ(m_wizard->SwitchCondition(), c.condition) << c.condition;
    }
    // Captions are read from the last case's wizard.
    EXPECT_EQ(get<QCheckBox>("CheckBox1")->text(), "A - Aktywny");
    EXPECT_EQ(get<QCheckBox>("CheckBox17")->text(), "H - Aktywny");
    EXPECT_EQ(get<QCheckBox>("CheckBox13")->text(), "Nieaktywny");
}

TEST_F(Wizard, KeysPressedInTheSequenceFieldAreRecorded) {
    line("RFC4:\tA1\tOn\t\t");
    click(next());
    keys()->setFocus();

    // Ctrl+C is recorded as the modifier's press, C's press and release, then the modifier's
    // release.
    QTest::keyClick(keys(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(keys()->text(), "[+11][+43][-43][-11]");

    click(get<QToolButton>("ToolButton1")); // "Usuń sekwencję"
    EXPECT_EQ(keys()->text(), "");
    EXPECT_TRUE(keys()->hasFocus());

    // A held key: the desktop repeats press and release; only the presses count.
    QTest::keyPress(keys(), Qt::Key_A);
    // These events are marked auto-repeated; repeated releases are dropped and repeated presses
    // kept, so one real press, two repeats and the final release give three [+41] and one [-41].
    for (int i = 0; i < 2; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
        QApplication::sendEvent(keys(), &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
        QApplication::sendEvent(keys(), &press);
    }
    QTest::keyRelease(keys(), Qt::Key_A);
    EXPECT_EQ(keys()->text(), "[+41][+41][+41][-41]");

    click(get<QToolButton>("ToolButton1"));
    // Return and Escape are recorded like any key rather than finishing or cancelling the wizard.
    QTest::keyClick(keys(), Qt::Key_Return);
    QTest::keyClick(keys(), Qt::Key_Escape);
    EXPECT_EQ(keys()->text(), "[+0D][-0D][+1B][-1B]");
    EXPECT_EQ(page(), "TabSheet2") << "Enter stays on the page";
    EXPECT_TRUE(m_wizard->isVisible()) << "Escape does not cancel";

    // Tab moves the focus on instead of being recorded.
    QTest::keyClick(keys(), Qt::Key_Tab);
    EXPECT_EQ(keys()->text(), "[+0D][-0D][+1B][-1B]") << "Tab is never recorded";
    EXPECT_FALSE(keys()->hasFocus());
}

TEST_F(Wizard, TheSpecialKeyButtonAlternatesReleaseAndPressOfTheLastKey) {
    auto* special = get<QToolButton>("ToolButton2");
    EXPECT_EQ(special->text(), "Wstaw klawisz specjalny");
    // The button appends the opposite of the last special key. With 13 as the start, the first
    // click gives a release, and the next gives a press of the same key.
    click(special);
    EXPECT_EQ(keys()->text(), "[-0D]");
    click(special);
    EXPECT_EQ(keys()->text(), "[-0D][+0D]");
    EXPECT_EQ(m_wizard->LastSpecialKey(), 13);
}

// The menu as the user opens it, by the button's arrow.
class SpecialKeyMenu : public Wizard {
protected:
    // The zero timer fires inside the menu's own event loop, opened by the click below. It closes
    // any popup still open, so mouseClick returns. An ASSERT in it ends only the lambda, which is
    // why opened is checked afterwards.
    void openMenu(std::function<void(QMenu&)> use) {
        auto* special = get<QToolButton>("ToolButton2");
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            opened = true;
            use(*menu);
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
        // Four pixels from the right edge lands on the button's arrow, which opens the menu rather
        // than triggering the button.
        QTest::mouseClick(special, Qt::LeftButton, {},
                          QPoint(special->width() - 4, special->height() / 2));
        EXPECT_TRUE(opened);
    }
};

TEST_F(SpecialKeyMenu, ListsTheGroupsAboveTheKeysInTheirOrder) {
    QStringList top;
    openMenu([&](QMenu& menu) {
        // Groups come first, then a separator shown as "-", then the single keys.
        EXPECT_EQ(menu.objectName(), "PopupMenu1");
        for (QAction* action : menu.actions())
            top << (action->isSeparator() ? QString("-") : action->text());
    });
    const QStringList expected = {"A - Z",
                                  "0 - 9",
                                  QString::fromUtf8("Strzałki"),
                                  "Klawisze funkcyjne",
                                  "Klawisze numeryczne",
                                  QString::fromUtf8("Klawisze przełączające"),
                                  "Klawisze systemowe",
                                  "Klawisze nawigacyjne",
                                  "Klawisze specjalne",
                                  "Klawisze myszy",
                                  "Klawisze dodatkowe",
                                  "Klawisze aplikacji",
                                  "IME",
                                  "OEM",
                                  "Odtwarzacz multimedialny",
                                  QString::fromUtf8("Przeglądarka internetowa"),
                                  "-",
                                  "Enter",
                                  "Escape",
                                  "Tab",
                                  "Backspace",
                                  "Space",
                                  "Print",
                                  "Pause",
                                  "Select",
                                  "Clear",
                                  "Execute",
                                  "Cancel",
                                  "Snapshot",
                                  "Help"};
    EXPECT_EQ(top, expected);

    // Opening it again builds the same menu, not a second copy.
    openMenu([&](QMenu& menu) { EXPECT_EQ(menu.actions().size(), expected.size()); });
}

TEST_F(SpecialKeyMenu, ChoosingPressOrReleaseAppendsThatKeyAndTheButtonFollowsIt) {
    // Down to "A - Z", into it ("A"), into that ("Naciśnięcie"), Enter.
    openMenu([](QMenu&) {
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return})
            QTest::keyClick(QApplication::activePopupWidget(), key);
    });
    // A press is kept as a positive key, 0x41 for "A"; the button then appends its release.
    EXPECT_EQ(keys()->text(), "[+41]");
    EXPECT_EQ(m_wizard->LastSpecialKey(), 0x41);
    click(get<QToolButton>("ToolButton2"));
    EXPECT_EQ(keys()->text(), "[+41][-41]");

    // "Puszczenie" of the same key.
    openMenu([](QMenu&) {
        for (Qt::Key key :
             {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
            QTest::keyClick(QApplication::activePopupWidget(), key);
    });
    EXPECT_EQ(keys()->text(), "[+41][-41][-41]");
    // A release is kept as the negated key, so the next button click appends the press.
    EXPECT_EQ(m_wizard->LastSpecialKey(), -0x41);
    click(get<QToolButton>("ToolButton2"));
    EXPECT_EQ(keys()->text(), "[+41][-41][-41][+41]");
}

TEST_F(Wizard, TheNameFieldFollowsItsBox) {
    auto* named = get<QCheckBox>("CheckBox18");
    auto* name = get<QLineEdit>("Edit6");
    click(named);
    EXPECT_TRUE(name->isEnabled());
    test::typeText(name, QString::fromUtf8("Głośniej"));
    // The name is read through Row() while its box is checked; unchecking drops it.
    EXPECT_EQ(m_wizard->Row().name(), QString::fromUtf8("Głośniej"));
    click(named);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(m_wizard->Row().name(), "") << "a name is dropped with its box";
}

TEST_F(Wizard, TheBrowseButtonPutsTheChosenFileIntoThePath) {
    line("RFC4:\tA1\tOn\t\t");
    click(next());
    choose(get<QComboBox>("ComboBox1"), kLaunch);
    // The file dialog answers the next request with this path rather than asking the user.
    TFileDialog::setNextAnswer("/usr/bin/vlc");
    click(get<QToolButton>("SpeedButton1"));
    EXPECT_EQ(get<QLineEdit>("Edit4")->text(), "/usr/bin/vlc");
    ASSERT_NE(TFileDialog::lastRequest(), nullptr);
    EXPECT_EQ(TFileDialog::lastRequest()->Title,
              QString::fromUtf8("Wybierz aplikację do uruchomienia"));
    EXPECT_EQ(TFileDialog::lastRequest()->Filter,
              "Aplikacje (*.exe)|*.exe|Wszystkie pliki (*.*)|*.*");

    // An empty answer leaves the path field as it was.
    TFileDialog::setNextAnswer(""); // cancelled
    click(get<QToolButton>("SpeedButton1"));
    EXPECT_EQ(get<QLineEdit>("Edit4")->text(), "/usr/bin/vlc");
}

// A whole definition through "Dodaj zdarzenie", ending in the row it adds.
class Definition : public test::EditorsFixture {
protected:
    void SetUp() override {
        writeSettings(m_server.port());
        create();
        // Connecting first matters, since an unconnected window refuses to open the wizard, as
        // NotConnected shows.
        connectNow();
    }

    // Opens the wizard, learns A1 On, runs `page2` on the action page, finishes.
    void define(std::function<void(TForm2&)> page2, std::function<void(TForm2&)> page3 = {}) {
        // The handler is registered before the click that opens the wizard; the table is checked
        // only after click() returns.
        whenShown<TForm2>([&](TForm2& wizard) {
            m_session.dispatchLine("RFC4:\tA1\tOn\t\t");
            // Dalej leaves the button page; after page2, Dalej leaves the action page, and the
            // third click finishes on the last page.
            click(control<QPushButton>(&wizard, "Button1"));
            page2(wizard);
            click(control<QPushButton>(&wizard, "Button1"));
            if (page3)
                page3(wizard);
            click(control<QPushButton>(&wizard, "Button1"));
        });
        click(toolButton(1));
    }

    test::LiveServer m_server;
};

TEST_F(Definition, EachActionKindGivesItsRow) {
    struct Case {
        const char* name;
        std::function<void(TForm2&)> page2;
        EventRow expected;
    };
    const Case cases[] = {
        {"keys",
         [](TForm2& w) {
             auto* keys = control<KeyCaptureEdit>(&w, "Edit3");
             keys->setFocus();
             QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
         },
         {{"A1", "", "On", kKeyboard, "[+11][+43][-43][-11]", ""}}},
        {"first special key",
         [](TForm2& w) { click(control<QToolButton>(&w, "ToolButton2")); },
         {{"A1", "", "On", kKeyboard, "[-0D]", ""}}},
        {"mouse twice",
         [](TForm2& w) {
             choose(control<QComboBox>(&w, "ComboBox1"), kMouse);
             choose(control<QComboBox>(&w, "ComboBox4"),
                    QString::fromUtf8("Lewy przycisk myszy: naciśnięcie"));
             // CheckBox9 adds " (x2)" to the mouse action's text.
             click(control<QCheckBox>(&w, "CheckBox9"));
         },
         {{"A1", "", "On", kMouse, QString::fromUtf8("Lewy przycisk myszy: naciśnięcie (x2)"),
           ""}}},
        {"mouse default",
         [](TForm2& w) { choose(control<QComboBox>(&w, "ComboBox1"), kMouse); },
         {{"A1", "", "On", kMouse, QString::fromUtf8("Lewy przycisk myszy: kliknięcie"), ""}}},
        {"launch with parameters",
         [](TForm2& w) {
             choose(control<QComboBox>(&w, "ComboBox1"), kLaunch);
             type(control<QLineEdit>(&w, "Edit4"), "c:\\app.exe");
             // Path and parameters are joined by " * "; with no parameters the path stands alone.
             type(control<QLineEdit>(&w, "Edit5"), "-x");
         },
         {{"A1", "", "On", kLaunch, "c:\\app.exe * -x", ""}}},
        {"launch alone",
         [](TForm2& w) {
             choose(control<QComboBox>(&w, "ComboBox1"), kLaunch);
             type(control<QLineEdit>(&w, "Edit4"), "/usr/bin/vlc");
         },
         {{"A1", "", "On", kLaunch, "/usr/bin/vlc", ""}}},
        {"switch set",
         [](TForm2& w) {
             choose(control<QComboBox>(&w, "ComboBox1"), kSwitch);
             choose(control<QComboBox>(&w, "ComboBox2"), "C");
             click(control<QRadioButton>(&w, "RadioButton1"));
         },
         {{"A1", "", "On", kSwitch, "C (Ustaw)", ""}}},
        {"switch reset",
         [](TForm2& w) {
             choose(control<QComboBox>(&w, "ComboBox1"), kSwitch);
             click(control<QRadioButton>(&w, "RadioButton2"));
         },
         {{"A1", "", "On", kSwitch, "Wszystkie (Skasuj)", ""}}},
        {"switch toggle",
         [](TForm2& w) { choose(control<QComboBox>(&w, "ComboBox1"), kSwitch); },
         {{"A1", "", "On", kSwitch, QString::fromUtf8("Wszystkie (Zamień)"), ""}}},
        {"function",
         [](TForm2& w) {
             choose(control<QComboBox>(&w, "ComboBox1"), kFunction);
             choose(control<QComboBox>(&w, "ComboBox3"),
                    QString::fromUtf8("Wylogowanie użytkownika"));
         },
         {{"A1", "", "On", kFunction, QString::fromUtf8("Wylogowanie użytkownika"), ""}}},
        {"only the chosen kind's page counts",
         [](TForm2& w) {
             auto* keys = control<KeyCaptureEdit>(&w, "Edit3");
             QTest::keyClick(keys, Qt::Key_F5);
             // F5 is recorded on the keyboard page, but only the chosen kind's page builds the
             // parameter, so the function's default is stored.
             choose(control<QComboBox>(&w, "ComboBox1"), kFunction);
         },
         {{"A1", "", "On", kFunction, QString::fromUtf8("Zamknięcie programu"), ""}}},
    };
    // Each definition appends to the default file, so after every case the file must hold all rows
    // so far.
    std::vector<EventRow> expected;
    for (const Case& c : cases) {
        define(c.page2);
        expected.push_back(c.expected);
        EXPECT_EQ(m_engine.table().rows().back(), c.expected) << c.name;
        EXPECT_EQ(rowsOf(defaultFile()), expected) << "saved at once: " << c.name;
    }
}

TEST_F(Definition, TheRowTakesConditionNameAndTheLastButtonPressed) {
    define(
        [](TForm2& w) {
            // Going back, setting switches and moving on again shows that the first page's state
            // reaches the row.
            click(control<QPushButton>(&w, "Button3")); // back to the first page
            for (const char* box : {"CheckBox1", "CheckBox6", "CheckBox14"})
                click(control<QCheckBox>(&w, box));
            click(control<QPushButton>(&w, "Button1"));
        },
        [this](TForm2& w) {
            // A line arriving on the last page replaces device and button, so B7 Off is stored; no
            // keys were recorded, so the parameter is empty.
            m_session.dispatchLine("RFC4:\tB7\tOff\t\t");
            click(control<QCheckBox>(&w, "CheckBox18"));
            test::typeText(control<QLineEdit>(&w, "Edit6"), QString::fromUtf8("Wyłącz"));
        });
    // The condition "AbE" comes from CheckBox1, CheckBox6 and CheckBox14, as in the switch cases
    // above.
    const EventRow expected{{"B7", "AbE", "Off", kKeyboard, "", QString::fromUtf8("Wyłącz")}};
    EXPECT_EQ(m_engine.table().rows(), std::vector<EventRow>{expected});
}

TEST_F(Definition, AddingToAShownSetWritesTheDefaultFileOnly) {
    const QString set = data() + "Kino.ini";
    writeRows(set, {row("K1"), row("K2")});
    m_form->FillConfigSetList(QString());
    // Index 0 is the default placeholder, so Kino.ini is 1; choosing it loads its two rows.
    setList()->setCurrentIndex(1); // the user picks the set
    ASSERT_EQ(setList()->currentText(), "Kino.ini");
    ASSERT_EQ(m_engine.table().size(), 2);

    define([](TForm2&) {});
    EXPECT_EQ(setList()->currentText(), QString::fromUtf8("(konfiguracja domyślna)"));
    // The new row joins the two shown rows in the default file, which makes three, and the list
    // goes back to the default set.
    EXPECT_EQ(rowsOf(defaultFile()).size(), 3u);
    EXPECT_EQ(rowsOf(set), (std::vector<EventRow>{row("K1"), row("K2")}));
}

TEST_F(Definition, CancelLeavesTheTableAndFilesAlone) {
    whenShown<TForm2>([&](TForm2& wizard) {
        m_session.dispatchLine("RFC4:\tA1\tOn\t\t");
        click(control<QPushButton>(&wizard, "Button1"));
        // Button2 is Anuluj.
        click(control<QPushButton>(&wizard, "Button2"));
    });
    click(toolButton(1));
    EXPECT_EQ(m_engine.table().size(), 0);
    EXPECT_FALSE(QFile::exists(defaultFile()));
    EXPECT_FALSE(m_session.capturing());
}

TEST_F(Definition, EventsReachTheWizardInsteadOfTheTable) {
    m_engine.table().append({{"A1", "", "On", kKeyboard, "[+0D][-0D]", ""}});
    m_session.dispatchLine("RFC4:\tA1\tOn\t0\t");
    // With no wizard open, the matching row runs and its two recorded keys reach the input.
    ASSERT_EQ(m_input.trace().size(), 2u) << "the row runs while no wizard is open";
    m_input.clear();
    whenShown<TForm2>([&](TForm2& wizard) {
        EXPECT_TRUE(m_session.capturing());
        // While the wizard captures, the same line only fills its fields and runs nothing.
        m_session.dispatchLine("RFC4:\tA1\tOn\t0\t");
        EXPECT_EQ(control<QLineEdit>(&wizard, "Edit1")->text(), "A1");
        EXPECT_TRUE(m_input.trace().empty());
        wizard.reject();
    });
    click(toolButton(1));
    EXPECT_FALSE(m_session.capturing());
}

using NotConnected = test::EditorsFixture;

TEST_F(NotConnected, AddingWarnsAndOpensNoWizard) {
    writeSettings(test::freePort());
    create();
    const int shown = MessageBox::shown();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    bool opened = false;
    // If a modal wizard opened, this timer would find it, note it and close it.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    click(toolButton(1));
    // Lets the zero timer run in case the click returned without a modal loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(m_session.capturing());
    // Exactly one warning is shown, with no wizard and no row.
    EXPECT_EQ(MessageBox::shown(), shown + 1);
    EXPECT_EQ(MessageBox::lastText(),
              QString::fromUtf8("Aby zdefiniować nowe zdarzenie, musisz być połączony z serwerem "
                                "zdalnego sterowania"));
    EXPECT_EQ(m_engine.table().size(), 0);
}

} // namespace
} // namespace telvorin
