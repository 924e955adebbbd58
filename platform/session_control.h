#pragma once

#include <QDBusConnection>

namespace telvorin {

enum class SessionAction { LogOff, Reboot, PowerOff };

// Ends the user's session or the machine's run over D-Bus, never by force.
//
// The desktop's session manager (GNOME's or one like it, KDE's, Xfce's) is asked first,
// so that applications may object and save their work. Only when none answers does
// systemd-logind get the request, for reboot and power off, allowed to ask the user to
// authorise it; logind has no log-off that spares the applications, so log-off without
// a session manager does nothing. Nothing is ever shown to the user.
class SessionControl {
public:
    SessionControl();
    SessionControl(QDBusConnection sessionBus, QDBusConnection systemBus);

    // True when a manager took the request; a refusal or failure changes nothing.
    bool request(SessionAction action);

private:
    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
};

} // namespace telvorin
