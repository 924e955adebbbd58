#pragma once

#include "platform/input_backend.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

enum class InputBackendKind { Automatic, Uinput, Wlroots, KWin, Portal, XTest, Recording };

// "auto", "uinput", "wlroots", "kwin", "portal", "xtest", "recording".
std::optional<InputBackendKind> inputBackendKindFromName(std::string_view name);
std::string_view inputBackendKindName(InputBackendKind kind);

struct InputEnvironment {
    bool uinputWritable = false;
    bool displayReachable = false;
    // A Wayland compositor offers a virtual keyboard (wlroots' protocols).
    bool virtualKeyboardOffered = false;
    // KWin offers its fake input to this program.
    bool fakeInputOffered = false;
    // The desktop portal offers a remote desktop session with a keyboard (GNOME, KDE).
    bool remoteDesktopOffered = false;
};

// What an automatic choice takes: uinput when the device can be written, else the
// compositor's virtual keyboard and pointer where offered, else KWin's fake input where
// offered, else the desktop portal's remote desktop session where offered, else XTest
// when an X display answers, else recording. An explicit choice stands as it is.
InputBackendKind chooseInputBackend(InputBackendKind requested, const InputEnvironment& env);

// What the session's programs get of the input, for the window and the tray to tell.
struct InputOutcome {
    InputBackendKind kind = InputBackendKind::Recording; // the back end in use
    // A Wayland session whose native programs get none of it (XTest reaches XWayland's).
    bool missesWaylandPrograms = false;
    // No program gets any of it: it is only printed, though nobody asked for that.
    bool reachesNothing = false;
};

struct InputBackendOptions {
    InputBackendKind requested = InputBackendKind::Automatic;
    std::string uinputPath = "/dev/uinput";
    std::string display;        // empty: $DISPLAY
    std::string waylandDisplay; // empty: $WAYLAND_DISPLAY
    std::string portalBus;      // D-Bus address of the desktop portal; empty: the session bus
    // Told, on the main thread, when input later goes elsewhere (the desktop refused or
    // ended its remote desktop session).
    std::function<void(const InputOutcome&)> changed;
};

// The udev rule that lets the user at the seat write to /dev/uinput, as the package installs it.
inline constexpr std::string_view kUinputRuleFile =
    "/usr/share/doc/telvorin/60-telvorin-uinput.rules";

// What to do so that input reaches every program of a Wayland session.
std::string_view waylandInputAdvice();

// Never null. A back end that cannot be set up, or no usable one at all, gives the
// recording back end, which prints what it would do, with a warning. Where native Wayland
// programs get nothing, says so once on standard error, with the advice.
std::unique_ptr<InputBackend> createInputBackend(const InputBackendOptions& options = {},
                                                 InputOutcome* outcome = nullptr);

} // namespace telvorin
