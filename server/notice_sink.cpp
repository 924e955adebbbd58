/*
 * Writes notices to a descriptor from a thread of its own, so that speakers never wait. notice
 * queues a prefixed, cut-down line and wakes the writer. run takes one line at a time, and once
 * the queue is empty it reports how many lines were dropped. write polls before each write, so
 * that a stop request can cut it short. m_unwritten counts queued and in-flight lines, and
 * m_written wakes flush when that count changes.
 */
#include "notice_sink.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace telvorin {
namespace {

// What a stopping server gives standard error to take its last lines.
constexpr auto kFarewellPatience = std::chrono::seconds(1);

// An unset deadline gives -1, which makes poll wait without limit. A passed deadline gives 0, and
// 250.4 ms left gives 250.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    if (deadline == std::chrono::steady_clock::time_point::max())
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

StandardErrorNotices::StandardErrorNotices(int fd) : m_fd(fd) {
    // m_writer is the last member, so every other member exists before run starts.
    m_writer.start([this] { run(); });
}

void StandardErrorNotices::notice(std::string_view line) {
    {
        std::lock_guard lock(m_lock);
        // A dropped line leaves m_unwritten alone, so flush never waits for it.
        if (m_queued.size() >= kMaxQueued) {
            ++m_dropped;
            return;
        }
        m_queued.push_back("norrik: " + std::string(line.substr(0, kMaxLine)) + "\n");
        ++m_unwritten;
    }
    // Signalled outside the lock.
    m_more.signal();
}

void StandardErrorNotices::flush(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_lock);
    // Returns at once when nothing is pending, or when patience runs out.
    m_written.wait_for(lock, patience, [this] { return m_unwritten == 0; });
}

void StandardErrorNotices::run() {
    // Set once stop() comes: what is left then must not keep the program from ending.
    Clock::time_point giveUpAt = Clock::time_point::max();
    while (true) {
        std::string text;
        {
            std::lock_guard lock(m_lock);
            if (!m_queued.empty()) {
                text = std::move(m_queued.front());
                m_queued.pop_front();
            } else if (m_dropped > 0) {
                text = "norrik: " + std::to_string(m_dropped) +
                       " more notices were dropped: standard error was not being read\n";
                m_dropped = 0;
                ++m_unwritten;
            }
        }
        if (text.empty()) {
            // Once stopping, an empty queue ends the thread.
            if (giveUpAt != Clock::time_point::max())
                return;
            std::array<pollfd, 2> waits{{{m_more.fd(), POLLIN, 0}, {m_writer.stopFd(), POLLIN, 0}}};
            if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
                return;
            m_more.drain();
            if (waits[1].revents != 0)
                giveUpAt = Clock::now() + kFarewellPatience;
            continue;
        }
        const bool written = write(text, giveUpAt);
        {
            std::lock_guard lock(m_lock);
            --m_unwritten;
            if (!written) {
                // Past patience: the rest goes unsaid.
                m_unwritten -= m_queued.size();
                m_queued.clear();
            }
        }
        m_written.notify_all();
        if (!written)
            return;
    }
}

bool StandardErrorNotices::write(std::string_view text, Clock::time_point& giveUpAt) {
    while (!text.empty()) {
        // Writes only what the descriptor has room for: a line is at most a little over
        // kMaxLine bytes, below what a pipe that polls writable takes whole.
        std::array<pollfd, 2> waits{{{m_fd, POLLOUT, 0}, {m_writer.stopFd(), POLLIN, 0}}};
        const bool patient = giveUpAt == Clock::time_point::max();
        // Before a stop, poll also watches the stop descriptor and waits without limit. After it,
        // poll watches only m_fd, until the deadline.
        const int ready = ::poll(waits.data(), patient ? 2 : 1, millisecondsUntil(giveUpAt));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (ready == 0 && !patient))
            return false;
        // A stop during a write starts the one-second deadline instead of giving up at once.
        if (patient && waits[1].revents != 0) {
            giveUpAt = Clock::now() + kFarewellPatience;
            continue;
        }
        if ((waits[0].revents & (POLLERR | POLLNVAL)) != 0)
            return false;
        const ssize_t sent = ::write(m_fd, text.data(), text.size());
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent < 0)
            return false;
        // A partial write goes on with the remainder.
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

StandardErrorNotices& standardNotices() {
    // Built on the first call; C++ makes that initialisation thread-safe.
    static StandardErrorNotices notices;
    return notices;
}

} // namespace telvorin
