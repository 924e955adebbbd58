#pragma once

#include "platform/input_backend.h"

#include <cstdint>
#include <functional>
#include <memory>

// Kept out, since Qt's headers define "emit", a name other back ends' headers use.
class QDBusConnection;
class QString;

namespace telvorin {

// Where the desktop's permission is kept between runs: a file in the data folder.
QString portalTokenFile();

// Input through the remote desktop session of the desktop portal
// (org.freedesktop.portal.RemoteDesktop), which GNOME and KDE offer on Wayland. It reaches
// native Wayland and XWayland programs alike and needs no set-up, but the desktop asks the
// user once whether to allow it.
//
// The session is set up without waiting: until the user has answered, keys and mouse are
// dropped, with one notice. Where the portal can keep the permission, the token it returns
// is stored and handed back the next time, so the question is not asked again. Should the
// user refuse, the portal fail or the session end later, that is said once and the input
// goes to the fallback from then on.
//
// Keys go as evdev codes, the pad's digits and point included: the portal tells nothing of
// the NumLock state, so they give what the session's NumLock makes of them. A key held down
// is pressed once, but Wayland programs repeat it themselves, as from uinput. The
// mouse-button codes sent as keys press the buttons. Keys and buttons still down are let up
// when the back end goes. Needs the event loop of the thread that creates it.
class PortalInput : public InputBackend {
public:
    enum class State {
        Starting, // waiting for the user, or for a stored permission to be restored
        Started,
        Refused,
        Closed, // ended by the desktop or the user after it started
        Failed,
    };
    // What takes the input once the portal will not; null drops it.
    using Fallback = std::function<std::unique_ptr<InputBackend>()>;

    // Null when no portal on `bus` offers a remote keyboard. Otherwise the session starts
    // at once; `tokenFile` keeps the permission between runs.
    static std::unique_ptr<PortalInput> create(const QDBusConnection& bus, const QString& tokenFile,
                                               Fallback fallback);
    ~PortalInput() override;
    PortalInput(const PortalInput&) = delete;
    PortalInput& operator=(const PortalInput&) = delete;

    void pressKey(std::uint8_t virtualKey) override;
    void releaseKey(std::uint8_t virtualKey) override;
    void pressButton(MouseButton button) override;
    void releaseButton(MouseButton button) override;
    void move(int dx, int dy) override;
    void turnWheel(int amount) override;

    State state() const;

private:
    class Session;
    explicit PortalInput(std::unique_ptr<Session> session);

    std::unique_ptr<Session> m_session;
};

} // namespace telvorin
