#pragma once

#include "desktop_notifications.h"
#include "status_notifier_item.h"
#include "tray_shell.h"

#include <QDBusConnection>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace telvorin {

// The desktop's notification area: a StatusNotifier host (waybar, Plasma, GNOME's
// AppIndicator extension) through its watcher on `bus`, else the XEmbed tray of X11 through
// QSystemTrayIcon. Needs a QApplication. Both are watched, so that an area starting later or
// anew gets the icon; with both, the icon goes to the StatusNotifier host. There, balloons
// are the desktop's notifications, and their texts also the icon's hover tip.
class SystemTrayShell : public TrayShell {
    Q_OBJECT
public:
    explicit SystemTrayShell(QDBusConnection bus = QDBusConnection::sessionBus());
    ~SystemTrayShell() override;

    bool isAvailable() const override;
    bool supportsMessages() const override;
    bool show(const QIcon& icon, const QString& tip) override;
    void hide() override;
    void showMessage(const QString& title, const QString& text, TIconType icon, int msecs) override;
    void hideMessage() override;

private slots:
    void areaChanged();
    void showPendingMessage();

private:
    // Qt's icon, made only while no StatusNotifier watcher runs: Qt chooses between the bus
    // and the XEmbed tray once per process, at its first icon, and would otherwise put a
    // second icon of its own on the bus.
    QSystemTrayIcon* qtIcon();
    bool qtAreaAvailable() const;

    StatusNotifierItem m_item;
    DesktopNotifications m_notifications;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    bool m_messageUp = false; // Qt may still show one

    // A balloon asked for before the area has placed the icon: Qt points it at the icon's
    // place, so it waits for one, a little while at most.
    struct PendingMessage {
        QString title;
        QString text;
        TIconType icon;
        int msecs;
        std::chrono::steady_clock::time_point giveUpAt;
    };
    std::optional<PendingMessage> m_pending;
    QTimer m_placementTimer;
};

} // namespace telvorin
