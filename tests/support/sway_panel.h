#pragma once

#include "private_sway.h"
#include "process.h"

#include <QImage>
#include <QJsonArray>
#include <QRect>
#include <initializer_list>
#include <memory>
#include <string>

namespace telvorin::test {

// waybar with its tray alone, a black bar along the top of the screen: the StatusNotifier
// host of a sway desktop. Runs on the session and the session bus of the environment
// (OnSway, DBUS_SESSION_BUS_ADDRESS); killed with the object, as a crashing panel goes.
class Waybar {
public:
    static constexpr int kHeight = 30;
    static constexpr int kIconSize = 24;
    static constexpr QRgb kBackground = 0xff000000;

    // Its configuration and log go into `folder`.
    explicit Waybar(const std::string& folder);

private:
    std::unique_ptr<Process> m_process;
};

// mako, the notification service of a sway desktop, on the session and bus of the
// environment; makoctl reads and clicks its notifications.
class Mako {
public:
    // Black notifications with black text: only their icons show.
    static constexpr QRgb kBackground = 0xff000000;
    static constexpr int kLargestIcon = 64;

    explicit Mako(const std::string& folder);

    // The notifications it shows, newest first, as makoctl lists them: each an object of
    // "app-name", "summary", "body", "actions" (name to label), ...
    QJsonArray notifications() const;
    // What a click on the newest one does: its default action.
    bool invokeDefault() const;

private:
    std::unique_ptr<Process> m_process;
};

// The box of the pixels in `image` that are none of `backgrounds`; empty when there is none.
QRect drawnBox(const QImage& image, std::initializer_list<QRgb> backgrounds);

// The pointer moved to `place` on sway's screen, and a click of `button` ("button1" left,
// "button2" middle, "button3" right) where it is, through sway's seat as a mouse gives them.
bool movePointer(const PrivateSway& sway, const QPoint& place);
bool click(const PrivateSway& sway, const std::string& button);

} // namespace telvorin::test
