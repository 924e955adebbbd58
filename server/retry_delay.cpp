#include "retry_delay.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace telvorin {

std::chrono::milliseconds retryDelayFromEnvironment() {
    const char* text = std::getenv(kRetryDelayVariable);
    if (!text)
        return kRetryDelay;
    long ms = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, ms);
    // Only ever shorter: a stray setting must not make a missing peer take longer.
    if (error != std::errc() || stop != end || ms < 1 ||
        ms > std::chrono::milliseconds(kRetryDelay).count())
        return kRetryDelay;
    return std::chrono::milliseconds(ms);
}

} // namespace telvorin
