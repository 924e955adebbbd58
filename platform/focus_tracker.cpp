#include "focus_tracker.h"

#include "platform/kwin_focus_tracker.h"
#include "platform/sway_focus_tracker.h"
#include "platform/x11_focus_tracker.h"

#include <QtGlobal>

namespace telvorin {

void FocusTracker::setFocused(FocusedApplication focus) {
    if (focus == m_focused)
        return;
    m_focused = std::move(focus);
    emit focusChanged(m_focused);
}

std::unique_ptr<FocusTracker> createFocusTracker() {
    if (auto sway = SwayFocusTracker::create())
        return sway;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        if (auto kwin = KWinFocusTracker::create(QDBusConnection::sessionBus()))
            return kwin;
    }
    // On Wayland the X server sees only XWayland's windows.
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")) {
        if (auto x11 = X11FocusTracker::create())
            return x11;
    }
    return std::make_unique<FocusTracker>(FocusSource::None);
}

} // namespace telvorin
