#include "wakeup.h"

#include <sys/eventfd.h>

#include <cstdint>
#include <system_error>

namespace telvorin {

Wakeup::Wakeup() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!m_fd)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

void Wakeup::signal() const {
    const std::uint64_t one = 1;
    // Fails only when the counter is about to overflow, and then a wake-up is pending anyway.
    [[maybe_unused]] auto written = ::write(m_fd.get(), &one, sizeof one);
}

void Wakeup::drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] auto got = ::read(m_fd.get(), &count, sizeof count);
}

} // namespace telvorin
