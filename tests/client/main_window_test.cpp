/*
 * Tests the main window TForm1 as a whole. Each test writes settings into a home folder of its own
 * and builds the window over a ClientSession with recording input and a TTrayIcon whose
 * RecordingTrayShell logs every call. The tests drive it through button clicks, tray signals and a
 * LiveServer. The checks read controls by object name, balloons from the shell's call log, the
 * session's state, and the files left after m_form.reset(), which runs the window's shutdown.
 * Connection tests wait with waitUntil, since connecting is reported through the event loop.
 */
#include "client/trayicon/recording_tray_shell.h"
#include "client/trayicon/tray_icon.h"
#include "client/widgets/main_window.h"
#include "client/widgets/message_box.h"
#include "platform/input_factory.h"
#include "platform/recording_input.h"
#include "support/live_server.h"
#include "support/qt_print.h"
#include "support/qt_wait.h"
#include "velmar_home.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::LiveServer;
using test::waitUntil;
using velmar::TForm1;

// Tray texts for the connected and not connected states; the same texts come as the balloon for
// each change.
const QString kConnectedText = QString::fromUtf8("Kliknij, aby skonfigurować zdarzenia..");
const QString kDisconnectedText = QString::fromUtf8("Kliknij, aby dostosować ustawienia..");

// The main window over a recording notification area, in a data folder of its own.
class MainWindow : public testing::Test {
protected:
    QString data() const { return m_home.data(); }

    void writeSettings(std::uint16_t port, bool autoConnect = true, bool balloons = true) {
        // The settings point the client at the loopback address on the given port; autoConnect
        // decides whether it connects as the window starts.
        TConfig config = test::VelmarHome::serverAt("127.0.0.1", port);
        config.AutoConnect = autoConnect;
        config.BalloonHints = balloons;
        ASSERT_TRUE(m_home.writeSettings(config));
    }

    void create(QStringList arguments = {"velmar"}) {
        auto shell = std::make_unique<RecordingTrayShell>();
        // The shell is owned by the TTrayIcon inside the form, so m_shell is valid only while
        // m_form lives. The call list is held through its own shared pointer so it can still be
        // read after the form is gone.
        m_shell = shell.get();
        m_calls = shell->calls();
        m_form = std::make_unique<TForm1>(m_session, std::make_unique<TTrayIcon>(std::move(shell)),
                                          arguments);
    }

    // Balloons shown so far, by their text.
    QStringList balloons() const {
        QStringList shown;
        for (const QString& call : *m_calls) {
            // Balloon calls carry " | "-separated fields after the "balloon " prefix, and the
            // second field is the text: "balloon A | B | Warning | 10000" yields "B".
            if (call.startsWith("balloon "))
                shown << call.section(" | ", 1, 1);
        }
        return shown;
    }
    // Controls by their names.
    QToolButton* toolButton(int number) const {
        // Buttons are looked up by the object names "ToolButton" plus a number.
        return m_form->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(number));
    }
    QComboBox* setList() const { return m_form->findChild<QComboBox*>("ComboBox1"); }
    QPushButton* connectButton() const { return m_form->findChild<QPushButton*>("Button4"); }
    // The connect button's label changes while connected, so its text stands for the state the
    // window shows.
    bool connectedShown() const { return connectButton()->text() == QString::fromUtf8("Wyłącz"); }

    test::VelmarHome m_home;
    RecordingInput m_input;
    // The two callbacks given to the session do nothing.
    ClientSession m_session{m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
                            SessionPolicy::window()};
    // Members are built in this order and destroyed in reverse, so m_form goes before the session,
    // engine and input it was built on.
    ClientEngine& m_engine = m_session.engine();
    RecordingTrayShell* m_shell = nullptr;
    std::shared_ptr<const QStringList> m_calls;
    std::unique_ptr<TForm1> m_form;
};

TEST_F(MainWindow, StartsHiddenNotConnectedWithoutABalloonAndWithTheDefaults) {
    writeSettings(test::freePort(), false);
    create();
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->windowTitle(), " Telvorin");
    EXPECT_EQ(connectButton()->text(), QString::fromUtf8("Włącz"));
    EXPECT_EQ(m_form->trayIcon().Tip(), "Telvorin (wyłączone)");
    EXPECT_EQ(m_form->trayIcon().Text(), kDisconnectedText);
    EXPECT_TRUE(balloons().isEmpty());
    EXPECT_TRUE(m_form->trayIcon().Visible());
    EXPECT_EQ(setList()->currentText(), QString::fromUtf8("(konfiguracja domyślna)"));
    EXPECT_EQ(m_form->PanelColour(), QColor(0xF3, 0xC5, 0x6D));
    EXPECT_EQ(m_session.connectionThread(), nullptr);
    // With an empty table and no selection, buttons 2, 4 and 5, which act on a selected row, are
    // off, while 1, 6, 7 and 9 are on.
    for (int number : {2, 4, 5})
        EXPECT_FALSE(toolButton(number)->isEnabled()) << number;
    for (int number : {1, 6, 7, 9})
        EXPECT_TRUE(toolButton(number)->isEnabled()) << number;
}

TEST_F(MainWindow, ConnectsAtStartAndShowsABalloonOnARealChangeOnly) {
    LiveServer server;
    writeSettings(server.port());
    create();
    ASSERT_TRUE(waitUntil([&] { return connectedShown(); }));
    EXPECT_EQ(balloons(), QStringList{kConnectedText});
    // Reporting the state already shown adds no balloon; turning off with Button4Click adds the
    // not-connected one.
    m_form->ShowConnectionState(true); // the same state again
    EXPECT_EQ(balloons(), QStringList{kConnectedText});
    m_form->Button4Click(); // off
    EXPECT_FALSE(connectedShown());
    EXPECT_EQ(balloons(), (QStringList{kConnectedText, kDisconnectedText}));
}

TEST_F(MainWindow, InputThatMissesProgramsIsToldAboveTheListAndOnceInABalloon) {
    struct Case {
        InputOutcome outcome;
        const char* start; // of the notice and the balloon; null: nothing is told
    };
    // Each outcome is a backend kind with two flags; the first two cases must produce a notice and
    // the last none.
    InputOutcome xtestOnWayland{InputBackendKind::XTest, true, false};
    InputOutcome nothing{InputBackendKind::Recording, true, true};
    InputOutcome everywhere{InputBackendKind::Uinput, false, false};
    for (const Case& c : {Case{xtestOnWayland, "Klawisze i mysz docierają tylko do programów X11"},
                          Case{nothing, "Klawisze i mysz nie docierają do żadnego programu."},
                          Case{everywhere, nullptr}}) {
        SCOPED_TRACE(c.start ? c.start : "input everywhere");
        // The previous case's form is destroyed first, so each case gets a fresh window, server
        // and call log.
        m_form.reset();
        LiveServer server;
        writeSettings(server.port());
        create();
        // The problem is reported before the connection comes up, so the connection's balloon must
        // not replace the notice.
        m_form->ShowInputProblem(c.outcome);
        ASSERT_TRUE(waitUntil([&] { return connectedShown(); }));
        if (!c.start) {
            EXPECT_TRUE(m_form->InputProblem().isEmpty());
            EXPECT_EQ(balloons(), QStringList{kConnectedText});
            continue;
        }
        const QString notice = m_form->InputProblem();
        EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.start))) << qPrintable(notice);
        EXPECT_TRUE(notice.contains("/usr/share/doc/telvorin/60-telvorin-uinput.rules"));
        // The connection coming up while it is shown does not take its place.
        EXPECT_EQ(balloons(), QStringList{notice});
        // The first balloon call ends with the warning icon and a 10000 ms time.
        EXPECT_TRUE(m_calls->filter("balloon ").first().endsWith(" | Warning | 10000"))
            << "a warning";
        EXPECT_EQ(m_form->trayIcon().Text(), kConnectedText);
        // Once it is gone, the connection's balloons come as before.
        emit m_shell->messageClicked();
        m_form->Button4Click();
        EXPECT_EQ(balloons(), (QStringList{notice, kDisconnectedText}));
        EXPECT_EQ(m_form->InputProblem(), notice) << "stays above the list";
    }
}

TEST_F(MainWindow, AutorunRetriesQuietlyUntilTheServerComesUp) {
    const auto port = test::freePort();
    writeSettings(port);
    // The port is free and nothing listens on it yet, so the unattended start keeps retrying until
    // the server below opens that port.
    create({"velmar", "-autorun"});
    EXPECT_TRUE(m_session.unattended());
    LiveServer server("", port);
    ASSERT_TRUE(waitUntil([&] { return connectedShown(); }));
    EXPECT_TRUE(balloons().isEmpty()) << "no balloon for the connection made unattended";
    // Unattended mode ends once the connection is made; from then on, changes show balloons.
    EXPECT_TRUE(waitUntil([&] { return !m_session.unattended(); }));
    m_form->Button4Click();
    EXPECT_EQ(balloons(), QStringList{kDisconnectedText}) << "later changes show balloons";
}

TEST_F(MainWindow, AutorunIsCaseSensitive) {
    writeSettings(test::freePort(), false);
    // Only the exact lower-case "-autorun" argument starts unattended.
    create({"velmar", "-AUTORUN"});
    EXPECT_FALSE(m_session.unattended());
}

TEST_F(MainWindow, EndingAsksOnlyWhileConnected) {
    writeSettings(test::freePort(), false);
    create();
    bool ended = false;
    QObject::connect(m_form.get(), &TForm1::terminateRequested, [&] { ended = true; });
    const int asked = MessageBox::shown();
    // While not connected, Button2 ends the program at once without showing a box.
    m_form->Button2Click();
    EXPECT_TRUE(ended);
    EXPECT_EQ(MessageBox::shown(), asked) << "no question while not connected";

    LiveServer server;
    // The port is changed in the engine's live config, so Button4Click connects to the server now
    // running.
    m_engine.config().Port = server.port();
    ended = false;
    m_form->Button4Click();
    ASSERT_TRUE(waitUntil([&] { return connectedShown(); }));
    MessageBox::setNextAnswer(QMessageBox::No);
    // While connected Button2 asks first; answering No leaves the program running and connected.
    m_form->Button2Click();
    EXPECT_FALSE(ended);
    EXPECT_EQ(MessageBox::lastText(), QString::fromUtf8("Czy przerwać zdalne sterowanie?"));
    EXPECT_TRUE(connectedShown());
    EXPECT_TRUE(m_session.unattended()) << "answering No leaves the program unattended";
    MessageBox::setNextAnswer(QMessageBox::Yes);
    m_form->Button2Click();
    EXPECT_TRUE(ended);
}

TEST_F(MainWindow, TrayClicksShowAndHideAndABalloonClickIsNotUndone) {
    writeSettings(test::freePort(), false);
    create();
    // Each Trigger toggles the window; a Context report leaves it alone.
    emit m_shell->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(m_form->isVisible());
    emit m_shell->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(m_form->isVisible());
    emit m_shell->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(m_form->isVisible());

    // Qt's balloon keeps its whole click; the next click on the icon hides the window.
    emit m_shell->messageClicked();
    EXPECT_TRUE(m_form->isVisible());
    emit m_shell->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(m_form->isVisible());

    struct Capture : EventCapture {
        void CaptureEvent(const QString&, const QString&) override {}
    } wizard;
    // While an event capture is set on the session, tray clicks do nothing to the window.
    m_session.setEventCapture(&wizard);
    emit m_shell->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(m_form->isVisible()) << "nothing while the wizard is open";
    m_session.setEventCapture(nullptr);

    // Button1 hides the window, which here was already hidden.
    m_form->Button1Click();
    EXPECT_FALSE(m_form->isVisible());
}

// What each of Qt's reports on the icon does to the window and the balloon.
TEST_F(MainWindow, EachClickOnTheIconDoesItsPart) {
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool togglesWindow;
        bool showsBalloon;
    } cases[] = {
        {QSystemTrayIcon::Trigger, true, false},
        // The second click of a double click, as the first one came as a Trigger.
        {QSystemTrayIcon::DoubleClick, true, false},
        {QSystemTrayIcon::MiddleClick, false, true},
        {QSystemTrayIcon::Context, false, false},
        {QSystemTrayIcon::Unknown, false, false},
    };
    writeSettings(test::freePort(), false);
    create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each case starts from a hidden window, no balloon and an empty call log, so the checks
        // see only what this reason does.
        m_form->hide();
        m_form->trayIcon().SetBalloonVisible(false);
        m_shell->takeCalls();
        emit m_shell->activated(c.reason);
        EXPECT_EQ(m_form->isVisible(), c.togglesWindow);
        EXPECT_EQ(m_form->trayIcon().BalloonVisible(), c.showsBalloon);
        const QStringList calls = m_shell->takeCalls();
        // When a balloon is shown, it is the first call the shell receives for that click.
        EXPECT_EQ(!calls.isEmpty() && calls.first().startsWith("balloon "), c.showsBalloon);
    }
}

TEST_F(MainWindow, AboutBoxAndPanelFollowDane1) {
    writeSettings(test::freePort(), false);
    create();
    const QString plain = m_form->AboutText();
    EXPECT_TRUE(plain.contains(QStringLiteral(TELVORIN_VERSION)));
    // The default about text has four lines, one of them holding the version.
    EXPECT_EQ(plain.split('\n').size(), 4);
    m_form.reset();

    QFile dane(data() + "Dane.1");
    ASSERT_TRUE(dane.open(QIODevice::WriteOnly));
    // Dane.1 holds a number on its first line and text lines after it, written as raw bytes.
    dane.write("255\r\nSklep RTV \xA3\xF3\x64\x9F\r\ntel. 42 000 00 00\r\n");
    dane.close();
    create();
    // A first line of 255 gives a panel of red 255, green 0, blue 0.
    EXPECT_EQ(m_form->PanelColour(), QColor(255, 0, 0));
    EXPECT_TRUE(
        m_form->AboutText().endsWith(QString::fromUtf8("\n\nSklep RTV Łódź\ntel. 42 000 00 00")));
}

TEST_F(MainWindow, SavesTheTableAndSettingsWhenItGoes) {
    writeSettings(test::freePort(), false);
    create();
    m_engine.table().append({{"A1", "", "On", "Symulacja klawiatury", "[+0D][-0D]", "Enter"}});
    m_engine.config().ShowOsd = false;
    // The shutdown writes the table to the default file and the settings to Konfiguracja.cfg.
    m_form.reset();
    EventTable back;
    back.LoadEventFile(data() + QString::fromUtf8("Domyślna konfiguracja.ini"), true);
    EXPECT_EQ(back.size(), 1);
    TConfig config;
    config.LoadSettings(data() + "Konfiguracja.cfg");
    EXPECT_FALSE(config.ShowOsd);
}

TEST_F(MainWindow, ChoosingASetLoadsIt) {
    writeSettings(test::freePort(), false);
    EventTable set;
    set.append({{"B2", "", "Off", "", "", ""}});
    set.append({{"B3", "", "Off", "", "", ""}});
    QDir().mkpath(data());
    // Kino.ini is the only set, so it is index 1, after the default entry.
    ASSERT_TRUE(set.SaveEventFile(data() + "Kino.ini"));
    create();
    EXPECT_EQ(m_engine.table().size(), 0);
    setList()->setCurrentIndex(1);
    EXPECT_EQ(m_engine.table().size(), 2);
    // Index 0 is the default entry, which has no file here, so the table empties.
    setList()->setCurrentIndex(0);
    EXPECT_EQ(m_engine.table().size(), 0);
}

TEST_F(MainWindow, TheIconShowsTheProgramsNameAsItsTipFromTheStart) {
    writeSettings(test::freePort(), false);
    create();
    ASSERT_FALSE(m_calls->isEmpty());
    // The program's name is set as the icon's tip before any other call on the shell.
    EXPECT_EQ(m_calls->first(), "show Telvorin");
}

// The notification area may start after the program (as at logon), or go away.
TEST_F(MainWindow, WithoutTheIconTheWindowStaysWithinReach) {
    writeSettings(test::freePort(), false);
    auto shell = std::make_unique<RecordingTrayShell>();
    // The shell reports no notification area before the window is built, so the window starts
    // visible.
    shell->setAvailable(false);
    m_shell = shell.get();
    m_form = std::make_unique<TForm1>(m_session, std::make_unique<TTrayIcon>(std::move(shell)),
                                      QStringList{"velmar"});
    EXPECT_TRUE(m_form->isVisible());
    m_form->Button1Click();
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_TRUE(m_form->isMinimized()) << "\"OK\" minimises while there is no icon";

    // Once the area appears, the icon is shown and tray clicks work as usual.
    m_shell->setAvailable(true);
    EXPECT_TRUE(m_form->trayIcon().Visible());
    emit m_shell->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_FALSE(m_form->isMinimized()) << "a click on the icon brings the window up";
    m_form->Button1Click();
    EXPECT_FALSE(m_form->isVisible());

    // Losing the area brings the hidden window back, minimised, so it can still be reached.
    m_shell->setAvailable(false);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_TRUE(m_form->isMinimized());
}

TEST_F(MainWindow, ABalloonClickedWhileTheWizardIsOpenSwallowsNoLaterClick) {
    writeSettings(test::freePort(), false);
    create();
    struct Capture : EventCapture {
        void CaptureEvent(const QString&, const QString&) override {}
    } wizard;
    m_session.setEventCapture(&wizard);
    // A balloon click during capture still shows the window, and it must not swallow the next
    // Trigger.
    emit m_shell->messageClicked();
    m_session.setEventCapture(nullptr);
    ASSERT_TRUE(m_form->isVisible());
    emit m_shell->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(m_form->isVisible());
}

// Pixels a user sees as coloured, not as grey, in a button as it is drawn.
int colouredPixels(QToolButton* button) {
    // grab() renders the button as it is drawn, so the count includes however the style draws a
    // disabled button.
    const QImage image = button->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Counts pixels with HSV saturation of at least 80 and value of at least 64 on Qt's 0
            // to 255 scale. Grey has saturation 0 and never counts, while (200, 40, 40) has
            // saturation 204 and value 200 and does.
            if (pixel.hsvSaturation() >= 80 && pixel.value() >= 64)
                ++coloured;
        }
    return coloured;
}

// Disabled buttons are drawn grey; an enabled one must show its colours to be told apart.
TEST_F(MainWindow, EnabledToolButtonsAreToldFromDisabledOnesAtAGlance) {
    writeSettings(test::freePort(), false);
    create();
    m_form->show();
    // The area of a 16x16 icon, 256 pixels; an enabled button must show at least a quarter of it,
    // 64 coloured pixels.
    const int iconArea = 16 * 16;
    for (int number : {1, 2, 4, 5, 9, 6, 7}) {
        QToolButton* button = toolButton(number);
        // The button's tooltip names it in any failure.
        SCOPED_TRACE(button->toolTip().toStdString());
        button->setEnabled(true);
        const int enabled = colouredPixels(button);
        button->setEnabled(false);
        const int disabled = colouredPixels(button);
        EXPECT_GE(enabled, iconArea / 4);
        // The disabled drawing may keep at most a quarter of the enabled count: 120 coloured
        // pixels enabled allow at most 30 disabled.
        EXPECT_LE(disabled, enabled / 4);
    }
}

TEST_F(MainWindow, ToolBarFollowsTheSelection) {
    writeSettings(test::freePort(), false);
    create();
    for (const char* id : {"A", "B", "C"})
        m_engine.table().append({{id, "", "On", "", "", ""}});
    auto* view = m_form->eventList();
    // Setting the current index through the view selects that row, and the buttons follow: on the
    // first row moving up is off, on the last row moving down is off.
    view->setCurrentIndex(m_engine.table().index(0, 0));
    EXPECT_TRUE(toolButton(2)->isEnabled());
    EXPECT_FALSE(toolButton(4)->isEnabled());
    EXPECT_TRUE(toolButton(5)->isEnabled());
    view->setCurrentIndex(m_engine.table().index(2, 0));
    EXPECT_TRUE(toolButton(4)->isEnabled());
    EXPECT_FALSE(toolButton(5)->isEnabled());
}

} // namespace
} // namespace telvorin
