#pragma once

#include <chrono>

namespace telvorin {

// How long norrik waits before it tries a missing peer again: a daemon, a serial port, an
// input device, the MQTT broker.
constexpr std::chrono::seconds kRetryDelay{3};

// The environment variable that shortens it, for tests (milliseconds, 1 to 3000).
constexpr const char* kRetryDelayVariable = "NORRIK_RETRY_MS";

// kRetryDelay, or the shorter delay that NORRIK_RETRY_MS sets.
std::chrono::milliseconds retryDelayFromEnvironment();

} // namespace telvorin
