#pragma once

#include "tray_shell.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace telvorin {

// One icon in the desktop's notification area with its hover tip and a balloon beside
// it; what the desktop reports about the icon comes back as the events below. Knows
// nothing of the rest of the client.
//
// Set the properties, then call Loaded(): until then Visible and BalloonVisible are only
// remembered. An icon asked to be visible appears as soon as a notification area exists,
// also one that starts later or anew; while there is none, Visible is false.
//
// Tip, Text, IconType, Timeout, AutoBalloon, PopupMenu and the events take effect at the
// next call that uses them; in particular a new Tip or Icon reaches the hover tip only at
// the next SetVisible(true), while a new Tip is the next balloon's title.
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    using TMouseNotifyEvent = std::function<void(TTrayIcon& sender, TrayNotification msg)>;
    using TNotifyMessageEvent =
        std::function<void(TTrayIcon& sender, Qt::MouseButton button, TrayNotification msg)>;

    static constexpr unsigned kDefaultTimeout = 10000;
    // What the notification area shows at most, in characters.
    static constexpr int kTipLength = 127;
    static constexpr int kShortTipLength = 63; // without balloons (ShellVersion50 false)
    static constexpr int kBalloonTitleLength = 63;
    static constexpr int kBalloonTextLength = 255;

    // On the desktop's notification area (needs a QApplication).
    explicit TTrayIcon(QObject* owner = nullptr);
    TTrayIcon(std::unique_ptr<TrayShell> shell, QObject* owner = nullptr);
    // Takes the icon out of the notification area.
    ~TTrayIcon() override;

    // All properties are set: adds the icon if Visible was set.
    void Loaded();

    // Whether the desktop has a notification area at all; without one the icon cannot be
    // shown and Visible stays false, so the program should show a window instead.
    bool NotificationAreaAvailable() const;

    // Long tips and balloons, where the notification area can show balloons.
    bool ShellVersion50() const { return m_shellVersion50; }
    void SetShellVersion50(bool value);

    // The icon is in the notification area. Setting true on a shown icon refreshes its
    // image and tip and, with AutoBalloon, shows the balloon again.
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);

    // A balloon is shown, or was asked for and not yet reported gone.
    bool BalloonVisible() const { return m_balloonVisible; }
    void SetBalloonVisible(bool value);

    const QIcon& Icon() const { return m_icon; }
    // A null icon puts the desktop's default application icon back.
    virtual void SetIcon(const QIcon& icon);

    // Hover tip of the icon, and title of every balloon.
    const QString& Tip() const { return m_tip; }
    void SetTip(const QString& tip) { m_tip = tip; }
    // Balloon text.
    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    TIconType IconType() const { return m_iconType; }
    void SetIconType(TIconType type) { m_iconType = type; }
    unsigned Timeout() const { return m_timeout; }
    void SetTimeout(unsigned milliseconds) { m_timeout = milliseconds; }
    // Show the balloon every time the icon is (re)shown.
    bool AutoBalloon() const { return m_autoBalloon; }
    void SetAutoBalloon(bool value) { m_autoBalloon = value; }
    // Popped up at the pointer on a right-button press; not owned.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // What the notification area reported; runs the event that belongs to it.
    void Notify(TrayNotification msg);

    TrayShell& Shell() { return *m_shell; }

    // Each optional.
    TMouseNotifyEvent OnContextMenu;
    TMouseNotifyEvent OnMouseMove;
    TNotifyMessageEvent OnButtonDblClick;
    TNotifyMessageEvent OnButtonDown;
    TNotifyMessageEvent OnButtonUp;
    TMouseNotifyEvent OnSelect;
    TMouseNotifyEvent OnKeySelect;
    TMouseNotifyEvent OnBalloonShow;
    TMouseNotifyEvent OnBalloonHide;
    TMouseNotifyEvent OnBalloonTimeOut;
    TMouseNotifyEvent OnBalloonUserClick;
    // The notification area came (AreaCreated, the icon is back if asked for) or went.
    TMouseNotifyEvent OnAreaChange;

private:
    // Puts the icon into the notification area, or refreshes it there.
    void putIcon();
    void run(const TMouseNotifyEvent& event, TrayNotification msg);
    void run(const TNotifyMessageEvent& event, Qt::MouseButton button, TrayNotification msg);

    std::unique_ptr<TrayShell> m_shell;
    bool m_loaded = false;
    bool m_autoBalloon = false;
    bool m_shellVersion50 = false;
    bool m_visible = false;
    bool m_wanted = false; // Visible was asked for, area or not
    bool m_balloonVisible = false;
    QIcon m_icon;
    QString m_tip;
    QString m_text;
    TIconType m_iconType = TIconType::itNone;
    unsigned m_timeout = kDefaultTimeout;
    QMenu* m_popupMenu = nullptr;
};

} // namespace telvorin
