#include "input_factory.h"

#include "platform/recording_input.h"
#include "platform/uinput_input.h"
#include "platform/xlib_display.h"
#include "platform/xtest_input.h"

#include <QtGlobal>
#include <iostream>
#include <unistd.h>

namespace telvorin {

std::optional<InputBackendKind> inputBackendKindFromName(std::string_view name) {
    for (auto kind : {InputBackendKind::Automatic, InputBackendKind::Uinput,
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
    if (env.displayReachable)
        return InputBackendKind::XTest;
    return InputBackendKind::Recording;
}

std::unique_ptr<InputBackend> createInputBackend(const InputBackendOptions& options) {
    const bool automatic = options.requested == InputBackendKind::Automatic;
    std::unique_ptr<XlibDisplay> display;
    InputEnvironment env;
    env.uinputWritable = ::access(options.uinputPath.c_str(), W_OK) == 0;
    if (automatic && !env.uinputWritable) {
        display = XlibDisplay::open(options.display);
        env.displayReachable = display != nullptr;
    }
    const InputBackendKind kind = chooseInputBackend(options.requested, env);

    if (kind == InputBackendKind::Uinput) {
        if (auto input = UinputInput::create(options.uinputPath))
            return input;
        qWarning("Cannot set up a virtual input device on %s", options.uinputPath.c_str());
    }
    if (kind == InputBackendKind::XTest || (automatic && kind == InputBackendKind::Uinput)) {
        if (!display)
            display = XlibDisplay::open(options.display);
        if (display)
            return std::make_unique<XTestInput>(std::move(display));
        qWarning("Cannot reach an X display with the XTEST extension");
    }
    if (automatic || kind != InputBackendKind::Recording)
        qWarning("No keyboard and mouse input: simulated input is only printed");
    return std::make_unique<RecordingInput>(&std::cout);
}

} // namespace telvorin
