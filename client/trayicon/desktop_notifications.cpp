/*
 * Talks to the freedesktop notification service over D-Bus. show and showTransient build the hints
 * and call notify, which sends Notify asynchronously with m_id as the id to replace, so a new
 * notification takes the place of the one on screen. Replies can arrive after later calls, so each
 * call gets a number from m_sent. Only the newest reply may set m_id or report a failure. close()
 * records m_closedAt so that a reply to an earlier call closes that notification on arrival. The
 * ActionInvoked and NotificationClosed signals turn a click into clicked() and keep m_id current.
 */
#include "desktop_notifications.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace telvorin {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage methodCall(const QString& method) {
    const QString service = QString::fromLatin1(DesktopNotifications::kService);
    return QDBusMessage::createMethodCall(service, kPath, service, method);
}

// The "image-data" hint: width, height, row stride, alpha, bits per sample, samples per
// pixel, then RGBA bytes, not premultiplied.
QVariant imageData(const QImage& image) {
    // Converting first makes the bytes match the hint's claim of four 8-bit samples per pixel. The
    // stride is sent as it is because rows may be padded past width × 4.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    argument.endStructure();
    return QVariant::fromValue(argument);
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* owner)
    : QObject(owner), m_bus(std::move(bus)) {
    const QString service = QString::fromLatin1(kService);
    m_bus.connect(service, kPath, service, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, kPath, service, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() {
    m_bus.disconnect(QString::fromLatin1(kService), kPath, QString::fromLatin1(kService),
                     QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.disconnect(QString::fromLatin1(kService), kPath, QString::fromLatin1(kService),
                     QStringLiteral("NotificationClosed"), this,
                     SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotifications::available() const {
    if (!m_bus.isConnected())
        return false;
    const QString service = QString::fromLatin1(kService);
    QDBusConnectionInterface* bus = m_bus.interface();
    // A service the bus can start on demand also counts as available. The list comes from a
    // synchronous call.
    return bus->isServiceRegistered(service) ||
           bus->activatableServiceNames().value().contains(service);
}

void DesktopNotifications::show(const QString& title, const QString& text, const QString& icon,
                                int msecs, const QImage& image) {
    QVariantMap hints;
    if (!image.isNull())
        hints.insert(QStringLiteral("image-data"), imageData(image));
    // The default action is what a click on the notification does; its label rarely shows.
    notify(title, text, icon, {kDefaultAction, title}, hints, msecs);
}

void DesktopNotifications::showTransient(const QString& text, int msecs) {
    const QVariantMap hints{{QStringLiteral("transient"), true},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(0)}};
    notify(text, QString(), QString(), {}, hints, msecs);
}

void DesktopNotifications::notify(const QString& title, const QString& text, const QString& icon,
                                  const QStringList& actions, const QVariantMap& hints, int msecs) {
    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    // The arguments follow the Notify signature: application name, id to replace (0 for a new
    // one), icon, summary, body, actions, hints, timeout.
    notify << QStringLiteral("Telvorin") << m_id << icon << title << text << actions << hints
           << msecs;
    const quint64 sent = ++m_sent;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, sent](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (!reply.isValid()) {
                    if (sent == m_sent)
                        emit failed(reply.error().message());
                    return;
                }
                // For example, calls 1 to 3 are sent, close() sets m_closedAt to 3, and then reply
                // 2 arrives. Since 2 <= 3, its notification is closed.
                if (sent <= m_closedAt) {
                    // Taken down before its number came.
                    QDBusMessage close = methodCall(QStringLiteral("CloseNotification"));
                    close << reply.value();
                    m_bus.asyncCall(close);
                } else if (sent == m_sent) {
                    m_id = reply.value();
                }
                // An older one, overtaken before its number came, expires by itself.
            });
}

void DesktopNotifications::close() {
    m_closedAt = m_sent;
    // m_id is 0 while nothing is shown or while the newest Notify has not answered. m_closedAt
    // covers the second case.
    if (m_id == 0)
        return;
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
    call << m_id;
    m_bus.asyncCall(call);
    m_id = 0;
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    // Only a click on the notification now shown counts. One replaced in the meantime keeps its
    // old id and is ignored.
    if (id == 0 || id != m_id || action != kDefaultAction)
        return;
    // A click has done its work; some services (mako asked by makoctl, as keyboard users
    // do) leave the notification up after reporting it.
    close();
    emit clicked();
}

void DesktopNotifications::notificationClosed(uint id, uint) {
    if (id != 0 && id == m_id)
        m_id = 0;
}

} // namespace telvorin
