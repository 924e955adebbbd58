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
    return bus->isServiceRegistered(service) ||
           bus->activatableServiceNames().value().contains(service);
}

void DesktopNotifications::show(const QString& title, const QString& text, const QString& icon,
                                int msecs, const QImage& image) {
    QDBusMessage notify = methodCall(QStringLiteral("Notify"));
    QVariantMap hints;
    if (!image.isNull())
        hints.insert(QStringLiteral("image-data"), imageData(image));
    // The default action is what a click on the notification does; its label rarely shows.
    notify << QStringLiteral("Telvorin") << m_id << icon << title << text
           << QStringList{kDefaultAction, title} << hints << msecs;
    m_waiting = true;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (!reply.isValid())
                    return;
                if (m_waiting) {
                    m_waiting = false;
                    m_id = reply.value();
                    return;
                }
                // Taken down before its number came.
                QDBusMessage close = methodCall(QStringLiteral("CloseNotification"));
                close << reply.value();
                m_bus.asyncCall(close);
            });
}

void DesktopNotifications::close() {
    m_waiting = false;
    if (m_id == 0)
        return;
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
    call << m_id;
    m_bus.asyncCall(call);
    m_id = 0;
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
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
