/*
 * Exercises the event sources without a server: ScriptSource's splitting of one tab-separated line
 * into seven parameters, its reading of a file and of a FIFO, a path that does not exist,
 * DemoSource's fixed series, and which forms makeEventSource accepts. Each run test builds a
 * RecordingSink, calls start(sink), collects what arrives with waitFor and only then calls stop,
 * so every event is recorded before the source goes away.
 */
#include "server/sources/demo_source.h"
#include "server/sources/script_source.h"
#include "support/norrik_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;

// Keeps events under a lock and wakes waiters on each one, so the test thread can block in waitFor
// while the source delivers.
class RecordingSink : public EventSink {
public:
    void onEvent(const EventParams& params) override {
        std::lock_guard lock(m_lock);
        m_events.push_back(params);
        m_arrived.notify_all();
    }
    std::vector<EventParams> waitFor(std::size_t count) {
        std::unique_lock lock(m_lock);
        // Gives up after ten seconds and returns whatever arrived, so callers check the size
        // themselves; waitFor(0) returns at once.
        m_arrived.wait_for(lock, 10s, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<EventParams> m_events;
};

using test::TempDir;

// Cases show the rules: a trailing carriage return is dropped, fields past the seventh are
// ignored, empty fields keep their place, and lines that are blank or only whitespace are not
// events.
TEST(ScriptLine, SplitsIntoSevenParametersActionFirst) {
    struct Case {
        std::string line;
        bool isEvent;
        EventParams params;
    } cases[] = {
        {"recvrf\tA1\tOn\t0", true, {"recvrf", "A1", "On", "0", "", "", ""}},
        {"recvplc\tA1\tDim\t40\r", true, {"recvplc", "A1", "Dim", "40", "", "", ""}},
        {"recvplc", true, {"recvplc", "", "", "", "", "", ""}},
        {"a\tb\tc\td\te\tf\tg\th\ti", true, {"a", "b", "c", "d", "e", "f", "g"}},
        {"recvrf\t\tOn", true, {"recvrf", "", "On", "", "", "", ""}},
        {"", false, {}},
        {"  \t \r", false, {}},
    };
    for (const auto& c : cases) {
        EventParams params;
        EXPECT_EQ(ScriptSource::parseLine(c.line, params), c.isEvent) << c.line;
        if (c.isEvent) {
            EXPECT_EQ(params, c.params) << c.line;
        }
    }
}

TEST(ScriptSourceFile, DeliversEveryEventInOrderAndSkipsOverlongLines) {
    TempDir dir;
    const auto path = dir.file("events.txt");
    // Between the three events lie a blank line and a 10000-character line; neither may yield an
    // event, and the last line counts although it has no newline.
    std::ofstream(path) << "recvrf\tA1\tOn\t0\n\n"
                        << std::string(10000, 'z') << "\n"
                        << "recvplc\tB2\tOff\nrecvrf\tlast\tline";
    RecordingSink sink;
    ScriptSource source(path);
    source.start(sink);
    const auto events = sink.waitFor(3);
    source.stop();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0][1], "A1");
    EXPECT_EQ(events[1][1], "B2");
    EXPECT_EQ(events[2][1], "last");
}

// Opens the FIFO for writing once the source has it open for reading.
int openWriter(const std::string& path) {
    // A nonblocking open for writing fails while no reader has the FIFO open, so this retries
    // every 10 ms, about five seconds in all, and returns -1 after that.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

TEST(ScriptSourceFifo, KeepsReadingAfterAWriterCloses) {
    TempDir dir;
    const auto path = dir.file("events.fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    RecordingSink sink;
    ScriptSource source(path);
    source.start(sink);
    // The first writer leaves without a newline: its line still counts, whole.
    const char* writes[] = {"recvrf\tfirst\tOn", "recvrf\tsecond\tOn\n"};
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        const int writer = openWriter(path);
        ASSERT_GE(writer, 0);
        ASSERT_GT(::write(writer, writes[i], std::strlen(writes[i])), 0);
        ::close(writer);
        // Waiting after each writer closes shows that the source, having seen that writer's end,
        // still reads the next writer's line.
        sink.waitFor(i + 1);
    }
    const auto events = sink.waitFor(2);
    source.stop(); // must not hang although no writer is there
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (EventParams{"recvrf", "first", "On", "", "", "", ""}));
    EXPECT_EQ(events[1][1], "second");
}

TEST(ScriptSourceMissing, StopsQuietly) {
    RecordingSink sink;
    ScriptSource source("/nonexistent/telvorin/events");
    source.start(sink);
    source.stop();
    EXPECT_TRUE(sink.waitFor(0).empty());
}

TEST(DemoSourceSeries, PlaysTheFixedPressesInOrderAndRepeats) {
    RecordingSink sink;
    DemoSource source(1ms);
    source.start(sink);
    // With 1 ms between presses, seven events arrive quickly; a seventh equal to the first shows
    // the series starting over.
    const auto events = sink.waitFor(7);
    source.stop();
    ASSERT_GE(events.size(), 7u);
    EXPECT_EQ(events[0], (EventParams{"recvrf", "A1", "On", "0", "", "", ""}));
    EXPECT_EQ(events[6], events[0]);
}

TEST(SourceFactory, KnowsItsForms) {
    std::string error;
    EXPECT_NE(makeEventSource("demo", error), nullptr);
    EXPECT_NE(makeEventSource("script:-", error), nullptr);
    EXPECT_NE(makeEventSource("script:/tmp/x", error), nullptr);
    // An empty path after "script:" is rejected, and the name is case-sensitive, so "Demo" fails
    // and leaves a message in error.
    EXPECT_EQ(makeEventSource("script:", error), nullptr);
    EXPECT_EQ(makeEventSource("Demo", error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace telvorin
