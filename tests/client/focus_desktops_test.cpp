// Rows per application on real desktops: the focus moved by the desktop's own tools, a press
// from a real server, the row of the focused application run by a real session.
#include "client/engine/client_session.h"
#include "client/engine/focus_following.h"
#include "platform/kwin_focus_tracker.h"
#include "platform/recording_input.h"
#include "platform/sway_focus_tracker.h"
#include "platform/x11_focus_tracker.h"
#include "support/desktop_services.h"
#include "support/live_server.h"
#include "support/private_kwin.h"
#include "support/private_sway.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"

#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using test::Process;
using test::waitUntil;

std::string program(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// A session connected to an in-process norrik, with one row per application for "Play".
class PressRig {
public:
    // The temporary home is declared before the ScopedEnv, and members are built in declaration
    // order, so XDG_CONFIG_HOME already points at that home when the settings are saved here. The
    // saved settings aim at the in-process server's port with its password and AutoConnect on, so
    // start() connects without any further step.
    PressRig() : m_env("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()).constData()) {
        TConfig config;
        config.Address = QStringLiteral("127.0.0.1");
        config.Port = m_server.port();
        config.Password = QStringLiteral("pw");
        config.AutoConnect = true;
        QDir().mkpath(m_home.path() + "/Vorsk/Telvorin");
        EXPECT_TRUE(config.SaveSettings(TConfig::settingsPath()));
        // The two callbacks do nothing and the policy is headless; whatever the session types goes
        // into m_input, which press() reads back.
        m_session = std::make_unique<ClientSession>(
            m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
            SessionPolicy::headless());
    }

    // `rows`: the key each row presses and its applications.
    void start(std::initializer_list<std::pair<const char*, const char*>> rows) {
        // The session is started before the rows are appended, and the wait for Connected comes
        // last, so a press() right after start() meets a live link.
        m_session->start();
        for (const auto& [key, applications] : rows) {
            // Each pair becomes a keyboard row for device A1, button Play, whose action is
            // "[+key]": the pair {"41", "alpha-instance"} gives "[+41]", which the tests expect to
            // reach the input as "key down 0x41".
            EventRow row{{"A1", "", "Play", QString::fromUtf8("Symulacja klawiatury"),
                          QStringLiteral("[+%1]").arg(key), ""}};
            // The second string of each pair is the comma list of applications the row is bound
            // to. As the expectations below show, a row listing only "!" entries fires when none
            // of them has the focus.
            row.applications = ApplicationList(QString::fromUtf8(applications));
            m_session->table().append(row);
        }
        ASSERT_TRUE(waitUntil([&] { return m_session->linkState() == LinkState::Connected; }));
    }
    ClientEngine& engine() { return m_session->engine(); }

    // What one press of "Play" typed.
    std::string press() {
        // Cleared first so the text returned holds only what this one press typed.
        m_input.clear();
        m_server.send({"recvrf", "A1", "Play", "0", "", "", ""});
        // The result of the wait is ignored: if nothing is typed in time, press() returns an empty
        // string and the caller's EXPECT_EQ reports it.
        waitUntil([&] { return !m_input.text().empty(); });
        return m_input.text();
    }

private:
    QTemporaryDir m_home;
    test::ScopedEnv m_env;
    test::LiveServer m_server{"pw"};
    RecordingInput m_input;
    std::unique_ptr<ClientSession> m_session;
};

// X11 and XWayland windows report both their instance and their class as ids, such as
// {"alpha-instance", "Alpha"}, so a match on either one counts.
bool focusIs(const FocusTracker& tracker, const char* id) {
    return tracker.focused().ids.contains(QString::fromLatin1(id));
}

// Relies on OpenApplication comparing equal on both id and title.
bool lists(const std::vector<OpenApplication>& open, const char* id, const char* title) {
    return std::ranges::find(open, OpenApplication{id, title}) != open.end();
}

TEST(X11Focus, APressRunsTheRowOfTheActiveWindow) {
    // A missing tool makes program() return an empty path, and the test is skipped rather than
    // failed.
    for (const char* tool : {"openbox", "xterm", "xdotool"}) {
        if (program(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    }
    test::PrivateXServer x;
    ASSERT_TRUE(x.ready());
    // Set so that the xterm and xdotool processes started below open on the private X server.
    test::ScopedEnv display("DISPLAY", x.name().c_str());
    auto tracker = X11FocusTracker::create(x.name());
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->focused().state, FocusedApplication::State::Unknown)
        << "no window manager tells yet";
    // Once the window manager runs, the tracker moves from Unknown to Nothing, since no window is
    // active yet.
    Process windowManager(program("openbox"), {"--sm-disable"});
    ASSERT_TRUE(
        waitUntil([&] { return tracker->focused().state == FocusedApplication::State::Nothing; }));

    PressRig rig;
    followFocus(rig.engine(), *tracker);
    rig.start({{"41", "alpha-instance"}, {"42", "Beta"}, {"43", "!alpha,!beta"}});
    // With no window focused, only the row whose list excludes both applications fires.
    EXPECT_EQ(rig.press(), "key down 0x43\n") << "nothing has the focus";

    Process alpha(program("xterm"),
                  {"-name", "alpha-instance", "-class", "Alpha", "-T", "Pierwsze"});
    Process beta(program("xterm"), {"-name", "beta-instance", "-class", "Beta", "-T", "Drugie"});
    // With --sync, xdotool waits until a window with that class name exists and prints its id; an
    // empty line after 20 s makes the ASSERTs below fail.
    const auto windowOf = [&](const char* instance) {
        Process search(program("xdotool"), {"search", "--sync", "--classname", instance}, true);
        return search.readLine(20s).value_or("");
    };
    const std::string alphaWindow = windowOf("alpha-instance");
    const std::string betaWindow = windowOf("beta-instance");
    ASSERT_FALSE(alphaWindow.empty());
    ASSERT_FALSE(betaWindow.empty());

    // Each call waits for xdotool to exit, but the tracker learns of the change on its own, so
    // each activation is followed by a poll on the tracker.
    const auto activate = [&](const std::string& window) {
        Process(program("xdotool"), {"windowactivate", window}).wait();
    };
    activate(alphaWindow);
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "Alpha"); }));
    EXPECT_EQ(tracker->focused().ids, (QStringList{"alpha-instance", "Alpha"}));
    EXPECT_EQ(tracker->focused().title, "Pierwsze");
    EXPECT_EQ(rig.press(), "key down 0x41\n");

    activate(betaWindow);
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "Beta"); }));
    EXPECT_EQ(rig.press(), "key down 0x42\n");

    // The list holds each open window's application id and title, here the class and the -T title.
    const auto open = tracker->openApplications();
    EXPECT_TRUE(lists(open, "Alpha", "Pierwsze"));
    EXPECT_TRUE(lists(open, "Beta", "Drugie"));
}

TEST(SwayFocus, APressRunsTheRowOfTheFocusedNativeOrXWaylandWindow) {
    for (const char* tool : {"sway", "swaymsg", "foot", "xterm"}) {
        if (program(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    }
    test::PrivateSway sway;
    ASSERT_TRUE(sway.ready()) << sway.problem();
    // The tracker talks to the private sway instance through its IPC socket path.
    auto tracker = SwayFocusTracker::create(QString::fromStdString(sway.ipcSocket()));
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->focused().state, FocusedApplication::State::Nothing) << "an empty workspace";

    PressRig rig;
    followFocus(rig.engine(), *tracker);
    // Covers a native Wayland window, matched by its app id, and an XWayland xterm, matched by its
    // class as on X11.
    rig.start({{"41", "terminal.foot"}, {"42", "XBeta"}, {"43", "!terminal.foot,!xbeta"}});
    EXPECT_EQ(rig.press(), "key down 0x43\n");

    // sway runs them as its own user, whose login shell may refuse a session: each runs a
    // command that stays instead.
    sway.command("exec foot --app-id terminal.foot --title Pierwsze sleep 600");
    // The longer wait leaves time for sway to start the terminal and map its window.
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "terminal.foot"); }, 30s));
    EXPECT_EQ(rig.press(), "key down 0x41\n");

    sway.command("exec xterm -name xbeta-instance -class XBeta -T Drugie -e sleep 600");
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "XBeta"); }, 30s));
    // An XWayland window carries the same instance-and-class pair of ids as a window on a real X
    // server.
    EXPECT_EQ(tracker->focused().ids, (QStringList{"xbeta-instance", "XBeta"}));
    EXPECT_EQ(rig.press(), "key down 0x42\n");

    // Focus is moved back by sway's own criteria command, not by starting anything new.
    sway.command("[app_id=terminal.foot] focus");
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "terminal.foot"); }));
    EXPECT_EQ(rig.press(), "key down 0x41\n");

    const auto open = tracker->openApplications();
    EXPECT_TRUE(lists(open, "terminal.foot", "Pierwsze"));
    EXPECT_TRUE(lists(open, "XBeta", "Drugie"));

    // An empty workspace: nothing has the focus.
    sway.command("workspace 2");
    // Switching to the empty second workspace leaves nothing focused, so the tracker must report
    // Nothing rather than keep the last window.
    ASSERT_TRUE(
        waitUntil([&] { return tracker->focused().state == FocusedApplication::State::Nothing; }));
    EXPECT_EQ(rig.press(), "key down 0x43\n");
    // Both windows run sleep 600, so they are closed here by their criteria.
    sway.command("[app_id=terminal.foot] kill");
    sway.command("[class=XBeta] kill");
}

TEST(KWinFocus, TheScriptReportsEachActivation) {
    // Two Qt programs of Debian's Qt tools, as foot waits forever for KWin's outputs.
    const std::string alphaProgram = "/usr/lib/qt6/bin/pixeltool";
    const std::string betaProgram = "/usr/lib/qt6/bin/qdbusviewer";
    // access() checks that the Qt tools exist and can be run; kwin_wayland is first looked up on
    // PATH, and an empty result is caught by the same test.
    for (const std::string& tool : {program("kwin_wayland"), alphaProgram, betaProgram}) {
        if (tool.empty() || ::access(tool.c_str(), X_OK) != 0)
            GTEST_SKIP() << "kwin_wayland or the Qt tools are not installed";
    }
    test::PrivateKWin kwin;
    ASSERT_TRUE(kwin.ready());
    auto tracker = KWinFocusTracker::create(kwin.bus());
    ASSERT_TRUE(tracker);
    ASSERT_TRUE(waitUntil([&] {
        return tracker->focused().state == FocusedApplication::State::Nothing;
    })) << "the script tells at once that nothing is active";

    PressRig rig;
    followFocus(rig.engine(), *tracker);
    // The third row excludes only pixeltool, so it also fires together with the qdbusviewer row.
    rig.start({{"41", "pixeltool"}, {"42", "QDBusViewer"}, {"43", "!pixeltool"}});
    EXPECT_EQ(rig.press(), "key down 0x43\n");

    const auto alpha = kwin.qtClient(alphaProgram);
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "pixeltool"); }, 30s))
        << tracker->focused().ids.join(u',').toStdString();
    EXPECT_EQ(tracker->focused().title, "PixelTool");
    EXPECT_EQ(rig.press(), "key down 0x41\n");

    auto beta = kwin.qtClient(betaProgram);
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "qdbusviewer"); }, 30s));
    // With qdbusviewer focused, the row for "QDBusViewer" and the row "!pixeltool" both match, and
    // both keys come out in table order: 0x42, then 0x43.
    EXPECT_EQ(rig.press(), "key down 0x42\nkey down 0x43\n");
    const auto open = tracker->openApplications();
    EXPECT_TRUE(lists(open, "pixeltool", "PixelTool"));
    EXPECT_TRUE(lists(open, "qdbusviewer", "QDBusViewer"));

    // Closing the active window gives the focus back to the other.
    beta.reset();
    ASSERT_TRUE(waitUntil([&] { return focusIs(*tracker, "pixeltool"); }, 30s));
    EXPECT_EQ(rig.press(), "key down 0x41\n");

    // Ending velmar's side takes the script out of KWin again.
    const auto scriptLoaded = [&] {
        auto message = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting",
                                                      "org.kde.kwin.Scripting", "isScriptLoaded");
        message.setArguments(
            {QStringLiteral("telvorin-focus-%1").arg(QCoreApplication::applicationPid())});
        const QDBusReply<bool> loaded = kwin.bus().call(message);
        return loaded.isValid() && loaded.value();
    };
    EXPECT_TRUE(scriptLoaded());
    // Destroying the tracker must unload the script, which the check after it proves.
    tracker.reset();
    EXPECT_FALSE(scriptLoaded());
}

} // namespace
} // namespace telvorin
