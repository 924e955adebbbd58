#pragma once

#include "platform/focused_application.h"

#include <QObject>

#include <memory>
#include <vector>

namespace telvorin {

// Where the focused application is learnt from.
enum class FocusSource {
    None,           // nothing here tells: a console, weston, an unknown compositor
    X11,            // EWMH _NET_ACTIVE_WINDOW on the root window
    Sway,           // the sway or i3 IPC socket's window events
    KWin,           // a KWin script that calls velmar over D-Bus
    GnomeExtension, // the Telvorin GNOME Shell extension on the session bus
};

// Follows the application that has the keyboard focus as the desktop reports it; the
// desktop pushes every change, nothing is polled.
class FocusTracker : public QObject {
    Q_OBJECT
public:
    explicit FocusTracker(FocusSource source, QObject* parent = nullptr)
        : QObject(parent), m_source(source) {}

    ~FocusTracker() override;

    // The one the session follows, for the windows that offer its applications; null
    // before one is made and after it is gone.
    static FocusTracker* session();
    static void setSession(FocusTracker* tracker);

    FocusSource source() const { return m_source; }
    const FocusedApplication& focused() const { return m_focused; }
    // The applications whose windows are open now; empty where the desktop does not say.
    virtual std::vector<OpenApplication> openApplications() { return {}; }

signals:
    void focusChanged(const telvorin::FocusedApplication& focus);

protected:
    void setFocused(FocusedApplication focus);

private:
    const FocusSource m_source;
    FocusedApplication m_focused;
};

// Never null, and the session's from now on: what the session offers, in this order: the sway/i3
// socket; on Wayland, KWin or GNOME Shell on the session bus; an X display without Wayland. Else a
// tracker whose focus stays unknown.
std::unique_ptr<FocusTracker> createFocusTracker();

} // namespace telvorin
