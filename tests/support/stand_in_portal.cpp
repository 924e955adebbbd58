#include "stand_in_portal.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QThread>

namespace telvorin::test {
namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

QVariantMap mapOf(const QVariant& value) {
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
}

} // namespace

const QString StandInPortal::kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString StandInPortal::kPath = QStringLiteral("/org/freedesktop/portal/desktop");

bool StandInPortal::serve(QDBusConnection bus, QThread* thread) {
    m_bus = bus;
    moveToThread(thread);
    return m_bus.registerVirtualObject(kPath, this, QDBusConnection::SubPath) &&
           m_bus.registerService(kService);
}

void StandInPortal::withdraw() {
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

bool StandInPortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    std::unique_lock lock(m_mutex);
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        if (arguments.value(0).toString() != kRemoteDesktop) {
            connection.send(message.createErrorReply(QDBusError::UnknownInterface, "none"));
            return true;
        }
        const QVariantMap properties{{"AvailableDeviceTypes", m_behaviour.deviceTypes},
                                     {"version", m_behaviour.version}};
        connection.send(message.createReply(QVariant(properties)));
        return true;
    }
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session")) {
        m_calls.append(member);
        connection.send(message.createReply());
        return true;
    }
    if (member.startsWith(QLatin1String("Notify"))) {
        QStringList values;
        for (qsizetype i = 2; i < arguments.size(); ++i)
            values.append(arguments[i].toString());
        const bool ours =
            arguments.value(0).value<QDBusObjectPath>().path() == m_session && !m_closed;
        m_calls.append(member + '(' + values.join(',') + ')' + (ours ? "" : " elsewhere"));
        connection.send(message.createReply());
        return true;
    }
    const QString sender = message.service().mid(1).replace('.', '_');
    const QVariantMap options = mapOf(arguments.constLast());
    const QString request =
        kPath + "/request/" + sender + '/' + options.value("handle_token").toString();
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    if (member == QLatin1String("CreateSession")) {
        m_session =
            kPath + "/session/" + sender + '/' + options.value("session_handle_token").toString();
        m_closed = false;
        // xdg-desktop-portal hands the session's path over as a string.
        respond(connection, request, 0, {{"session_handle", m_session}});
    } else if (member == QLatin1String("SelectDevices")) {
        m_selectOptions = options;
        respond(connection, request, 0, {});
    } else if (member == QLatin1String("Start")) {
        m_startRequest = request;
        if (!m_behaviour.holdStart)
            answerStart(connection);
    }
    return true;
}

void StandInPortal::answerStart() {
    std::lock_guard lock(m_mutex);
    answerStart(m_bus);
}

void StandInPortal::answerStart(const QDBusConnection& connection) {
    QVariantMap results;
    if (m_behaviour.startResponse == 0)
        results.insert("devices", m_behaviour.granted);
    if (!m_behaviour.restoreToken.isEmpty())
        results.insert("restore_token", m_behaviour.restoreToken);
    respond(connection, m_startRequest, m_behaviour.startResponse, results);
}

void StandInPortal::closeSession() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    QDBusMessage closed = QDBusMessage::createSignal(
        m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed << QVariantMap();
    m_bus.send(closed);
}

QStringList StandInPortal::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QVariantMap StandInPortal::selectOptions() const {
    std::lock_guard lock(m_mutex);
    return m_selectOptions;
}

bool StandInPortal::started() const {
    std::lock_guard lock(m_mutex);
    return !m_startRequest.isEmpty();
}

void StandInPortal::respond(const QDBusConnection& connection, const QString& request,
                            std::uint32_t response, const QVariantMap& results) {
    QDBusMessage signal = QDBusMessage::createSignal(
        request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    signal << response << results;
    connection.send(signal);
}

} // namespace telvorin::test
