/*
 * Tests how the window platform is chosen and how a failure to start one is explained.
 * windowPlatforms maps the QT_QPA_PLATFORM value and which displays exist to a Qt platform string.
 * In that string, XWayland's xcb wins wherever an X display exists, and a name belonging to no
 * desktop window system is kept as given. windowPlatformProblem takes a semicolon-separated
 * platform list and plugin folders, and returns why none can start, or an empty string if any one
 * can.
 */
#include "platform/window_platform.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

TEST(WindowPlatform, XWaylandWhereverAnXDisplayExists) {
    struct Case {
        const char* qtPlatform;
        bool x11;
        bool wayland;
        bool waylandSession;
        const char* expected;
    } cases[] = {
        // A Wayland session with XWayland: X, whatever QT_QPA_PLATFORM says of Wayland.
        {"", true, true, true, "xcb"},
        {"wayland", true, true, true, "xcb"},
        {"wayland-egl", true, true, false, "xcb"},
        {"wayland;xcb", true, true, true, "xcb"},
        // Wayland alone.
        {"", false, true, true, "wayland"},
        {"", false, false, true, "wayland"},
        {"wayland-egl", false, true, true, "wayland-egl"},
        {"xcb", false, true, true, "xcb"},
        // X11.
        {"", true, false, false, "xcb"},
        {"xcb", true, false, false, "xcb"},
        // What names no window system of the desktop stands.
        {"offscreen", true, true, true, "offscreen"},
        {"vnc:size=800x600", false, false, false, "vnc:size=800x600"},
        // Nothing at all: Qt's default, which then says what it misses.
        {"", false, false, false, "xcb"},
    };
    for (const auto& c : cases) {
        // The four fields are, in order: the QT_QPA_PLATFORM value, whether an X display exists,
        // whether a Wayland compositor exists, and whether the session is a Wayland one.
        const WindowSessionEnv env{c.qtPlatform, c.x11, c.wayland, c.waylandSession};
        EXPECT_EQ(windowPlatforms(env), c.expected)
            << c.qtPlatform << " x11 " << c.x11 << " wayland " << c.wayland;
    }
}

TEST(WindowPlatform, SaysWhichPluginOrDisplayIsMissing) {
    // A folder with no plugins makes every named platform fail on its plugin before any display is
    // checked.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(windowPlatformProblem("wayland", {empty.path()}),
              "Qt's Wayland platform plugin is not installed (package qt6-wayland)");
    // Each listed platform that fails adds its own reason. The reasons appear in list order,
    // joined by "; ".
    EXPECT_EQ(windowPlatformProblem("wayland-egl;xcb", {empty.path()}),
              "Qt's Wayland platform plugin is not installed (package qt6-wayland); Qt's X11 "
              "platform plugin is not installed (package libqt6gui6)");
    EXPECT_EQ(windowPlatformProblem("offscreen", {empty.path()}),
              "Qt has no platform plugin \"offscreen\"");

    // With the installed plugins found, failures can only come from the displays.
    const QStringList installed = platformPluginFolders();
    EXPECT_EQ(windowPlatformProblem("offscreen", installed), "");
    // DISPLAY stays unset for the rest of the test, so xcb fails on the display and not on its
    // plugin.
    test::ScopedEnv noX("DISPLAY", nullptr);
    EXPECT_EQ(windowPlatformProblem("xcb", installed), "no X display (DISPLAY is not set)");
    // A socket path in the empty folder, so no compositor can answer on it.
    test::ScopedEnv noCompositor("WAYLAND_DISPLAY",
                                 (empty.path() + "/wayland-9").toLocal8Bit().constData());
    // Both fail, so both reasons appear: Wayland's first and X's second, as listed.
    EXPECT_EQ(windowPlatformProblem("wayland;xcb", installed),
              "no Wayland compositor answers on WAYLAND_DISPLAY=" +
                  (empty.path() + "/wayland-9").toStdString() +
                  "; no X display (DISPLAY is not set)");
    // One platform that can start is enough.
    EXPECT_EQ(windowPlatformProblem("wayland;offscreen", installed), "");
}

} // namespace
} // namespace telvorin
