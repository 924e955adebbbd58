#include "system_tray_shell.h"

#include <QGuiApplication>

namespace telvorin {
namespace {

// How long a balloon waits for the notification area to place the icon, and how often it
// looks meanwhile: the area embeds the icon a moment after it is shown.
constexpr auto kPlacementPatience = std::chrono::seconds(2);
constexpr auto kPlacementStep = std::chrono::milliseconds(50);

// The size of the tray icon's own picture in a balloon: the largest mako shows unscaled
// by default.
constexpr int kBalloonIconSize = 64;

} // namespace

SystemTrayShell::SystemTrayShell(QDBusConnection bus) : m_item(bus), m_notifications(bus) {
    m_placementTimer.setSingleShot(true);
    m_placementTimer.setInterval(kPlacementStep);
    connect(&m_placementTimer, &QTimer::timeout, this, &SystemTrayShell::showPendingMessage);
    connect(&m_item, &StatusNotifierItem::activated, this, &TrayShell::activated);
    connect(&m_item, &StatusNotifierItem::hostChanged, this, [this](bool available) {
        if (!available)
            m_item.hide();
        areaChanged();
    });
    connect(&m_notifications, &DesktopNotifications::clicked, this, &TrayShell::messageClicked);
    if (!m_item.hostAvailable())
        qtIcon();
}

SystemTrayShell::~SystemTrayShell() {
    if (m_icon)
        m_icon->disconnect(this);
    hideMessage();
}

QSystemTrayIcon* SystemTrayShell::qtIcon() {
    if (m_icon)
        return m_icon.get();
    m_icon = std::make_unique<QSystemTrayIcon>();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &TrayShell::activated);
    connect(m_icon.get(), &QSystemTrayIcon::messageClicked, this, [this] {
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
        QSystemTrayIcon::isSystemTrayAvailable();
    }
    return m_icon.get();
}

bool SystemTrayShell::qtAreaAvailable() const {
    return m_icon && QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayShell::isAvailable() const {
    return m_item.hostAvailable() || qtAreaAvailable();
}

bool SystemTrayShell::supportsMessages() const {
    // Without a notification service the texts still reach the hover tip.
    if (m_item.hostAvailable())
        return true;
    return m_icon && QSystemTrayIcon::supportsMessages();
}

bool SystemTrayShell::show(const QIcon& icon, const QString& tip) {
    if (m_item.hostAvailable()) {
        if (m_icon) {
            hideMessage();
            m_icon->hide();
        }
        return m_item.show(icon, tip);
    }
    hideMessage();
    m_item.hide();
    QSystemTrayIcon* qt = qtIcon();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    qt->setIcon(icon);
    qt->setToolTip(tip);
    qt->show();
    return qt->isVisible();
}

void SystemTrayShell::hide() {
    // Qt would leave the balloon up, still pointing at the icon.
    hideMessage();
    if (m_icon)
        m_icon->hide();
    m_item.hide();
}

void SystemTrayShell::showMessage(const QString& title, const QString& text, TIconType icon,
                                  int msecs) {
    if (m_item.shown()) {
        m_item.setMessage(title, text);
        if (!m_notifications.available())
            return;
        switch (icon) {
        case TIconType::Info:
            m_notifications.show(title, text, QStringLiteral("dialog-information"), msecs);
            break;
        case TIconType::Warning:
            m_notifications.show(title, text, QStringLiteral("dialog-warning"), msecs);
            break;
        case TIconType::Error:
            m_notifications.show(title, text, QStringLiteral("dialog-error"), msecs);
            break;
        case TIconType::User:
            m_notifications.show(
                title, text, QString(), msecs,
                m_item.icon().pixmap(QSize(kBalloonIconSize, kBalloonIconSize)).toImage());
            break;
        case TIconType::None:
            m_notifications.show(title, text, QString(), msecs);
            break;
        }
        return;
    }
    if (!m_icon)
        return;
    m_pending = PendingMessage{title, text, icon, msecs,
                               std::chrono::steady_clock::now() + kPlacementPatience};
    showPendingMessage();
}

void SystemTrayShell::showPendingMessage() {
    if (!m_pending || !m_icon)
        return;
    // Until the area has taken the icon in, Qt gives it no place (or the origin of its own
    // window); a panel whose first icon really sits at the origin only waits the patience.
    const QRect place = m_icon->geometry();
    const bool placed = !place.isEmpty() && !place.topLeft().isNull();
    if (!placed && std::chrono::steady_clock::now() < m_pending->giveUpAt) {
        m_placementTimer.start();
        return;
    }
    const PendingMessage message = *std::exchange(m_pending, std::nullopt);
    const QString& title = message.title;
    const QString& text = message.text;
    const int msecs = message.msecs;
    switch (message.icon) {
    case TIconType::User:
        m_icon->showMessage(title, text, m_icon->icon(), msecs);
        break;
    case TIconType::Info:
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, msecs);
        break;
    case TIconType::Warning:
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning, msecs);
        break;
    case TIconType::Error:
        m_icon->showMessage(title, text, QSystemTrayIcon::Critical, msecs);
        break;
    case TIconType::None:
        m_icon->showMessage(title, text, QSystemTrayIcon::NoIcon, msecs);
        break;
    }
    m_messageUp = true;
}

void SystemTrayShell::hideMessage() {
    m_pending.reset();
    m_placementTimer.stop();
    m_notifications.close();
    if (!m_messageUp || !m_icon || !m_icon->isVisible())
        return;
    m_messageUp = false;
    // Qt's own balloon: an empty message takes it down.
    m_icon->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
}

void SystemTrayShell::areaChanged() {
    // With the watcher gone, Qt's icon may now be made without going onto the bus.
    if (!m_item.hostAvailable())
        qtIcon();
    const bool available = isAvailable();
    if (!available) {
        // Hidden here, so that only the tray icon puts the icon into the next area.
        m_messageUp = false;
        m_pending.reset();
        if (m_icon)
            m_icon->hide();
    }
    emit availabilityChanged(available);
}

} // namespace telvorin
