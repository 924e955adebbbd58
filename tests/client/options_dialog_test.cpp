/*
 * Tests the options dialog TForm3, opened from the main form through an editors fixture. That
 * fixture supplies the engine, the session, settings files and live test servers. Most tests
 * register a driver that runs once the dialog is shown, then click Button5 on the main form. The
 * driver reads or edits named controls and closes the dialog with Button1 (OK) or Button2
 * (cancel). The tests then check what OK applies to the engine's config, to autorun and to the
 * connection thread. Comparisons of whole configs go through describe.
 */
#include "client/widgets/options_dialog.h"
#include "editors_fixture.h"
#include "platform/profile_file.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

namespace telvorin {
namespace {

using velmar::TForm3;

using test::click;
using test::control;
using test::waitUntil;
using test::whenShown;

// Everything of the settings, as one comparable text.
QString describe(const TConfig& c) {
    // Every field joined into one string means a mismatch in EXPECT_EQ prints all the settings
    // side by side.
    QStringList parts = {QString::number(c.BalloonHints),
                         QString::number(c.AutoConnect),
                         QString::number(c.ShowOsd),
                         QString::number(c.Port),
                         c.Address,
                         c.Password};
    // Both names of each switch are appended, set before reset, so a change to any switch name
    // alters the text.
    for (const SwitchName& name : c.switchNames)
        parts << name.set << name.reset;
    return parts.join(u'|');
}

void type(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    // Ctrl+A selects the existing text so that typing replaces it instead of appending.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    test::typeText(field, text);
}

class Options : public test::EditorsFixture {
protected:
    void open(std::function<void(TForm3&)> drive) {
        // The driver is registered before the click, so it is in place when the dialog appears.
        whenShown<TForm3>(drive);
        click(m_form->findChild<QPushButton*>("Button5"));
    }
    // Types into a field of the dialog and confirms it.
    void change(const char* field, const QString& text) {
        open([&](TForm3& dialog) {
            type(control<QLineEdit>(&dialog, field), text);
            click(control<QPushButton>(&dialog, "Button1"));
        });
    }
};

TEST(OptionsPort, TheFieldKeepsANumberFrom1To65535) {
    struct Case {
        const char* typed; // after selecting everything; empty: deleted
        const char* shown;
        int tag;
    };
    // "0" and "70000" are clamped to the range ends. "80a" drops the letter. An empty field shows
    // 1. A lone "-" is refused, so the previous 10000 remains. PortTag always matches the shown
    // number.
    const Case cases[] = {
        {"0", "1", 1},          {"70000", "65535", 65535}, {"80a", "80", 80},         {"", "1", 1},
        {"8080", "8080", 8080}, {"-", "10000", 10000},     {"10002", "10002", 10002},
    };
    for (const Case& c : cases) {
        // A fresh dialog each round starts from the port 10000 checked below.
        TForm3 dialog(nullptr);
        dialog.show();
        auto* port = control<QLineEdit>(&dialog, "Edit2");
        ASSERT_EQ(port->text(), "10000");
        QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
        if (*c.typed)
            QTest::keyClicks(port, c.typed);
        else
            QTest::keyClick(port, Qt::Key_Backspace);
        EXPECT_EQ(port->text(), c.shown) << c.typed;
        EXPECT_EQ(dialog.PortTag(), c.tag) << c.typed;
        // After any correction, the cursor stays at the end of the text.
        EXPECT_EQ(port->cursorPosition(), port->text().size()) << c.typed;
    }
}

TEST_F(Options, ShowsTheSettingsAndOkAppliesThem) {
    QDir().mkpath(data());
    TConfig stored;
    stored.BalloonHints = false;
    stored.ShowOsd = false;
    // A stored port 0 is checked below both as the shown text and as the value OK applies.
    stored.Port = 0;
    stored.Address = "serwer.lan";
    stored.Password = "tajne";
    stored.switchNames[1] = {"dzień", "noc"};
    ASSERT_TRUE(stored.SaveSettings(data() + "Konfiguracja.cfg"));
    ASSERT_TRUE(SetAutorun(true, "/usr/bin/velmar"));
    create();

    open([&](TForm3& dialog) {
        EXPECT_EQ(control<QTabWidget>(&dialog, "PageControl1")->currentIndex(), 0);
        EXPECT_FALSE(control<QCheckBox>(&dialog, "CheckBox3")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(&dialog, "CheckBox1")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(&dialog, "CheckBox2")->isChecked());
        EXPECT_FALSE(control<QCheckBox>(&dialog, "CheckBox4")->isChecked());
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit1")->text(), "serwer.lan");
        // The port field is clamped, so 0 is shown as 1, and OK later stores that 1.
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit2")->text(), "1") << "a stored 0 shows as 1";
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit3")->text(), "tajne");
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit3")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit7")->text(), QString::fromUtf8("noc"));
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit6")->text(), QString::fromUtf8("dzień"));
        // Edit19 shows a default name and a tooltip even though the stored config gave switch H no
        // name.
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit19")->text(), "H");
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit19")->toolTip(),
                  QString::fromUtf8("Przełącznik H"));
        click(control<QCheckBox>(&dialog, "CheckBox3"));
        click(control<QCheckBox>(&dialog, "CheckBox1"));
        // Edit18 edits the reset name of switch H, which is index 7 in switchNames.
        type(control<QLineEdit>(&dialog, "Edit18"), "noc");
        click(control<QPushButton>(&dialog, "Button1"));
    });
    const TConfig& config = m_engine.config();
    EXPECT_EQ(config.Port, 1);
    EXPECT_TRUE(config.BalloonHints);
    EXPECT_TRUE(m_form->trayIcon().AutoBalloon());
    // Autorun is turned off by OK itself, not on the next start.
    EXPECT_FALSE(IsAutorunEnabled()) << "the start at logon is switched at once";
    EXPECT_EQ(config.switchNames[7].reset, "noc");
    EXPECT_EQ(config.Address, "serwer.lan");
}

TEST_F(Options, OnlyTheOsdBoxChangedKeepsTheConnection) {
    test::LiveServer server;
    writeSettings(server.port());
    create();
    connectNow();
    const QPointer<TCPThread> before = m_session.connectionThread();
    open([&](TForm3& dialog) {
        click(control<QCheckBox>(&dialog, "CheckBox4"));
        click(control<QPushButton>(&dialog, "Button1"));
    });
    EXPECT_FALSE(m_engine.config().ShowOsd);
    // A QPointer becomes null once its object is deleted. A non-null pointer equal to the current
    // thread shows the connection was kept.
    ASSERT_FALSE(before.isNull()) << "the thread was not replaced";
    EXPECT_EQ(m_session.connectionThread(), before.data());
    EXPECT_TRUE(connectedShown());
}

TEST_F(Options, AChangedServerWhileConnectedReconnectsThere) {
    test::LiveServer first;
    test::LiveServer second;
    writeSettings(first.port(), "localhost");
    create();
    connectNow();

    struct Case {
        const char* field;
        QString text;
        bool accepted; // the servers here want the empty password
    };
    const Case cases[] = {
        {"Edit2", QString::number(second.port()), true},
        {"Edit1", "LOCALHOST", true}, // letter case alone is a change
        {"Edit3", "nowe", false},
    };
    for (const Case& c : cases) {
        const QPointer<TCPThread> before = m_session.connectionThread();
        change(c.field, c.text);
        const TCPThread* after = m_session.connectionThread();
        ASSERT_NE(after, nullptr) << c.field;
        // The old thread object has been deleted, which is what the null QPointer shows.
        EXPECT_TRUE(before.isNull()) << "the old connection is gone: " << c.field;
        EXPECT_EQ(after->Host(), m_engine.config().Address);
        EXPECT_EQ(after->Port(), m_engine.config().Port);
        // The new thread takes host, port and password from the applied config.
        EXPECT_EQ(after->Password(), m_engine.config().Password);
        // The password "nowe" is refused by these servers, so only the accepted cases wait for the
        // connected state.
        if (c.accepted) {
            EXPECT_TRUE(waitUntil([&] { return connectedShown(); })) << c.field;
        }
    }
    EXPECT_EQ(m_session.connectionThread()->Port(), second.port());
    EXPECT_EQ(m_session.connectionThread()->Host(), "LOCALHOST");
}

TEST_F(Options, AChangedServerWhileNotConnectedStopsTheAttemptAndStartsNothing) {
    writeSettings(test::freePort(), "127.0.0.1", true);
    // With "-autorun", the client keeps retrying an unused port, so a connection thread exists but
    // never connects.
    create({"velmar", "-autorun"}); // keeps retrying a server that is not there
    ASSERT_NE(m_session.connectionThread(), nullptr);
    ASSERT_FALSE(connectedShown());
    change("Edit1", "localhost");
    // A server change made while not connected removes the retrying thread and starts no new one.
    EXPECT_EQ(m_session.connectionThread(), nullptr);
    EXPECT_FALSE(connectedShown());
}

TEST_F(Options, CancelAfterDefaultsChangesNothing) {
    writeSettings(test::freePort());
    create();
    const QString before = describe(m_engine.config());
    open([&](TForm3& dialog) {
        // Button3 fills in the defaults, as the port showing 10000 confirms. Button2 then cancels.
        click(control<QPushButton>(&dialog, "Button3"));
        EXPECT_EQ(control<QLineEdit>(&dialog, "Edit2")->text(), "10000");
        click(control<QPushButton>(&dialog, "Button2"));
    });
    // Cancel leaves every setting and autorun as they were before the dialog opened.
    EXPECT_EQ(describe(m_engine.config()), before);
    EXPECT_FALSE(IsAutorunEnabled());
}

TEST_F(Options, OkAfterDefaultsAppliesThemWithTheMachinesDefaultPassword) {
    writeSettings(test::freePort(), "serwer.lan");
    create();
    // Non-default values are set beforehand so that the comparison shows defaults really replaced
    // them.
    m_engine.config().switchNames[2] = {"x", "y"};
    m_engine.config().BalloonHints = false;
    const auto defaults = [&] {
        open([&](TForm3& dialog) {
            click(control<QPushButton>(&dialog, "Button3"));
            click(control<QPushButton>(&dialog, "Button1"));
        });
    };
    defaults();
    TConfig expected;
    expected.Port = 10000;
    // The expected password is the default the code uses when the machine supplies none.
    expected.Password = "K4m";
    EXPECT_EQ(describe(m_engine.config()), describe(expected));
    // Defaults with OK also enable autorun.
    EXPECT_TRUE(IsAutorunEnabled());

    // An administrator's value for every user of the machine takes its place.
    const QString folder = m_home.path() + "/etc-xdg/Vorsk/Telvorin";
    QDir().mkpath(folder);
    ProfileFile file = ProfileFile::blank(folder + "/Domyslne.cfg");
    file.writeString("Domyslne", "Haslo", QString::fromUtf8("Zmień"));
    ASSERT_TRUE(file.save());
    // Applying the defaults again now takes the password from that file.
    defaults();
    EXPECT_EQ(m_engine.config().Password, QString::fromUtf8("Zmień"));
}

TEST_F(Options, AfterOkConnectionChangesShowBalloonsEvenWhenStartedAtLogon) {
    test::LiveServer server;
    writeSettings(server.port());
    create({"velmar", "-autorun"});
    // A start with "-autorun" leaves the session unattended until OK is pressed.
    ASSERT_TRUE(m_session.unattended());
    open([&](TForm3& dialog) { click(control<QPushButton>(&dialog, "Button1")); });
    EXPECT_FALSE(m_session.unattended());
    // OK clears the unattended state but does not connect by itself.
    EXPECT_EQ(m_session.connectionThread(), nullptr) << "OK connects nothing by itself";
    connectNow();
    // After OK, connecting shows one balloon, even though the client was started at logon.
    EXPECT_EQ(balloons().size(), 1);
}

} // namespace
} // namespace telvorin
