// How the mochad source finds its peer while it retries: which name lookups it makes
// and on which threads. These machines have no name server, so the test answers the
// lookups of made-up names itself; every other lookup goes to the C library.

#include "server/sources/mochad_source.h"
#include "support/tcp_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace telvorin {
namespace {

using test::kPatience;
using namespace std::chrono_literals;

// ".test" is never a real domain.
constexpr std::string_view kNamed = "mochad.test";     // answered at once: 127.0.0.1
constexpr std::string_view kSlow = "slow-mochad.test"; // answered once released

struct LookupLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, pid_t>> lookups; // name, thread
    bool slowReleased = false;
};

LookupLog& lookupLog() {
    static LookupLog log;
    return log;
}

} // namespace
} // namespace telvorin

// The sources, linked in statically, call this in place of the C library's.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    using namespace telvorin;
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && !(hints && (hints->ai_flags & AI_NUMERICHOST))) {
        auto& log = lookupLog();
        std::unique_lock guard(log.lock);
        log.lookups.emplace_back(node, ::gettid());
        log.changed.notify_all();
        if (node == kSlow)
            log.changed.wait(guard, [&] { return log.slowReleased; });
        if (node == kNamed || node == kSlow)
            node = "127.0.0.1";
    }
    return real(node, service, hints, result);
}

namespace telvorin {
namespace {

class IgnoringSink : public EventSink {
public:
    void onEvent(const EventParams&) override {}
};

// A mochad that hangs up at once, so that the source connects again and again.
class HangingUpPeer {
public:
    HangingUpPeer() {
        m_listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        socklen_t length = sizeof address;
        if (::bind(m_listener.get(), raw, length) == 0 && ::listen(m_listener.get(), 4) == 0 &&
            ::getsockname(m_listener.get(), raw, &length) == 0)
            m_port = ntohs(address.sin_port);
    }

    std::uint16_t port() const { return m_port; }

    bool acceptAndHangUp() {
        pollfd wait{m_listener.get(), POLLIN, 0};
        const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience);
        if (::poll(&wait, 1, static_cast<int>(patience.count())) <= 0)
            return false;
        return UniqueFd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC)).get() >= 0;
    }

private:
    UniqueFd m_listener;
    std::uint16_t m_port = 0;
};

void forgetLookups() {
    auto& log = lookupLog();
    std::lock_guard guard(log.lock);
    log.lookups.clear();
}

// The threads that looked `name` up.
std::set<pid_t> lookupThreads(std::string_view name) {
    auto& log = lookupLog();
    std::lock_guard guard(log.lock);
    std::set<pid_t> threads;
    for (const auto& [looked, thread] : log.lookups) {
        if (looked == name)
            threads.insert(thread);
    }
    return threads;
}

// mochad is missing on most desktops, and the source retries every few seconds for as
// long as the server runs: that must not start a thread every time.
TEST(MochadSourceLookup, RetriesStartNoThreadEachTime) {
    struct Case {
        std::string host;
        std::size_t lookupThreads;
    } cases[] = {
        {"127.0.0.1", 0},
        {"localhost", 0},
        {"LOCALHOST", 0},
        {std::string(kNamed), 1}, // one helper for every lookup
    };
    for (const auto& c : cases) {
        forgetLookups();
        HangingUpPeer mochad;
        ASSERT_NE(mochad.port(), 0);
        IgnoringSink sink;
        MochadSource source(c.host, mochad.port(), 1ms);
        source.start(sink);
        for (int attempt = 0; attempt < 5; ++attempt)
            ASSERT_TRUE(mochad.acceptAndHangUp()) << c.host << " " << attempt;
        source.stop();
        EXPECT_EQ(lookupThreads(c.host).size(), c.lookupThreads) << c.host;
    }
}

TEST(MochadSourceLookup, StopsWhileANameServerKeepsItWaiting) {
    auto& log = lookupLog();
    {
        std::lock_guard guard(log.lock);
        log.slowReleased = false;
    }
    IgnoringSink sink;
    MochadSource source(std::string(kSlow), MochadSource::kDefaultPort, 1ms);
    source.start(sink);
    {
        std::unique_lock guard(log.lock);
        ASSERT_TRUE(log.changed.wait_for(guard, kPatience, [&] {
            for (const auto& lookup : log.lookups) {
                if (lookup.first == kSlow)
                    return true;
            }
            return false;
        }));
    }
    auto stopped = std::async(std::launch::async, [&] { source.stop(); });
    EXPECT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
    {
        std::lock_guard guard(log.lock);
        log.slowReleased = true;
        log.changed.notify_all();
    }
    stopped.get();
}

} // namespace
} // namespace telvorin
