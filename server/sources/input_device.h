#pragma once

#include <optional>
#include <string>

namespace telvorin {

// What norrik asks the kernel about an open input device (/dev/input/event*). Their
// ioctls live here and nowhere else; on anything that is not an input device (a FIFO, a
// file) each of them fails.

enum class InputKeys { None, ButtonsOnly, Keys };

struct InputDeviceFacts {
    std::string name; // may be empty
    InputKeys keys = InputKeys::None;
};

// The device's name and keys; nullopt when `fd` is no input device.
std::optional<InputDeviceFacts> probeInputDevice(int fd);

// Takes the device for norrik alone, so that its keys stop reaching the desktop (and
// every other reader) while the descriptor is open. 0, or the errno of the failure.
int grabInputDevice(int fd);

// Has the device stamp its events with the monotonic clock, so that a change of the
// wall-clock time does not stretch or shrink the gaps between them.
void useMonotonicTimestamps(int fd);

} // namespace telvorin
