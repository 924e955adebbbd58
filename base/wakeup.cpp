#include "wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <array>
#include <cerrno>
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

bool Wakeup::waitSignalled(int timeoutMs) const {
    pollfd wait{m_fd.get(), POLLIN, 0};
    int ready;
    while ((ready = ::poll(&wait, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

bool waitUnlessStopped(int fd, short events, int stopFd, int timeoutMs) {
    std::array<pollfd, 2> waits{{{fd, events, 0}, {stopFd, POLLIN, 0}}};
    int ready;
    while ((ready = ::poll(waits.data(), waits.size(), timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0 && waits[1].revents == 0 && waits[0].revents != 0;
}

} // namespace telvorin
