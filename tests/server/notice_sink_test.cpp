#include "server/notice_sink.h"
#include "support/tcp_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace telvorin {
namespace {

// A pipe standing in for norrik's standard error, read only when the test says so.
class ErrorPipe {
public:
    ErrorPipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        m_read = UniqueFd(ends[0]);
        m_write = UniqueFd(ends[1]);
    }
    int writeEnd() const { return m_write.get(); }

    // What came through up to `last`, waiting for it at most test::kPatience.
    std::string readUpTo(std::string_view last) {
        std::string text;
        char chunk[4096];
        while (text.find(last) == std::string::npos) {
            pollfd wait{m_read.get(), POLLIN, 0};
            const auto ms = std::chrono::milliseconds(test::kPatience).count();
            if (::poll(&wait, 1, static_cast<int>(ms)) <= 0)
                break;
            const ssize_t got = ::read(m_read.get(), chunk, sizeof chunk);
            if (got <= 0)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    UniqueFd m_read;
    UniqueFd m_write;
};

std::size_t count(const std::string& text, std::string_view part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(StandardErrorNotices, OneLineEachInOrderAndOverlongOnesCut) {
    ErrorPipe pipe;
    StandardErrorNotices notices(pipe.writeEnd());
    notices.notice("cannot listen on port 10002: Address already in use");
    notices.notice(std::string(5000, 'x'));
    notices.notice("last");
    EXPECT_EQ(pipe.readUpTo("norrik: last\n"),
              "norrik: cannot listen on port 10002: Address already in use\n"
              "norrik: " +
                  std::string(StandardErrorNotices::kMaxLine, 'x') + "\nnorrik: last\n");
}

// Nobody reads standard error: whoever gives a notice goes on at once (a stall here ends
// the test by its timeout), and once it is read again the lines kept come out whole, with
// the count of those that were not.
TEST(StandardErrorNotices, AFullPipeHoldsUpNobodyAndWhatDidNotFitIsCounted) {
    ErrorPipe pipe;
    StandardErrorNotices notices(pipe.writeEnd());
    const std::string filler(200, '-');
    constexpr int kNotices = 3000; // far more than the pipe and the queue hold together
    for (int i = 0; i < kNotices; ++i)
        notices.notice("notice " + std::to_string(i) + " " + filler);

    // The count is said whenever the queue has room again, so while the notices still come
    // it may be said more than once: read until every notice is kept or counted.
    constexpr std::string_view kDropped = " more notices were dropped";
    std::string text;
    std::size_t kept = 0;
    std::size_t dropped = 0;
    while (kept + dropped < static_cast<std::size_t>(kNotices) || !text.ends_with('\n')) {
        const std::string more = pipe.readUpTo("\n");
        if (more.empty())
            break;
        text += more;
        kept = count(text, "norrik: notice ");
        dropped = 0;
        for (auto at = text.find(kDropped); at != std::string::npos;
             at = text.find(kDropped, at + 1))
            dropped += std::stoul(text.substr(text.rfind("norrik: ", at) + 8));
    }
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(kept + dropped, static_cast<std::size_t>(kNotices))
        << text.substr(text.rfind("norrik: "));
    EXPECT_EQ(count(text, filler + "\n"), kept); // no line cut in two
    EXPECT_EQ(text.find("norrik: notice 0 "), 0u);
}

} // namespace
} // namespace telvorin
