#pragma once

#include "tray_shell.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

namespace telvorin {

// The notification area through QSystemTrayIcon: an XEmbed tray on X11, a
// StatusNotifierItem where the desktop has one. Needs a QApplication.
//
// Qt reports a click, not the press and release apart; each click is passed on as the
// press and the release of its button, and a click on the balloon as the balloon's click
// and the release of the left button, as the notification area of Windows reports them.
// Qt reports no balloon time-out either: a timer of our own stands in for it. On X11 the
// XEmbed notification area is watched, so that one starting later gets the icon.
class SystemTrayShell : public QObject, public TrayShell {
    Q_OBJECT
public:
    SystemTrayShell();
    ~SystemTrayShell() override;

    bool available() const override;
    bool supportsBalloons() const override;
    bool add(const QIcon& icon, const QString& tip) override;
    bool modify(const QIcon& icon, const QString& tip) override;
    bool remove() override;
    void showBalloon(const QString& title, const QString& text, TIconType icon,
                     unsigned timeoutMs) override;
    void hideBalloon() override;
    void popUpMenu(QMenu& menu) override;

    // For tests that look at the real icon.
    QSystemTrayIcon& trayIcon() { return m_icon; }

private slots:
    void areaChanged();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void balloonGone(TrayNotification why);
    void takeDownBalloon();
    void forgetBalloon();

    QSystemTrayIcon m_icon;
    QTimer m_balloonTimer;
    bool m_balloonShown = false; // as far as the component knows
    bool m_balloonUp = false;    // Qt may still show it, time-out or not
    // Tells a late "shown" report of an earlier balloon from the present one.
    unsigned m_balloonSerial = 0;
};

} // namespace telvorin
