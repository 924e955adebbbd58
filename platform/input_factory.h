#pragma once

#include "platform/input_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

enum class InputBackendKind { Automatic, Uinput, XTest, Recording };

// "auto", "uinput", "xtest", "recording".
std::optional<InputBackendKind> inputBackendKindFromName(std::string_view name);
std::string_view inputBackendKindName(InputBackendKind kind);

struct InputEnvironment {
    bool uinputWritable = false;
    bool displayReachable = false;
};

// What an automatic choice takes: uinput when the device can be written, else XTest when
// an X display answers, else recording. An explicit choice stands as it is.
InputBackendKind chooseInputBackend(InputBackendKind requested, const InputEnvironment& env);

struct InputBackendOptions {
    InputBackendKind requested = InputBackendKind::Automatic;
    std::string uinputPath = "/dev/uinput";
    std::string display; // empty: $DISPLAY
};

// Never null. A back end that cannot be set up, or no usable one at all, gives the
// recording back end, which prints what it would do, with a warning.
std::unique_ptr<InputBackend> createInputBackend(const InputBackendOptions& options = {});

} // namespace telvorin
