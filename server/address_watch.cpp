#include "address_watch.h"

#include "notice_sink.h"

#include <arpa/inet.h>

#include <algorithm>

namespace telvorin {
namespace {

std::string describe(std::chrono::milliseconds length) {
    const auto count = length.count();
    if (count > 0 && count % 3'600'000 == 0)
        return std::to_string(count / 3'600'000) + " h";
    if (count > 0 && count % 60'000 == 0)
        return std::to_string(count / 60'000) + " min";
    if (count % 1000 == 0)
        return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

// A time left, to the second once it is that long.
std::string describe(AddressWatch::Clock::duration length) {
    using namespace std::chrono;
    if (length >= 1s)
        return describe(duration_cast<milliseconds>(ceil<seconds>(length)));
    return describe(ceil<milliseconds>(length));
}

std::string addressText(AddressWatch::Address address) {
    char text[INET_ADDRSTRLEN] = "?";
    in_addr raw{};
    raw.s_addr = address;
    ::inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

std::string connections(long count) {
    return std::to_string(count) + (count == 1 ? " connection" : " connections");
}

} // namespace

AddressWatch::AddressWatch(const ConnectionLimits& limits, NoticeSink& notices)
    : m_limits(limits), m_notices(notices) {
    m_limits.wrongPasswordsToBlock =
        std::clamp(m_limits.wrongPasswordsToBlock, 1, static_cast<int>(Record{}.wrongTimes.size()));
}

bool AddressWatch::refuses(Address address, Clock::time_point now) {
    const auto found = m_records.find(address);
    if (found == m_records.end() || found->second.blockedUntil <= now)
        return false;
    ++found->second.refused;
    notice(address, found->second, now);
    return true;
}

void AddressWatch::wrongPassword(Address address, Clock::time_point now) {
    Record* entry = record(address, now);
    if (!entry)
        return;
    const std::size_t ring = entry->wrongTimes.size();
    entry->wrongTimes[entry->wrongCount % ring] = now;
    ++entry->wrongCount;
    const auto threshold = static_cast<std::size_t>(m_limits.wrongPasswordsToBlock);
    if (entry->wrongCount < threshold)
        return;
    const auto firstOfThem = entry->wrongTimes[(entry->wrongCount - threshold) % ring];
    if (now - firstOfThem > m_limits.guessWindow)
        return;

    // Guessing that starts again as soon as a block ends (or goes on through connections
    // opened before it) is met by a block twice as long.
    const bool followsOn =
        entry->blockLength.count() > 0 && now < entry->blockedUntil + entry->blockLength;
    const Clock::duration length =
        followsOn ? std::min<Clock::duration>(entry->blockLength * 2, m_limits.longestBlock)
                  : Clock::duration(m_limits.firstBlock);
    entry->blockLength = length;
    entry->blockedUntil = now + length;
    entry->blockStarted = length;
    entry->wrongCount = 0;
    notice(address, *entry, now);
}

void AddressWatch::passwordTimedOut(Address address, Clock::time_point now) {
    if (Record* entry = record(address, now)) {
        ++entry->timedOut;
        notice(address, *entry, now);
    }
}

void AddressWatch::turnedAway(Address address, Clock::time_point now) {
    if (Record* entry = record(address, now)) {
        ++entry->turnedAway;
        notice(address, *entry, now);
    }
}

AddressWatch::Record* AddressWatch::record(Address address, Clock::time_point now) {
    const auto found = m_records.find(address);
    if (found != m_records.end())
        return &found->second;
    if (m_records.size() >= kMaxAddresses)
        std::erase_if(m_records, [&](const auto& item) { return quiet(item.second, now); });
    // Full of addresses that are all busy misbehaving: a newcomer goes unwatched rather
    // than one of them going free.
    if (m_records.size() >= kMaxAddresses)
        return nullptr;
    return &m_records[address];
}

bool AddressWatch::quiet(const Record& record, Clock::time_point now) const {
    const std::size_t ring = record.wrongTimes.size();
    const bool recentWrong =
        record.wrongCount > 0 &&
        now - record.wrongTimes[(record.wrongCount - 1) % ring] <= m_limits.guessWindow;
    return !recentWrong && !record.noticeScheduled && now >= record.nextNoticeAllowed &&
           now >= record.blockedUntil + record.blockLength;
}

void AddressWatch::notice(Address address, Record& record, Clock::time_point now) {
    if (now >= record.nextNoticeAllowed) {
        writeNotice(address, record, now);
    } else if (!record.noticeScheduled) {
        record.noticeScheduled = true;
        m_scheduled.emplace(record.nextNoticeAllowed, address);
    }
}

AddressWatch::Clock::time_point AddressWatch::nextNoticeDue() const {
    return m_scheduled.empty() ? Clock::time_point::max() : m_scheduled.begin()->first;
}

void AddressWatch::writeDueNotices(Clock::time_point now) {
    while (!m_scheduled.empty() && m_scheduled.begin()->first <= now) {
        const Address address = m_scheduled.begin()->second;
        m_scheduled.erase(m_scheduled.begin());
        const auto found = m_records.find(address);
        if (found == m_records.end())
            continue;
        found->second.noticeScheduled = false;
        writeNotice(address, found->second, now);
    }
}

void AddressWatch::writeNotice(Address address, Record& record, Clock::time_point now) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (record.blockStarted.count() > 0)
        add(std::to_string(m_limits.wrongPasswordsToBlock) + " wrong passwords within " +
            describe(m_limits.guessWindow) + ": its connections are closed for " +
            describe(record.blockStarted));
    if (record.refused > 0)
        add("closed " + connections(record.refused) + " right after the greeting" +
            (record.blockedUntil > now
                 ? " (blocked for another " + describe(record.blockedUntil - now) + ")"
                 : std::string()));
    if (record.timedOut > 0)
        add("closed " + connections(record.timedOut) + " that sent no password within " +
            describe(m_limits.passwordTimeout));
    if (record.turnedAway > 0)
        add("closed " + connections(record.turnedAway) + " at once: " +
            std::to_string(m_limits.maxAwaitingPassword) + " others wait for a password");
    record.blockStarted = {};
    record.refused = record.timedOut = record.turnedAway = 0;
    if (text.empty())
        return;
    record.nextNoticeAllowed = now + m_limits.noticeInterval;
    m_notices.notice(addressText(address) + ": " + text);
}

} // namespace telvorin
