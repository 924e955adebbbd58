#pragma once

#include <QStringList>
#include <string>

namespace telvorin {

// What the session tells a program about its window systems.
struct WindowSessionEnv {
    std::string qtPlatform; // QT_QPA_PLATFORM
    bool x11Display = false;
    bool waylandDisplay = false;
    bool waylandSession = false; // XDG_SESSION_TYPE=wayland

    static WindowSessionEnv fromEnvironment();
};

// The Qt platforms the windows are to use, in QT_QPA_PLATFORM's form ("xcb", "wayland").
// Wherever an X display exists, XWayland's included, that is xcb alone, whatever
// QT_QPA_PLATFORM says of Wayland: only an X window can place itself, stay on top and never
// take the focus, as the on-screen display must. A QT_QPA_PLATFORM that names no window
// system of the desktop (offscreen, vnc) stands.
std::string windowPlatforms(const WindowSessionEnv& env);

// The folders Qt looks for platform plugins in.
QStringList platformPluginFolders();

// Empty when one of `platforms` ("wayland;xcb") has its plugin in `pluginFolders` and its
// display answers; else what is missing, for people: "Qt's Wayland platform plugin is not
// installed (package qt6-wayland)".
std::string windowPlatformProblem(const std::string& platforms, const QStringList& pluginFolders);

} // namespace telvorin
