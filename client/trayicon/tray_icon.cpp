#include "tray_icon.h"

#include "system_tray_shell.h"

namespace telvorin {

TTrayIcon::TTrayIcon(QObject* owner) : TTrayIcon(std::make_unique<SystemTrayShell>(), owner) {}

TTrayIcon::TTrayIcon(std::unique_ptr<TrayShell> shell, QObject* owner)
    : QObject(owner), m_shell(std::move(shell)) {
    m_balloonTimer.setSingleShot(true);
    // The desktop takes the balloon down by itself; Qt does not tell when.
    connect(&m_balloonTimer, &QTimer::timeout, this, [this] { m_balloonVisible = false; });
    connect(m_shell.get(), &TrayShell::activated, this, &TTrayIcon::activated);
    connect(m_shell.get(), &TrayShell::messageClicked, this, [this] {
        forgetBalloon();
        emit messageClicked();
    });
    connect(m_shell.get(), &TrayShell::availabilityChanged, this, &TTrayIcon::areaChanged);
}

TTrayIcon::~TTrayIcon() {
    // Whatever the desktop says from now on reaches no one: the receivers may be half gone.
    m_shell->disconnect(this);
    if (m_visible)
        m_shell->hide();
}

void TTrayIcon::SetVisible(bool value) {
    m_wanted = value;
    if (value) {
        putIcon();
        if (m_autoBalloon) {
            m_balloonVisible = false;
            SetBalloonVisible(true);
        }
    } else if (m_visible) {
        m_shell->hide();
        m_visible = false;
        forgetBalloon();
    }
}

void TTrayIcon::putIcon() {
    m_visible = m_shell->show(m_icon, m_tip);
}

void TTrayIcon::SetBalloonVisible(bool value) {
    if (value == m_balloonVisible)
        return;
    if (!m_visible || !m_shell->supportsMessages()) {
        forgetBalloon();
        return;
    }
    if (value) {
        m_shell->showMessage(m_tip, m_text, m_iconType, m_timeout);
        // No time-out at all with 0, as Qt does.
        if (m_timeout > 0)
            m_balloonTimer.start(m_timeout);
    } else {
        m_shell->hideMessage();
        m_balloonTimer.stop();
    }
    m_balloonVisible = value;
}

void TTrayIcon::forgetBalloon() {
    m_balloonTimer.stop();
    m_balloonVisible = false;
}

void TTrayIcon::areaChanged(bool available) {
    if (available) {
        // No balloon for it: the program did not change, only the desktop did.
        if (m_wanted)
            putIcon();
    } else {
        m_visible = false;
        forgetBalloon();
    }
    emit availabilityChanged(available);
}

} // namespace telvorin
