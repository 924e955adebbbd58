#pragma once

#include "input_device.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace telvorin {

constexpr const char* kInputDeviceFolder = "/dev/input";

using InputDeviceProbe = std::function<std::optional<InputDeviceFacts>(int fd)>;

// norrik -list-devices: every input device of `folder` that can be read, by the path to
// give to -source evdev: (its link in by-id/, else in by-path/, else its own), with its
// name and whether it has keys; and what to do about those that cannot be read.
// Returns 0 when at least one device was listed.
int listInputDevices(const std::filesystem::path& folder, std::FILE* out,
                     const InputDeviceProbe& probe = probeInputDevice);

} // namespace telvorin
