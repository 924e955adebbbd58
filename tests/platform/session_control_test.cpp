#include "platform/session_control.h"
#include "support/desktop_services.h"
#include "support/qt_print.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

namespace telvorin {
namespace {

// A session or login manager's stand-in: it serves the methods it is given, answering
// each with an empty reply (or with a refusal), and notes every call it receives as
// "interface.Method(signature values)", marked "interactive" where the caller allowed
// interactive authorisation.
class StandIn : public QDBusVirtualObject {
public:
    StandIn(QStringList methods, bool refuse) : m_methods(std::move(methods)), m_refuse(refuse) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Settle")) {
            connection.send(message.createReply());
            return true;
        }
        QStringList values;
        for (const QVariant& argument : message.arguments())
            values.append(argument.toString());
        QString call = message.interface() + '.' + message.member() + '(' + message.signature() +
                       (values.isEmpty() ? "" : " ") + values.join(',') + ')';
        if (message.isInteractiveAuthorizationAllowed())
            call += " interactive";
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(call);
        }
        if (!m_methods.contains(message.member()))
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no such method"));
        else if (m_refuse)
            connection.send(
                message.createErrorReply("org.example.Refused", "an application objects"));
        else
            connection.send(message.createReply());
        return true;
    }

    QStringList calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    QStringList m_methods;
    bool m_refuse;
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

const QStringList kGnomeMethods = {"Logout", "RequestReboot", "Reboot", "RequestShutdown",
                                   "Shutdown"};
const QStringList kKdeMethods = {"logout", "logoutAndReboot", "logoutAndShutdown"};
const QStringList kXfceMethods = {"Logout", "Restart", "Shutdown"};
const QStringList kLogindMethods = {"Reboot", "PowerOff"};

struct Manager {
    const char* service;
    const char* path;
    QStringList methods;
    bool refuse = false;
};

const Manager kGnome{"org.gnome.SessionManager", "/org/gnome/SessionManager", kGnomeMethods};
const Manager kKde{"org.kde.Shutdown", "/Shutdown", kKdeMethods};
const Manager kXfce{"org.xfce.SessionManager", "/org/xfce/SessionManager", kXfceMethods};
const Manager kLogind{"org.freedesktop.login1", "/org/freedesktop/login1", kLogindMethods};

class SessionControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_sessionBus.ready() && m_systemBus.ready());
        m_worker.start();
    }
    void TearDown() override {
        m_client.reset();
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_worker.quit();
        m_worker.wait();
    }

    struct Served {
        StandIn* standIn;
        QString connection;
        QString service;
    };

    Served serve(const test::PrivateBus& bus, const Manager& manager) {
        auto* standIn = new StandIn(manager.methods, manager.refuse);
        m_standIns.emplace_back(standIn);
        standIn->moveToThread(&m_worker); // calls must not wait for the blocked test thread
        QDBusConnection connection = connect(bus);
        EXPECT_TRUE(connection.registerVirtualObject(manager.path, standIn));
        EXPECT_TRUE(connection.registerService(manager.service));
        return {standIn, connection.name(), manager.service};
    }

    // Gives the name up before the next manager comes.
    void withdraw(const Served& served) {
        QDBusConnection(served.connection).unregisterService(served.service);
    }

    bool request(SessionAction action) {
        m_client = std::make_unique<SessionControl>(connect(m_sessionBus), m_clientSystem);
        return m_client->request(action);
    }

    // What the client sent logind has arrived once a later call on the same connection
    // has been answered.
    QStringList logindCalls(StandIn* logind) {
        m_clientSystem.call(QDBusMessage::createMethodCall(kLogind.service, kLogind.path,
                                                           "org.example.Test", "Settle"));
        return logind->calls();
    }

    QDBusConnection connect(const test::PrivateBus& bus) {
        static int counter = 0;
        const QString name = QString("connection %1").arg(++counter);
        m_connections.append(name);
        return bus.connect(name);
    }

    test::PrivateBus m_sessionBus;
    test::PrivateBus m_systemBus;
    QThread m_worker;
    QStringList m_connections;
    std::vector<std::unique_ptr<StandIn>> m_standIns;
    QDBusConnection m_clientSystem = connect(m_systemBus);
    std::unique_ptr<SessionControl> m_client;
};

TEST_F(SessionControlTest, AsksTheDesktopsSessionManagerFirst) {
    struct Case {
        Manager manager;
        SessionAction action;
        QString call;
    } cases[] = {
        {kGnome, SessionAction::LogOff, "org.gnome.SessionManager.Logout(u 1)"},
        {kGnome, SessionAction::Reboot, "org.gnome.SessionManager.RequestReboot()"},
        {kGnome, SessionAction::PowerOff, "org.gnome.SessionManager.RequestShutdown()"},
        {kKde, SessionAction::LogOff, "org.kde.Shutdown.logout()"},
        {kKde, SessionAction::Reboot, "org.kde.Shutdown.logoutAndReboot()"},
        {kKde, SessionAction::PowerOff, "org.kde.Shutdown.logoutAndShutdown()"},
        {kXfce, SessionAction::LogOff, "org.xfce.Session.Manager.Logout(bb false,true)"},
        {kXfce, SessionAction::Reboot, "org.xfce.Session.Manager.Restart(b true)"},
        {kXfce, SessionAction::PowerOff, "org.xfce.Session.Manager.Shutdown(b true)"},
    };
    StandIn* logind = serve(m_systemBus, kLogind).standIn;
    for (const auto& c : cases) {
        const Served manager = serve(m_sessionBus, c.manager);
        EXPECT_TRUE(request(c.action)) << c.call;
        EXPECT_EQ(manager.standIn->calls(), QStringList{c.call});
        withdraw(manager);
    }
    EXPECT_EQ(logindCalls(logind), QStringList{});
}

TEST_F(SessionControlTest, AnOlderGnomeGetsItsDialogMethods) {
    Manager gnome = kGnome;
    gnome.methods = {"Logout", "Reboot", "Shutdown"};
    StandIn* manager = serve(m_sessionBus, gnome).standIn;
    EXPECT_TRUE(request(SessionAction::Reboot));
    EXPECT_EQ(manager->calls(), (QStringList{"org.gnome.SessionManager.RequestReboot()",
                                             "org.gnome.SessionManager.Reboot()"}));
}

// Going round a manager that said no would override the applications it asked.
TEST_F(SessionControlTest, ARefusalIsFinal) {
    Manager gnome = kGnome;
    gnome.refuse = true;
    StandIn* manager = serve(m_sessionBus, gnome).standIn;
    StandIn* logind = serve(m_systemBus, kLogind).standIn;
    EXPECT_FALSE(request(SessionAction::PowerOff));
    EXPECT_EQ(manager->calls(), QStringList{"org.gnome.SessionManager.RequestShutdown()"});
    EXPECT_EQ(logindCalls(logind), QStringList{});
}

TEST_F(SessionControlTest, WithoutASessionManagerLogindIsAskedInteractively) {
    Manager silentKde = kKde; // owns the name but serves none of it
    silentKde.methods = {};
    serve(m_sessionBus, silentKde);
    StandIn* logind = serve(m_systemBus, kLogind).standIn;
    EXPECT_TRUE(request(SessionAction::Reboot));
    EXPECT_TRUE(request(SessionAction::PowerOff));
    EXPECT_FALSE(request(SessionAction::LogOff)); // logind can only end a session by force
    EXPECT_EQ(logindCalls(logind),
              (QStringList{"org.freedesktop.login1.Manager.Reboot(b true) interactive",
                           "org.freedesktop.login1.Manager.PowerOff(b true) interactive"}));
}

TEST_F(SessionControlTest, NothingHappensWhereNobodyAnswers) {
    for (auto action : {SessionAction::LogOff, SessionAction::Reboot, SessionAction::PowerOff})
        EXPECT_FALSE(request(action));
    SessionControl disconnected(QDBusConnection("never connected"),
                                QDBusConnection("never connected"));
    EXPECT_FALSE(disconnected.request(SessionAction::PowerOff));
}

} // namespace
} // namespace telvorin
