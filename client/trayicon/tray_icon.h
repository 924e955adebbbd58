#pragma once

#include "tray_shell.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

namespace telvorin {

// One icon in the desktop's notification area with its hover tip and a balloon beside
// it; clicks and the area coming and going are reported as QSystemTrayIcon reports them.
// Knows nothing of the rest of the client.
//
// An icon asked to be visible appears as soon as a notification area exists, also one
// that starts later or anew; while there is none, Visible is false. Tip, Text, IconType,
// Timeout and AutoBalloon take effect at the next call that uses them: a new Tip or Icon
// reaches the icon only at the next SetVisible(true), while a new Tip is the next
// balloon's title.
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeout = 10000;

    // On the desktop's notification area (needs a QApplication).
    explicit TTrayIcon(QObject* owner = nullptr);
    explicit TTrayIcon(std::unique_ptr<TrayShell> shell, QObject* owner = nullptr);
    // Takes the icon out of the notification area.
    ~TTrayIcon() override;

    // The icon is in the notification area. Setting true on a shown icon refreshes its
    // image and tip and, with AutoBalloon, shows the balloon again.
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);

    // A balloon is shown, or was asked for and has neither timed out nor been clicked.
    bool BalloonVisible() const { return m_balloonVisible; }
    void SetBalloonVisible(bool value);

    const QIcon& Icon() const { return m_icon; }
    void SetIcon(const QIcon& icon) { m_icon = icon; }
    // Hover tip of the icon, and title of every balloon.
    const QString& Tip() const { return m_tip; }
    void SetTip(const QString& tip) { m_tip = tip; }
    // Balloon text.
    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    TIconType IconType() const { return m_iconType; }
    void SetIconType(TIconType type) { m_iconType = type; }
    int Timeout() const { return m_timeout; }
    void SetTimeout(int milliseconds) { m_timeout = milliseconds; }
    // Show the balloon every time the icon is (re)shown.
    bool AutoBalloon() const { return m_autoBalloon; }
    void SetAutoBalloon(bool value) { m_autoBalloon = value; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // The user clicked the balloon.
    void messageClicked();
    // The notification area came, and the icon with it if asked for, or went.
    void availabilityChanged(bool available);

private:
    void putIcon();
    void forgetBalloon();
    void areaChanged(bool available);

    std::unique_ptr<TrayShell> m_shell;
    QTimer m_balloonTimer;
    bool m_autoBalloon = false;
    bool m_visible = false;
    bool m_wanted = false; // Visible was asked for, area or not
    bool m_balloonVisible = false;
    QIcon m_icon;
    QString m_tip;
    QString m_text;
    TIconType m_iconType = TIconType::None;
    int m_timeout = kDefaultTimeout;
};

} // namespace telvorin
