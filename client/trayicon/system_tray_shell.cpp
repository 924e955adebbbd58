#include "system_tray_shell.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QGuiApplication>

namespace telvorin {
namespace {

// Qt chooses between its StatusNotifierItem and the XEmbed tray once per process, at its first
// tray icon, by whether a StatusNotifier host is registered then; it never chooses again.
bool qtTrayOnBus() {
    static const bool onBus = [] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        const QString service = QString::fromLatin1(StatusNotifierItem::kWatcherService);
        QDBusInterface watcher(service, QStringLiteral("/StatusNotifierWatcher"), service, bus);
        return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return onBus;
}

} // namespace

SystemTrayShell::SystemTrayShell(QDBusConnection bus)
    : m_qtOnBus(qtTrayOnBus()), m_item(std::move(bus)) {
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayShell::activated);
    // Where Qt's icon is on the bus already, it follows the watcher itself.
    if (!m_qtOnBus) {
        connect(&m_item, &StatusNotifierItem::activated, this, &TrayShell::activated);
        connect(&m_item, &StatusNotifierItem::hostChanged, this, [this](bool available) {
            if (!available)
                m_item.hide();
            areaChanged();
        });
    }
    connect(&m_icon, &QSystemTrayIcon::messageClicked, this, [this] {
        // Qt closes the balloon on a click.
        m_messageUp = false;
        emit messageClicked();
    });
    // The xcb platform tells when the XEmbed notification area starts or goes away, as Qt's
    // own tray icon learns it; asking for the area once makes it watch. Its interface
    // object is a plain QObject subclass whose header Qt does not install.
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    const QByteArray changed =
        QMetaObject::normalizedSignature("systemTrayWindowChanged(QScreen*)");
    if (native && native->metaObject()->indexOfSignal(changed.constData()) >= 0) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(areaChanged()));
        isAvailable();
    }
}

SystemTrayShell::~SystemTrayShell() {
    m_icon.disconnect(this);
    hideMessage();
}

bool SystemTrayShell::onItem() const {
    return !m_qtOnBus && m_item.hostAvailable();
}

bool SystemTrayShell::isAvailable() const {
    return onItem() || QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayShell::supportsMessages() const {
    return !onItem() && QSystemTrayIcon::supportsMessages();
}

bool SystemTrayShell::show(const QIcon& icon, const QString& tip) {
    if (onItem()) {
        hideMessage();
        m_icon.hide();
        return m_item.show(icon, tip);
    }
    m_item.hide();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    m_icon.show();
    return m_icon.isVisible();
}

void SystemTrayShell::hide() {
    // Qt would leave the balloon up, still pointing at the icon.
    hideMessage();
    m_icon.hide();
    m_item.hide();
}

void SystemTrayShell::showMessage(const QString& title, const QString& text, TIconType icon,
                                  int msecs) {
    switch (icon) {
    case TIconType::User:
        m_icon.showMessage(title, text, m_icon.icon(), msecs);
        break;
    case TIconType::Info:
        m_icon.showMessage(title, text, QSystemTrayIcon::Information, msecs);
        break;
    case TIconType::Warning:
        m_icon.showMessage(title, text, QSystemTrayIcon::Warning, msecs);
        break;
    case TIconType::Error:
        m_icon.showMessage(title, text, QSystemTrayIcon::Critical, msecs);
        break;
    case TIconType::None:
        m_icon.showMessage(title, text, QSystemTrayIcon::NoIcon, msecs);
        break;
    }
    m_messageUp = true;
}

void SystemTrayShell::hideMessage() {
    if (!m_messageUp || !m_icon.isVisible())
        return;
    m_messageUp = false;
    // Where the desktop hosts StatusNotifierItems, Qt shows balloons as desktop
    // notifications that it cannot take down; an empty one would only add an empty
    // notification. They go away by themselves.
    if (m_qtOnBus)
        return;
    // Qt's own balloon: an empty message takes it down.
    m_icon.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
}

void SystemTrayShell::areaChanged() {
    const bool available = isAvailable();
    if (!available) {
        // Hidden here, so that only the tray icon puts the icon into the next area.
        m_messageUp = false;
        m_icon.hide();
    }
    emit availabilityChanged(available);
}

} // namespace telvorin
