#pragma once

#include "status_notifier_item.h"
#include "tray_shell.h"

#include <QDBusConnection>
#include <QSystemTrayIcon>

namespace telvorin {

// The notification area through QSystemTrayIcon: an XEmbed tray on X11, a
// StatusNotifierItem where the desktop has one. Needs a QApplication. The XEmbed area and
// the StatusNotifier watcher on `bus` are both watched, so that one starting later or anew
// gets the icon; with both, the icon goes to the StatusNotifier host.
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

private:
    // The icon goes to our own StatusNotifierItem rather than to Qt's.
    bool onItem() const;

    const bool m_qtOnBus; // Qt's icon is a StatusNotifierItem itself
    QSystemTrayIcon m_icon;
    StatusNotifierItem m_item;
    bool m_messageUp = false; // Qt may still show one
};

} // namespace telvorin
