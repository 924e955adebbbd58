#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace telvorin {

class NoticeSink;

// How long norrik waits for things, and how it treats an address that guesses passwords.
// Tests run the same rules on a short clock.
struct ConnectionLimits {
    using Duration = std::chrono::milliseconds;
    // A connection that has not sent its password block by then is closed.
    Duration passwordTimeout = std::chrono::seconds(10);
    // Connections waiting for their password block at most; past that the newest goes.
    std::size_t maxAwaitingPassword = 64;
    // This many wrong passwords from one address within `guessWindow` close its further
    // connections right after the greeting for `firstBlock`; a block that follows on the
    // heels of the last one lasts twice as long, up to `longestBlock`.
    int wrongPasswordsToBlock = 5;
    Duration guessWindow = std::chrono::minutes(1);
    Duration firstBlock = std::chrono::minutes(1);
    Duration longestBlock = std::chrono::hours(1);
    // At most one notice line per address in this time.
    Duration noticeInterval = std::chrono::minutes(1);
};

// What norrik keeps about the peer addresses that misbehave: wrong passwords, blocks, and
// the notices about them, one line per address per interval at most (what happens in
// between goes into the next line, written when the interval is over). Never holds a
// password. Bounded: quiet addresses are forgotten when room is needed.
class AddressWatch {
public:
    using Clock = std::chrono::steady_clock;
    using Address = std::uint32_t; // IPv4, network byte order

    static constexpr std::size_t kMaxAddresses = 4096;

    AddressWatch(const ConnectionLimits& limits, NoticeSink& notices);

    // True while `address` is blocked; the connection is then to be closed after the
    // greeting, and is counted for the notice.
    bool refuses(Address address, Clock::time_point now);
    void wrongPassword(Address address, Clock::time_point now);
    void passwordTimedOut(Address address, Clock::time_point now);
    void turnedAway(Address address, Clock::time_point now);

    // When the next held-back notice is due; Clock::time_point::max() when none is.
    Clock::time_point nextNoticeDue() const;
    void writeDueNotices(Clock::time_point now);

    std::size_t addresses() const { return m_records.size(); }

private:
    struct Record {
        // The latest wrong passwords, oldest first once the ring is full.
        std::array<Clock::time_point, 16> wrongTimes{};
        std::size_t wrongCount = 0;
        Clock::time_point blockedUntil{};
        Clock::duration blockLength{};
        // What happened since the last notice line.
        Clock::duration blockStarted{};
        long refused = 0;
        long timedOut = 0;
        long turnedAway = 0;
        Clock::time_point nextNoticeAllowed{};
        bool noticeScheduled = false;
    };

    Record* record(Address address, Clock::time_point now);
    bool quiet(const Record& record, Clock::time_point now) const;
    void notice(Address address, Record& record, Clock::time_point now);
    void writeNotice(Address address, Record& record, Clock::time_point now);

    ConnectionLimits m_limits;
    NoticeSink& m_notices;
    std::unordered_map<Address, Record> m_records;
    std::set<std::pair<Clock::time_point, Address>> m_scheduled;
};

} // namespace telvorin
