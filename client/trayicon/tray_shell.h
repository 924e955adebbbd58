#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QMenu;

namespace telvorin {

// What the notification area tells about its icon: the mouse on the icon, keyboard
// selection, what became of the balloon, and that the area itself came or went.
enum class TrayNotification {
    ContextMenu,
    MouseMove,
    LeftButtonDown,
    LeftButtonUp,
    LeftButtonDblClk,
    RightButtonDown,
    RightButtonUp,
    RightButtonDblClk,
    MiddleButtonDown,
    MiddleButtonUp,
    MiddleButtonDblClk,
    Select,
    KeySelect,
    BalloonShow,
    BalloonHide,
    BalloonTimeOut,
    BalloonUserClick,
    AreaCreated, // a notification area started, after the program or anew
    AreaGone,    // it went away, and the icon with it
};

// The icon drawn inside a balloon.
enum class TIconType { itNone, itInfo, itWarning, itError, itUser, itNoSound };

// The desktop's notification area as the tray icon component needs it: one icon, its
// hover tip and one balloon. Answers come back through the receiver, on the main thread.
class TrayShell {
public:
    using Receiver = std::function<void(TrayNotification)>;

    virtual ~TrayShell() = default;

    // Whether the desktop has a notification area at all.
    virtual bool available() const = 0;
    // Whether it can show balloons beside the icon.
    virtual bool supportsBalloons() const = 0;

    // The icon appears; false when the notification area refused it.
    virtual bool add(const QIcon& icon, const QString& tip) = 0;
    // The shown icon gets a new image and tip.
    virtual bool modify(const QIcon& icon, const QString& tip) = 0;
    // The icon goes away; false when the notification area refused.
    virtual bool remove() = 0;

    // `timeoutMs` is a wish; the desktop may keep the balloon shorter or longer.
    virtual void showBalloon(const QString& title, const QString& text, TIconType icon,
                             unsigned timeoutMs) = 0;
    virtual void hideBalloon() = 0;

    // Pops `menu` up at the mouse pointer.
    virtual void popUpMenu(QMenu& menu) = 0;

    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

protected:
    void report(TrayNotification notification) const {
        if (m_receiver)
            m_receiver(notification);
    }

private:
    Receiver m_receiver;
};

} // namespace telvorin
