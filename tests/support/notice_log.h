#pragma once

#include "server/notice_sink.h"
#include "support/tcp_client.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace telvorin::test {

// The notices a part of norrik gives, kept for the test to read as they come.
class NoticeLog final : public NoticeSink {
public:
    void notice(std::string_view line) override {
        std::lock_guard lock(m_lock);
        m_lines.emplace_back(line);
        m_changed.notify_all();
    }

    // Waits for the count-th line (1-based) and returns it; empty when it does not come.
    std::string waitFor(std::size_t count) {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, kPatience, [&] { return m_lines.size() >= count; });
        return m_lines.size() >= count ? m_lines[count - 1] : std::string();
    }

    std::vector<std::string> lines() {
        std::lock_guard lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

} // namespace telvorin::test
