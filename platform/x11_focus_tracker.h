#pragma once

#include "platform/focus_tracker.h"

#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace telvorin {

// The window manager's _NET_ACTIVE_WINDOW, read again on each change of that property of
// the root window. Without a window manager that supports it the focus stays unknown until
// one starts.
class X11FocusTracker : public FocusTracker {
    Q_OBJECT
public:
    // `display` as for XOpenDisplay; empty means $DISPLAY. Null when there is no X server.
    static std::unique_ptr<X11FocusTracker> create(const std::string& display = {});
    ~X11FocusTracker() override;

    // Every window of _NET_CLIENT_LIST by WM_CLASS class, each application once.
    std::vector<OpenApplication> openApplications() override;

private:
    explicit X11FocusTracker(xcb_connection_t* connection);
    void readEvents();
    void refresh();
    std::uint32_t atom(const char* name) const;
    // The window manager's _NET_SUPPORTED names _NET_ACTIVE_WINDOW.
    bool activeWindowSupported() const;
    // Instance and class.
    QStringList windowClass(std::uint32_t window) const;
    QString windowTitle(std::uint32_t window) const;

    xcb_connection_t* m_connection;
    std::uint32_t m_root = 0;
    std::uint32_t m_activeWindowAtom = 0;
    std::uint32_t m_clientListAtom = 0;
    std::uint32_t m_supportedAtom = 0;
    std::uint32_t m_nameAtom = 0;
    std::uint32_t m_utf8Atom = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace telvorin
