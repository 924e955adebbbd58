#include "input_factory.h"

#include "platform/kwin_fake_input.h"
#include "platform/portal_input.h"
#include "platform/recording_input.h"
#include "platform/uinput_input.h"
#include "platform/wlroots_input.h"
#include "platform/xlib_display.h"
#include "platform/xtest_input.h"

#include <QDBusConnection>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace telvorin {

std::optional<InputBackendKind> inputBackendKindFromName(std::string_view name) {
    for (auto kind : {InputBackendKind::Automatic, InputBackendKind::Uinput,
                      InputBackendKind::Wlroots, InputBackendKind::KWin, InputBackendKind::Portal,
                      InputBackendKind::XTest, InputBackendKind::Recording}) {
        if (inputBackendKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

std::string_view inputBackendKindName(InputBackendKind kind) {
    switch (kind) {
    case InputBackendKind::Automatic:
        return "auto";
    case InputBackendKind::Uinput:
        return "uinput";
    case InputBackendKind::Wlroots:
        return "wlroots";
    case InputBackendKind::KWin:
        return "kwin";
    case InputBackendKind::Portal:
        return "portal";
    case InputBackendKind::XTest:
        return "xtest";
    case InputBackendKind::Recording:
        return "recording";
    }
    return "auto";
}

InputBackendKind chooseInputBackend(InputBackendKind requested, const InputEnvironment& env) {
    if (requested != InputBackendKind::Automatic)
        return requested;
    if (env.uinputWritable)
        return InputBackendKind::Uinput;
    if (env.virtualKeyboardOffered)
        return InputBackendKind::Wlroots;
    if (env.fakeInputOffered)
        return InputBackendKind::KWin;
    if (env.remoteDesktopOffered)
        return InputBackendKind::Portal;
    if (env.displayReachable)
        return InputBackendKind::XTest;
    return InputBackendKind::Recording;
}

std::string_view waylandInputAdvice() {
    static const std::string advice =
        "To reach every program, let the user at the seat write to /dev/uinput: copy " +
        std::string(kUinputRuleFile) +
        " to /etc/udev/rules.d/ and log in again (README, \"Typing on Wayland\").";
    return advice;
}

namespace {

bool waylandSession(const InputBackendOptions& options) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return !options.waylandDisplay.empty() || (display && *display);
}

// Once the desktop refuses or ends its remote desktop session: XTest where it reaches
// anything, else nothing but the printout.
std::unique_ptr<InputBackend> afterPortal(const InputBackendOptions& options) {
    std::unique_ptr<InputBackend> input;
    InputOutcome outcome;
    outcome.missesWaylandPrograms = true;
    if (auto display = XlibDisplay::open(options.display)) {
        qWarning("Keys and mouse now reach only X11 programs, not the Wayland programs of this "
                 "session.");
        input = std::make_unique<XTestInput>(std::move(display));
        outcome.kind = InputBackendKind::XTest;
    } else {
        qWarning("No keyboard and mouse input: simulated input is only printed");
        input = std::make_unique<RecordingInput>(&std::cout);
        outcome.reachesNothing = true;
    }
    qWarning("%.*s", static_cast<int>(waylandInputAdvice().size()), waylandInputAdvice().data());
    if (options.changed)
        options.changed(outcome);
    return input;
}

std::unique_ptr<PortalInput> createPortal(const InputBackendOptions& options) {
    const QDBusConnection bus =
        options.portalBus.empty()
            ? QDBusConnection::sessionBus()
            : QDBusConnection::connectToBus(QString::fromStdString(options.portalBus),
                                            QStringLiteral("telvorin-portal"));
    return PortalInput::create(bus, portalTokenFile(), [options] { return afterPortal(options); });
}

std::unique_ptr<InputBackend> create(const InputBackendOptions& options, InputOutcome& outcome) {
    const bool automatic = options.requested == InputBackendKind::Automatic;
    std::unique_ptr<WlrootsInput> wlroots;
    std::unique_ptr<KWinFakeInput> kwin;
    std::unique_ptr<PortalInput> portal;
    std::unique_ptr<XlibDisplay> display;
    InputEnvironment env;
    env.uinputWritable = ::access(options.uinputPath.c_str(), W_OK) == 0;
    // The automatic choice asks each way in turn, until one answers.
    const auto noneYet = [&] {
        return automatic && !env.uinputWritable && !env.virtualKeyboardOffered &&
               !env.fakeInputOffered && !env.remoteDesktopOffered;
    };
    const bool wayland = waylandSession(options);
    if (noneYet() && wayland) {
        wlroots = WlrootsInput::create(options.waylandDisplay);
        env.virtualKeyboardOffered = wlroots != nullptr;
    }
    if (noneYet() && wayland) {
        kwin = KWinFakeInput::create(options.waylandDisplay);
        env.fakeInputOffered = kwin != nullptr;
    }
    if (noneYet() && wayland) {
        portal = createPortal(options);
        env.remoteDesktopOffered = portal != nullptr;
    }
    if (noneYet()) {
        display = XlibDisplay::open(options.display);
        env.displayReachable = display != nullptr;
    }
    const InputBackendKind kind = chooseInputBackend(options.requested, env);
    outcome.kind = kind;

    if (kind == InputBackendKind::Uinput) {
        if (auto input = UinputInput::create(options.uinputPath))
            return input;
        qWarning("Cannot set up a virtual input device on %s", options.uinputPath.c_str());
    }
    if (kind == InputBackendKind::Wlroots || (automatic && kind == InputBackendKind::Uinput)) {
        if (!wlroots && (kind == InputBackendKind::Wlroots || wayland))
            wlroots = WlrootsInput::create(options.waylandDisplay);
        if (wlroots) {
            outcome.kind = InputBackendKind::Wlroots;
            if (!wlroots->hasPointer())
                qWarning("The compositor offers no virtual pointer: mouse actions are dropped");
            return wlroots;
        }
        if (kind == InputBackendKind::Wlroots)
            qWarning("The Wayland compositor offers no virtual keyboard");
    }
    if (kind == InputBackendKind::KWin || (automatic && kind == InputBackendKind::Uinput)) {
        if (!kwin && (kind == InputBackendKind::KWin || wayland))
            kwin = KWinFakeInput::create(options.waylandDisplay);
        if (kwin) {
            outcome.kind = InputBackendKind::KWin;
            return kwin;
        }
        if (kind == InputBackendKind::KWin)
            qWarning("The Wayland compositor offers no fake input of KWin's");
    }
    if (kind == InputBackendKind::Portal ||
        (automatic && kind == InputBackendKind::Uinput && wayland)) {
        if (!portal)
            portal = createPortal(options);
        if (portal) {
            outcome.kind = InputBackendKind::Portal;
            return portal;
        }
        if (kind == InputBackendKind::Portal)
            qWarning("The desktop portal offers no remote desktop session with a keyboard");
    }
    if (kind == InputBackendKind::XTest || (automatic && kind == InputBackendKind::Uinput)) {
        if (!display)
            display = XlibDisplay::open(options.display);
        if (display) {
            outcome.kind = InputBackendKind::XTest;
            return std::make_unique<XTestInput>(std::move(display));
        }
        qWarning("Cannot reach an X display with the XTEST extension");
    }
    outcome.kind = InputBackendKind::Recording;
    if (automatic || kind != InputBackendKind::Recording)
        qWarning("No keyboard and mouse input: simulated input is only printed");
    return std::make_unique<RecordingInput>(&std::cout);
}

} // namespace

std::unique_ptr<InputBackend> createInputBackend(const InputBackendOptions& options,
                                                 InputOutcome* outcome) {
    InputOutcome found;
    auto input = create(options, found);
    found.missesWaylandPrograms =
        waylandSession(options) && options.requested != InputBackendKind::Recording &&
        (found.kind == InputBackendKind::XTest || found.kind == InputBackendKind::Recording);
    found.reachesNothing = found.kind == InputBackendKind::Recording &&
                           options.requested != InputBackendKind::Recording;
    if (found.missesWaylandPrograms) {
        if (found.kind == InputBackendKind::XTest)
            qWarning("Keys and mouse reach only X11 programs here, not the Wayland programs of "
                     "this session.");
        qWarning("%.*s", static_cast<int>(waylandInputAdvice().size()),
                 waylandInputAdvice().data());
    }
    if (outcome)
        *outcome = found;
    return input;
}

} // namespace telvorin
