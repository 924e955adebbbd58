#pragma once

#include "base/wakeup.h"
#include "base/worker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace telvorin {

// Where norrik tells whoever runs it what went wrong or changed: one line per notice.
// Any thread may speak, the event loop included; none ever waits for the line to be
// written. What holds a notice back (once per change, once per address and minute) is
// the speaker's business.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void notice(std::string_view line) = 0;
};

// Standard error, written by a thread of its own: a pipe nobody reads holds up nobody.
// Lines that find the queue full are counted, and the count is said once there is room.
// Going away, it writes what is still queued if the pipe takes it within a second.
class StandardErrorNotices final : public NoticeSink {
public:
    static constexpr std::size_t kMaxQueued = 256;
    static constexpr std::size_t kMaxLine = 1024;

    // `fd` for tests; lines go out as "norrik: LINE".
    explicit StandardErrorNotices(int fd = 2);

    void notice(std::string_view line) override;
    // Waits until every line noticed so far is written, at most `patience`.
    void flush(std::chrono::milliseconds patience);

private:
    using Clock = std::chrono::steady_clock;

    void run();
    bool write(std::string_view text, Clock::time_point& giveUpAt);

    const int m_fd;
    std::mutex m_lock;
    std::condition_variable m_written;
    std::deque<std::string> m_queued;
    std::size_t m_dropped = 0;
    std::size_t m_unwritten = 0; // queued, or being written
    Wakeup m_more;
    Worker m_writer;
};

// The process's own sink: standard error.
StandardErrorNotices& standardNotices();

} // namespace telvorin
