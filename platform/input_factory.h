#pragma once

#include "platform/input_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

enum class InputBackendKind { Automatic, Uinput, Wlroots, KWin, XTest, Recording };

// "auto", "uinput", "wlroots", "kwin", "xtest", "recording".
std::optional<InputBackendKind> inputBackendKindFromName(std::string_view name);
std::string_view inputBackendKindName(InputBackendKind kind);

struct InputEnvironment {
    bool uinputWritable = false;
    bool displayReachable = false;
    // A Wayland compositor offers a virtual keyboard (wlroots' protocols).
    bool virtualKeyboardOffered = false;
    // KWin offers its fake input to this program.
    bool fakeInputOffered = false;
};

// What an automatic choice takes: uinput when the device can be written, else the
// compositor's virtual keyboard and pointer where offered, else KWin's fake input where
// offered, else XTest when an X display answers, else recording. An explicit choice
// stands as it is.
InputBackendKind chooseInputBackend(InputBackendKind requested, const InputEnvironment& env);

struct InputBackendOptions {
    InputBackendKind requested = InputBackendKind::Automatic;
    std::string uinputPath = "/dev/uinput";
    std::string display;        // empty: $DISPLAY
    std::string waylandDisplay; // empty: $WAYLAND_DISPLAY
};

// What the session's programs get of the input, for the window and the tray to tell.
struct InputOutcome {
    InputBackendKind kind = InputBackendKind::Recording; // the back end in use
    // A Wayland session whose native programs get none of it (XTest reaches XWayland's).
    bool missesWaylandPrograms = false;
};

// What to do so that input reaches every program of a Wayland session.
std::string_view waylandInputAdvice();

// Never null. A back end that cannot be set up, or no usable one at all, gives the
// recording back end, which prints what it would do, with a warning. Where native Wayland
// programs get nothing, says so once on standard error, with the advice.
std::unique_ptr<InputBackend> createInputBackend(const InputBackendOptions& options = {},
                                                 InputOutcome* outcome = nullptr);

} // namespace telvorin
