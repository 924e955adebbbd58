#include "session_control.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace telvorin {
namespace {

struct Call {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    QVariantList arguments;
};

constexpr int kManagerTimeoutMs = 5000;

const char kGnome[] = "org.gnome.SessionManager";
const char kGnomePath[] = "/org/gnome/SessionManager";
const char kKde[] = "org.kde.Shutdown";
const char kKdePath[] = "/Shutdown";
const char kXfce[] = "org.xfce.SessionManager";
const char kXfcePath[] = "/org/xfce/SessionManager";
const char kXfceInterface[] = "org.xfce.Session.Manager";

// In order of preference. None of them asks the user to confirm where a quieter form
// exists (GNOME's Logout mode 1 is "no confirmation", still subject to inhibitors).
QList<Call> sessionManagerCalls(SessionAction action) {
    switch (action) {
    case SessionAction::LogOff:
        return {
            {kGnome, kGnomePath, kGnome, "Logout", {QVariant::fromValue(1u)}},
            {kKde, kKdePath, kKde, "logout", {}},
            {kXfce, kXfcePath, kXfceInterface, "Logout", {false, true}},
        };
    case SessionAction::Reboot:
        return {
            {kGnome, kGnomePath, kGnome, "RequestReboot", {}},
            {kGnome, kGnomePath, kGnome, "Reboot", {}},
            {kKde, kKdePath, kKde, "logoutAndReboot", {}},
            {kXfce, kXfcePath, kXfceInterface, "Restart", {true}},
        };
    case SessionAction::PowerOff:
        return {
            {kGnome, kGnomePath, kGnome, "RequestShutdown", {}},
            {kGnome, kGnomePath, kGnome, "Shutdown", {}},
            {kKde, kKdePath, kKde, "logoutAndShutdown", {}},
            {kXfce, kXfcePath, kXfceInterface, "Shutdown", {true}},
        };
    }
    return {};
}

// Errors that mean "nobody here does that", as opposed to a manager that declined.
bool notServed(const QDBusMessage& reply) {
    static const QStringList kAbsent = {
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
    };
    return kAbsent.contains(reply.errorName());
}

bool registered(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected())
        return false;
    const QDBusConnectionInterface* daemon = bus.interface();
    return daemon && daemon->isServiceRegistered(service).value();
}

QDBusMessage message(const Call& call) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QLatin1String(call.service), QLatin1String(call.path),
                                       QLatin1String(call.interface), QLatin1String(call.method));
    message.setArguments(call.arguments);
    return message;
}

} // namespace

SessionControl::SessionControl()
    : SessionControl(QDBusConnection::sessionBus(), QDBusConnection::systemBus()) {}

SessionControl::SessionControl(QDBusConnection sessionBus, QDBusConnection systemBus)
    : m_sessionBus(std::move(sessionBus)), m_systemBus(std::move(systemBus)) {}

bool SessionControl::request(SessionAction action) {
    for (const Call& call : sessionManagerCalls(action)) {
        if (!registered(m_sessionBus, QLatin1String(call.service)))
            continue;
        const QDBusMessage reply =
            m_sessionBus.call(message(call), QDBus::Block, kManagerTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        // A manager that is there and declines, or does not answer, has the last word:
        // going round it to logind would override the applications it asked.
        if (!notServed(reply))
            return false;
    }

    if (action == SessionAction::LogOff)
        return false;
    const Call logind{"org.freedesktop.login1",
                      "/org/freedesktop/login1",
                      "org.freedesktop.login1.Manager",
                      action == SessionAction::Reboot ? "Reboot" : "PowerOff",
                      {true}};
    if (!registered(m_systemBus, QLatin1String(logind.service)))
        return false;
    QDBusMessage request = message(logind);
    request.setInteractiveAuthorizationAllowed(true);
    // Authorisation may wait for the user as long as it likes; the client must not.
    return m_systemBus.send(request);
}

} // namespace telvorin
