#include "system_tray_shell.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>
#include <climits>

namespace telvorin {

SystemTrayShell::SystemTrayShell() {
    m_balloonTimer.setSingleShot(true);
    connect(&m_balloonTimer, &QTimer::timeout, this,
            [this] { balloonGone(TrayNotification::BalloonTimeOut); });
    connect(&m_icon, &QSystemTrayIcon::activated, this, &SystemTrayShell::activated);
    connect(&m_icon, &QSystemTrayIcon::messageClicked, this, [this] {
        // Qt closes the balloon on a click. Reported even after our time-out: Qt keeps a
        // balloon up while the mouse rests on it.
        m_balloonUp = false;
        forgetBalloon();
        report(TrayNotification::BalloonUserClick);
        // The button's release went to the balloon, which Qt keeps to itself.
        report(TrayNotification::LeftButtonUp);
    });
    // The xcb platform tells when the XEmbed notification area starts or goes away, as Qt's
    // own tray icon learns it; asking for the area once makes it watch. Its interface
    // object is a plain QObject subclass whose header Qt does not install.
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    const QByteArray changed =
        QMetaObject::normalizedSignature("systemTrayWindowChanged(QScreen*)");
    if (native && native->metaObject()->indexOfSignal(changed.constData()) >= 0) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(areaChanged()));
        available();
    }
}

SystemTrayShell::~SystemTrayShell() {
    // No reports from the icon while it is taken down.
    m_icon.disconnect(this);
    setReceiver({});
    takeDownBalloon();
}

bool SystemTrayShell::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayShell::supportsBalloons() const {
    return QSystemTrayIcon::supportsMessages();
}

bool SystemTrayShell::add(const QIcon& icon, const QString& tip) {
    if (!available())
        return false;
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    m_icon.show();
    return m_icon.isVisible();
}

bool SystemTrayShell::modify(const QIcon& icon, const QString& tip) {
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    return m_icon.isVisible();
}

bool SystemTrayShell::remove() {
    // Qt would leave the balloon up, still pointing at the icon.
    takeDownBalloon();
    m_icon.hide();
    if (m_balloonShown)
        balloonGone(TrayNotification::BalloonHide);
    return true;
}

void SystemTrayShell::showBalloon(const QString& title, const QString& text, TIconType icon,
                                  unsigned timeoutMs) {
    const int msecs = static_cast<int>(std::min<unsigned>(timeoutMs, INT_MAX));
    switch (icon) {
    case TIconType::itUser:
        m_icon.showMessage(title, text, m_icon.icon(), msecs);
        break;
    case TIconType::itInfo:
        m_icon.showMessage(title, text, QSystemTrayIcon::Information, msecs);
        break;
    case TIconType::itWarning:
        m_icon.showMessage(title, text, QSystemTrayIcon::Warning, msecs);
        break;
    case TIconType::itError:
        m_icon.showMessage(title, text, QSystemTrayIcon::Critical, msecs);
        break;
    case TIconType::itNone:
    case TIconType::itNoSound:
        m_icon.showMessage(title, text, QSystemTrayIcon::NoIcon, msecs);
        break;
    }
    m_balloonShown = true;
    m_balloonUp = true;
    const unsigned serial = ++m_balloonSerial;
    // Qt's balloon goes away by itself after `msecs`; none at all when 0.
    if (msecs > 0)
        m_balloonTimer.start(msecs);
    else
        m_balloonTimer.stop();
    // The shell tells of a shown balloon later, from its message loop.
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (m_balloonShown && serial == m_balloonSerial)
                report(TrayNotification::BalloonShow);
        },
        Qt::QueuedConnection);
}

void SystemTrayShell::hideBalloon() {
    takeDownBalloon();
    forgetBalloon();
}

void SystemTrayShell::takeDownBalloon() {
    if (!m_balloonUp || !m_icon.isVisible())
        return;
    m_balloonUp = false;
    // Where the desktop hosts StatusNotifierItems, Qt shows balloons as desktop
    // notifications that it cannot take down; an empty one would only add an empty
    // notification. They go away by themselves.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() &&
        bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")))
        return;
    // Qt's own balloon: an empty message takes it down.
    m_icon.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
}

void SystemTrayShell::popUpMenu(QMenu& menu) {
    menu.popup(QCursor::pos());
}

void SystemTrayShell::activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        report(TrayNotification::LeftButtonDown);
        report(TrayNotification::LeftButtonUp);
        break;
    case QSystemTrayIcon::DoubleClick:
        // As on a shell that reports both: the second press is the double click.
        report(TrayNotification::LeftButtonDblClk);
        report(TrayNotification::LeftButtonUp);
        break;
    case QSystemTrayIcon::Context:
        report(TrayNotification::RightButtonDown);
        report(TrayNotification::RightButtonUp);
        report(TrayNotification::ContextMenu);
        break;
    case QSystemTrayIcon::MiddleClick:
        report(TrayNotification::MiddleButtonDown);
        report(TrayNotification::MiddleButtonUp);
        break;
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void SystemTrayShell::areaChanged() {
    if (available()) {
        report(TrayNotification::AreaCreated);
        return;
    }
    // Hidden here, so that only the component puts the icon into the next area.
    m_balloonUp = false;
    m_icon.hide();
    balloonGone(TrayNotification::BalloonHide);
    report(TrayNotification::AreaGone);
}

void SystemTrayShell::balloonGone(TrayNotification why) {
    if (!m_balloonShown)
        return;
    forgetBalloon();
    report(why);
}

void SystemTrayShell::forgetBalloon() {
    m_balloonTimer.stop();
    m_balloonShown = false;
    ++m_balloonSerial;
}

} // namespace telvorin
