// The remote desktop session of the desktop portal, against a stand-in portal on a private
// bus: no portal back end (GNOME's or KDE's) runs headless here.
#include "platform/input_factory.h"
#include "platform/portal_input.h"
#include "platform/recording_input.h"
#include "support/desktop_services.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/stand_in_portal.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace telvorin {
namespace {

using test::StandInPortal;
using test::waitUntil;

// Keeps what the back end says, to count its notices.
class Notices {
public:
    Notices() { m_previous = qInstallMessageHandler(&Notices::keep); }
    ~Notices() {
        qInstallMessageHandler(m_previous);
        s_lines.clear();
    }
    static QStringList lines() { return s_lines; }
    static qsizetype count(const QString& part) { return s_lines.filter(part).size(); }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text) {
        s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class PortalInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bus.ready());
        ASSERT_TRUE(m_folder.isValid());
        m_worker.start();
    }
    void TearDown() override {
        m_input.reset();
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_worker.quit();
        m_worker.wait();
    }

    StandInPortal* servePortal(StandInPortal::Behaviour behaviour = {}) {
        m_portal = std::make_unique<StandInPortal>(std::move(behaviour));
        // The back end's first call blocks the test thread.
        EXPECT_TRUE(m_portal->serve(connect(), &m_worker));
        return m_portal.get();
    }

    std::unique_ptr<PortalInput> createInput() {
        auto input = PortalInput::create(connect(), tokenFile(), [this] {
            auto fallback = std::make_unique<RecordingInput>();
            m_fallback = fallback.get();
            return fallback;
        });
        return input;
    }

    // The portal's answer has come and been taken.
    bool startInput() {
        m_input = createInput();
        return m_input &&
               waitUntil([&] { return m_input->state() != PortalInput::State::Starting; });
    }

    // What reached the portal, once `count` calls have.
    QStringList callsOnceThere(qsizetype count) {
        waitUntil([&] { return m_portal->calls().size() >= count; });
        return m_portal->calls();
    }

    QString tokenFile() const { return m_folder.filePath("token"); }
    QString storedToken() const {
        QFile file(tokenFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void storeToken(const QByteArray& token) {
        QFile file(tokenFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(token);
    }

    QDBusConnection connect() {
        static int counter = 0;
        const QString name = QStringLiteral("portal test %1").arg(++counter);
        m_connections.append(name);
        return m_bus.connect(name);
    }

    test::PrivateBus m_bus;
    QTemporaryDir m_folder;
    QThread m_worker;
    QStringList m_connections;
    std::unique_ptr<StandInPortal> m_portal;
    std::unique_ptr<PortalInput> m_input;
    RecordingInput* m_fallback = nullptr;
};

TEST_F(PortalInputTest, KeysAndMouseArriveAsEvdevCodesOnceStarted) {
    struct Case {
        std::function<void(InputBackend&)> act;
        QStringList calls;
    } cases[] = {
        {[](InputBackend& in) {
             in.pressKey(0x41);
             in.releaseKey(0x41);
         },
         {"NotifyKeyboardKeycode(30,1)", "NotifyKeyboardKeycode(30,0)"}},
        // Windows' "either Shift" and the pad's digit, as uinput sends them.
        {[](InputBackend& in) {
             in.pressKey(0x10);
             in.pressKey(0x60);
         },
         {"NotifyKeyboardKeycode(42,1)", "NotifyKeyboardKeycode(82,1)"}},
        {[](InputBackend& in) {
             in.pressKey(0x01);
             in.releaseKey(0x01);
         },
         {"NotifyPointerButton(272,1)", "NotifyPointerButton(272,0)"}},
        {[](InputBackend& in) {
             in.pressButton(MouseButton::Extra2);
             in.releaseButton(MouseButton::Right);
         },
         {"NotifyPointerButton(276,1)", "NotifyPointerButton(273,0)"}},
        {[](InputBackend& in) {
             in.move(4, -4);
             in.move(0, 0);
         },
         {"NotifyPointerMotion(4,-4)"}},
        // Away from the user is up, negative steps; thirds of a notch add up.
        {[](InputBackend& in) {
             in.turnWheel(120);
             in.turnWheel(-40);
             in.turnWheel(-80);
         },
         {"NotifyPointerAxisDiscrete(0,-1)", "NotifyPointerAxisDiscrete(0,1)"}},
    };
    StandInPortal* portal = servePortal();
    ASSERT_TRUE(startInput());
    ASSERT_EQ(m_input->state(), PortalInput::State::Started);
    QStringList expected;
    for (const auto& c : cases) {
        c.act(*m_input);
        expected += c.calls;
        EXPECT_EQ(callsOnceThere(expected.size()), expected) << c.calls.join(' ').toStdString();
    }
    // Keys and buttons left down are let up as the session ends.
    m_input.reset();
    expected += {"NotifyKeyboardKeycode(42,0)", "NotifyKeyboardKeycode(82,0)",
                 "NotifyPointerButton(276,0)", "Close"};
    EXPECT_EQ(portal->calls(), expected);
}

TEST_F(PortalInputTest, AsksForKeyboardAndPointerToBeKeptUntilRevoked) {
    servePortal();
    ASSERT_TRUE(startInput());
    const QVariantMap options = m_portal->selectOptions();
    EXPECT_EQ(options.value("types").toUInt(), 3u);
    EXPECT_EQ(options.value("persist_mode").toUInt(), 2u);
    EXPECT_FALSE(options.contains("restore_token"));
}

TEST_F(PortalInputTest, TheRestoreTokenIsKeptAndHandedBackNextTime) {
    const struct Case {
        QString given; // by the portal's Start
        QString stored;
    } runs[] = {{"token-1", "token-1\n"}, {"token-2", "token-2\n"}, {"", ""}};
    QString handedBack;
    for (const auto& run : runs) {
        StandInPortal::Behaviour behaviour;
        behaviour.restoreToken = run.given;
        servePortal(behaviour);
        ASSERT_TRUE(startInput());
        EXPECT_EQ(m_portal->selectOptions().value("restore_token").toString(), handedBack);
        EXPECT_EQ(storedToken(), run.stored);
        if (!run.stored.isEmpty()) {
            EXPECT_EQ(QFile(tokenFile()).permissions() &
                          (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                      0);
        }
        handedBack = run.given;
        m_input.reset();
        m_portal->withdraw();
    }
    EXPECT_FALSE(QFile::exists(tokenFile()));
}

// The first version of the interface knows neither, and may refuse what it does not know.
TEST_F(PortalInputTest, AnOlderPortalGetsNoRestoreToken) {
    storeToken("token-1\n");
    StandInPortal::Behaviour behaviour;
    behaviour.version = 1;
    behaviour.restoreToken = "token-2";
    servePortal(behaviour);
    ASSERT_TRUE(startInput());
    EXPECT_EQ(m_input->state(), PortalInput::State::Started);
    EXPECT_FALSE(m_portal->selectOptions().contains("restore_token"));
    EXPECT_FALSE(m_portal->selectOptions().contains("persist_mode"));
    EXPECT_EQ(storedToken(), "token-1\n");
}

TEST_F(PortalInputTest, WithoutPermissionInputGoesToTheFallbackAfterOneNotice) {
    const struct Case {
        const char* what;
        std::uint32_t startResponse;
        bool closedLater;
        bool portalGoes;
        PortalInput::State state;
    } cases[] = {
        {"refused", 1, false, false, PortalInput::State::Refused},
        {"failed", 2, false, false, PortalInput::State::Failed},
        {"closed", 0, true, false, PortalInput::State::Closed},
        {"portal gone", 0, false, true, PortalInput::State::Closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeToken("token-1\n");
        StandInPortal::Behaviour behaviour;
        behaviour.startResponse = c.startResponse;
        StandInPortal* portal = servePortal(behaviour);
        const Notices notices;
        m_fallback = nullptr;
        ASSERT_TRUE(startInput());
        if (c.closedLater)
            portal->closeSession();
        if (c.portalGoes)
            portal->withdraw();
        EXPECT_TRUE(waitUntil([&] { return m_input->state() == c.state; }));
        ASSERT_NE(m_fallback, nullptr);
        m_input->pressKey(0x41);
        m_input->move(1, 2);
        m_input->releaseKey(0x41);
        EXPECT_EQ(m_fallback->text(), "key down 0x41\nmove 1 2\nkey up 0x41\n");
        EXPECT_EQ(notices.lines().size(), 1) << notices.lines().join('\n').toStdString();
        m_input.reset();
        EXPECT_EQ(portal->calls().filter("Notify"), QStringList{});
        if (c.startResponse != 0) {
            EXPECT_FALSE(QFile::exists(tokenFile())); // a token works once
        }
        portal->withdraw();
    }
}

TEST_F(PortalInputTest, InputBeforeTheUserAnswersIsDroppedWithOneNotice) {
    StandInPortal::Behaviour behaviour;
    behaviour.holdStart = true;
    StandInPortal* portal = servePortal(behaviour);
    const Notices notices;
    m_input = createInput();
    ASSERT_NE(m_input, nullptr);
    // Nothing waits for the user.
    ASSERT_TRUE(waitUntil([&] { return portal->started(); }));
    EXPECT_EQ(m_input->state(), PortalInput::State::Starting);
    m_input->pressKey(0x41);
    m_input->pressButton(MouseButton::Left);
    m_input->turnWheel(120);
    m_input->releaseKey(0x41);
    EXPECT_EQ(notices.count("dropped"), 1);

    portal->answerStart();
    ASSERT_TRUE(waitUntil([&] { return m_input->state() == PortalInput::State::Started; }));
    m_input->pressKey(0x42);
    EXPECT_EQ(callsOnceThere(1), QStringList{"NotifyKeyboardKeycode(48,1)"});
    EXPECT_EQ(notices.count("dropped"), 1);
    EXPECT_EQ(m_fallback, nullptr);
}

TEST_F(PortalInputTest, WithTheKeyboardAloneTheMouseIsDropped) {
    StandInPortal::Behaviour behaviour;
    behaviour.granted = 1;
    servePortal(behaviour);
    const Notices notices;
    ASSERT_TRUE(startInput());
    m_input->pressButton(MouseButton::Left);
    m_input->move(3, 3);
    m_input->pressKey(0x0D);
    EXPECT_EQ(callsOnceThere(1), QStringList{"NotifyKeyboardKeycode(28,1)"});
    EXPECT_EQ(notices.count("mouse"), 1);
}

TEST_F(PortalInputTest, NoBackEndWithoutARemoteKeyboard) {
    EXPECT_EQ(createInput(), nullptr); // no portal at all
    StandInPortal::Behaviour pointerOnly;
    pointerOnly.deviceTypes = 2;
    servePortal(pointerOnly);
    EXPECT_EQ(createInput(), nullptr);
    EXPECT_TRUE(m_portal->calls().isEmpty());
}

TEST(InputFactory, ThePortalComesAfterTheCompositorsKeyboardAndBeforeXTest) {
    using K = InputBackendKind;
    const struct Case {
        InputEnvironment env;
        K requested;
        K expected;
    } cases[] = {
        {{.uinputWritable = true, .remoteDesktopOffered = true}, K::Automatic, K::Uinput},
        {{.virtualKeyboardOffered = true, .remoteDesktopOffered = true}, K::Automatic, K::Wlroots},
        {{.displayReachable = true, .remoteDesktopOffered = true}, K::Automatic, K::Portal},
        {{.remoteDesktopOffered = true}, K::Automatic, K::Portal},
        {{.displayReachable = true, .remoteDesktopOffered = true}, K::XTest, K::XTest},
        {{.uinputWritable = true}, K::Portal, K::Portal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseInputBackend(c.requested, c.env), c.expected)
            << inputBackendKindName(c.expected);
    EXPECT_EQ(inputBackendKindFromName("portal"), K::Portal);
    EXPECT_EQ(inputBackendKindName(K::Portal), "portal");
}

TEST_F(PortalInputTest, TheAutomaticChoiceTakesThePortalOnAWaylandSession) {
    servePortal();
    test::ScopedEnv config("XDG_CONFIG_HOME", m_folder.filePath("config").toUtf8().constData());
    InputBackendOptions options;
    options.uinputPath = m_folder.filePath("no-uinput").toStdString();
    options.waylandDisplay = m_folder.filePath("no-compositor").toStdString();
    options.portalBus = m_bus.address().toStdString();
    for (auto kind : {InputBackendKind::Automatic, InputBackendKind::Portal}) {
        options.requested = kind;
        InputOutcome outcome;
        auto input = createInputBackend(options, &outcome);
        auto* portal = dynamic_cast<PortalInput*>(input.get());
        ASSERT_NE(portal, nullptr) << inputBackendKindName(kind);
        EXPECT_EQ(outcome.kind, InputBackendKind::Portal);
        EXPECT_FALSE(outcome.missesWaylandPrograms);
        EXPECT_TRUE(waitUntil([&] { return portal->state() == PortalInput::State::Started; }));
    }
    EXPECT_EQ(portalTokenFile(), m_folder.filePath("config/Vorsk/Telvorin/remote-desktop-token"));
}

TEST_F(PortalInputTest, WhoAskedHearsWhereInputGoesOnceTheDesktopRefuses) {
    StandInPortal::Behaviour behaviour;
    behaviour.startResponse = 1;
    servePortal(behaviour);
    test::ScopedEnv config("XDG_CONFIG_HOME", m_folder.filePath("config").toUtf8().constData());
    InputBackendOptions options;
    options.requested = InputBackendKind::Portal;
    options.display = ":9999"; // no X display either: nothing is reached
    options.waylandDisplay = m_folder.filePath("no-compositor").toStdString();
    options.portalBus = m_bus.address().toStdString();
    std::vector<InputOutcome> told;
    options.changed = [&](const InputOutcome& now) { told.push_back(now); };
    InputOutcome outcome;
    auto input = createInputBackend(options, &outcome);
    auto* portal = dynamic_cast<PortalInput*>(input.get());
    ASSERT_NE(portal, nullptr);
    EXPECT_TRUE(told.empty()) << "nothing to tell before the user answers";
    ASSERT_TRUE(waitUntil([&] { return portal->state() == PortalInput::State::Refused; }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, InputBackendKind::Recording);
    EXPECT_TRUE(told[0].missesWaylandPrograms);
    EXPECT_TRUE(told[0].reachesNothing);
}

} // namespace
} // namespace telvorin
