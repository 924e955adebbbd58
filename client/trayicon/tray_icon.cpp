#include "tray_icon.h"

#include "system_tray_shell.h"

#include <QApplication>
#include <QStyle>

namespace telvorin {
namespace {

QIcon defaultApplicationIcon() {
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

// The first `length` characters, without splitting a surrogate pair.
QString cut(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

TTrayIcon::TTrayIcon(QObject* owner) : TTrayIcon(std::make_unique<SystemTrayShell>(), owner) {}

TTrayIcon::TTrayIcon(std::unique_ptr<TrayShell> shell, QObject* owner)
    : QObject(owner), m_shell(std::move(shell)), m_icon(defaultApplicationIcon()) {
    m_shell->setReceiver([this](TrayNotification msg) { Notify(msg); });
}

TTrayIcon::~TTrayIcon() {
    // What the desktop says about the icon from now on reaches no handler: their owners
    // may be half gone.
    m_shell->setReceiver({});
    if (m_loaded && m_visible)
        SetVisible(false);
}

void TTrayIcon::Loaded() {
    if (m_loaded)
        return;
    m_loaded = true;
    m_shellVersion50 = m_shellVersion50 && m_shell->supportsBalloons();
    m_wanted = m_visible;
    if (m_visible) {
        m_visible = false;
        SetVisible(true);
    }
}

bool TTrayIcon::NotificationAreaAvailable() const {
    return m_shell->available();
}

void TTrayIcon::SetShellVersion50(bool value) {
    if (!m_loaded) {
        m_shellVersion50 = value;
        return;
    }
    if (value == m_shellVersion50)
        return;
    SetBalloonVisible(false);
    m_shellVersion50 = value && m_shell->supportsBalloons();
    if (m_autoBalloon)
        SetBalloonVisible(true);
}

void TTrayIcon::SetVisible(bool value) {
    if (!m_loaded) {
        m_visible = value;
        return;
    }
    m_wanted = value;
    if (value) {
        putIcon();
        if (m_autoBalloon) {
            m_balloonVisible = false;
            SetBalloonVisible(true);
        }
    } else if (m_visible && m_shell->remove()) {
        m_visible = false;
        m_balloonVisible = false;
    }
}

void TTrayIcon::putIcon() {
    const QString tip = cut(m_tip, m_shellVersion50 ? kTipLength : kShortTipLength);
    if (m_visible)
        m_shell->modify(m_icon, tip);
    else if (m_shell->add(m_icon, tip))
        m_visible = true;
}

void TTrayIcon::SetBalloonVisible(bool value) {
    if (value == m_balloonVisible)
        return;
    if (!m_loaded) {
        m_balloonVisible = value && m_visible;
        return;
    }
    if (!m_visible || !m_shellVersion50) {
        m_balloonVisible = false;
        return;
    }
    if (value)
        m_shell->showBalloon(cut(m_tip, kBalloonTitleLength), cut(m_text, kBalloonTextLength),
                             m_iconType, m_timeout);
    else
        m_shell->hideBalloon();
    m_balloonVisible = value;
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    m_icon = icon.isNull() ? defaultApplicationIcon() : icon;
}

void TTrayIcon::run(const TMouseNotifyEvent& event, TrayNotification msg) {
    if (event)
        event(*this, msg);
}

void TTrayIcon::run(const TNotifyMessageEvent& event, Qt::MouseButton button,
                    TrayNotification msg) {
    if (event)
        event(*this, button, msg);
}

void TTrayIcon::Notify(TrayNotification msg) {
    switch (msg) {
    case TrayNotification::ContextMenu:
        run(OnContextMenu, msg);
        break;
    case TrayNotification::MouseMove:
        run(OnMouseMove, msg);
        break;
    case TrayNotification::LeftButtonDown:
        run(OnButtonDown, Qt::LeftButton, msg);
        break;
    case TrayNotification::LeftButtonUp:
        run(OnButtonUp, Qt::LeftButton, msg);
        break;
    case TrayNotification::LeftButtonDblClk:
        run(OnButtonDblClick, Qt::LeftButton, msg);
        break;
    case TrayNotification::RightButtonDown:
        run(OnButtonDown, Qt::RightButton, msg);
        if (m_popupMenu)
            m_shell->popUpMenu(*m_popupMenu);
        break;
    case TrayNotification::RightButtonUp:
        run(OnButtonUp, Qt::RightButton, msg);
        break;
    case TrayNotification::RightButtonDblClk:
        run(OnButtonDblClick, Qt::RightButton, msg);
        break;
    case TrayNotification::MiddleButtonDown:
        run(OnButtonDown, Qt::MiddleButton, msg);
        break;
    case TrayNotification::MiddleButtonUp:
        run(OnButtonUp, Qt::MiddleButton, msg);
        break;
    case TrayNotification::MiddleButtonDblClk:
        run(OnButtonDblClick, Qt::MiddleButton, msg);
        break;
    case TrayNotification::Select:
        run(OnSelect, msg);
        break;
    case TrayNotification::KeySelect:
        run(OnKeySelect, msg);
        break;
    case TrayNotification::BalloonShow:
        run(OnBalloonShow, msg);
        m_balloonVisible = true;
        break;
    case TrayNotification::BalloonHide:
        run(OnBalloonHide, msg);
        m_balloonVisible = false;
        break;
    case TrayNotification::BalloonTimeOut:
        run(OnBalloonTimeOut, msg);
        m_balloonVisible = false;
        break;
    case TrayNotification::BalloonUserClick:
        run(OnBalloonUserClick, msg);
        m_balloonVisible = false;
        break;
    case TrayNotification::AreaCreated:
        // No balloon for it: the program did not change, only the desktop did.
        if (m_loaded && m_wanted)
            putIcon();
        run(OnAreaChange, msg);
        break;
    case TrayNotification::AreaGone:
        m_visible = false;
        m_balloonVisible = false;
        run(OnAreaChange, msg);
        break;
    }
}

} // namespace telvorin
