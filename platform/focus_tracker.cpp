#include "focus_tracker.h"

#include "platform/gnome_focus_tracker.h"
#include "platform/kwin_focus_tracker.h"
#include "platform/sway_focus_tracker.h"
#include "platform/x11_focus_tracker.h"

#include <QDBusConnectionInterface>
#include <QtGlobal>

namespace telvorin {

namespace {
FocusTracker* g_session = nullptr;
} // namespace

FocusTracker::~FocusTracker() {
    if (g_session == this)
        g_session = nullptr;
}

FocusTracker* FocusTracker::session() {
    return g_session;
}

void FocusTracker::setSession(FocusTracker* tracker) {
    g_session = tracker;
}

void FocusTracker::setFocused(FocusedApplication focus) {
    if (focus == m_focused)
        return;
    m_focused = std::move(focus);
    emit focusChanged(m_focused);
}

namespace {

std::unique_ptr<FocusTracker> chooseFocusTracker() {
    if (auto sway = SwayFocusTracker::create())
        return sway;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (auto kwin = KWinFocusTracker::create(bus))
            return kwin;
        // The extension may be enabled later; it is followed from when it comes.
        if (bus.interface() &&
            bus.interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")).value())
            return std::make_unique<GnomeFocusTracker>(bus);
    }
    // On Wayland the X server sees only XWayland's windows.
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")) {
        if (auto x11 = X11FocusTracker::create())
            return x11;
    }
    return std::make_unique<FocusTracker>(FocusSource::None);
}

} // namespace

std::unique_ptr<FocusTracker> createFocusTracker() {
    auto tracker = chooseFocusTracker();
    FocusTracker::setSession(tracker.get());
    return tracker;
}

} // namespace telvorin
