#include "server/address_watch.h"
#include "support/notice_log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using Clock = AddressWatch::Clock;

AddressWatch::Address address(const char* text) {
    in_addr raw{};
    ::inet_pton(AF_INET, text, &raw);
    return raw.s_addr;
}

// The watch on a clock of the test's own: time moves only when the test says so.
class AddressWatchTest : public testing::Test {
protected:
    void guess(const char* from, int times) {
        for (int i = 0; i < times; ++i)
            m_watch.wrongPassword(address(from), m_now);
    }
    bool refused(const char* from) { return m_watch.refuses(address(from), m_now); }
    // How long `from` stays blocked from now, to the second (0: not blocked).
    std::chrono::seconds blockLeft(const char* from) {
        const Clock::time_point start = m_now;
        std::chrono::seconds left{0};
        while (m_watch.refuses(address(from), start + left))
            left += 1s;
        return left;
    }

    Clock::time_point m_now{std::chrono::hours(1000)};
    test::NoticeLog m_notices;
    AddressWatch m_watch{ConnectionLimits{}, m_notices};
};

TEST_F(AddressWatchTest, FiveWrongPasswordsWithinAMinuteBlockThatAddressForAMinute) {
    guess("192.0.2.7", 4);
    EXPECT_FALSE(refused("192.0.2.7"));
    m_now += 59s;
    guess("192.0.2.7", 1);
    EXPECT_EQ(blockLeft("192.0.2.7"), 60s);
    EXPECT_FALSE(refused("192.0.2.8"));
}

TEST_F(AddressWatchTest, WrongPasswordsSpreadWiderThanAMinuteDoNotBlock) {
    for (int i = 0; i < 20; ++i) {
        guess("192.0.2.7", 1);
        m_now += 16s;
    }
    EXPECT_FALSE(refused("192.0.2.7"));
    EXPECT_TRUE(m_notices.lines().empty());
}

TEST_F(AddressWatchTest, GuessingThatGoesOnDoublesTheBlockUpToAnHour) {
    const std::chrono::seconds lengths[] = {1min, 2min, 4min, 8min, 16min, 32min, 60min, 60min};
    for (const auto length : lengths) {
        guess("192.0.2.7", 5);
        EXPECT_EQ(blockLeft("192.0.2.7"), length);
        m_now += length; // straight back at it when the block ends
    }
    // An address that has kept quiet for as long as its last block starts afresh.
    m_now += 60min;
    guess("192.0.2.7", 5);
    EXPECT_EQ(blockLeft("192.0.2.7"), 1min);
}

TEST_F(AddressWatchTest, OneLinePerAddressPerMinuteWithWhatHappenedMeanwhile) {
    guess("192.0.2.7", 5);
    m_now += 1s;
    EXPECT_TRUE(refused("192.0.2.7"));
    ASSERT_EQ(m_notices.lines().size(), 1u);
    EXPECT_EQ(m_notices.lines()[0],
              "192.0.2.7: 5 wrong passwords within 1 min: its connections are closed for 1 min");
    for (int i = 0; i < 9; ++i) {
        m_now += 1s;
        EXPECT_TRUE(refused("192.0.2.7"));
    }
    m_watch.passwordTimedOut(address("192.0.2.7"), m_now);
    // Another address has its own minute.
    m_watch.passwordTimedOut(address("198.51.100.1"), m_now);
    ASSERT_EQ(m_notices.lines().size(), 2u);
    EXPECT_EQ(m_notices.lines()[1],
              "198.51.100.1: closed 1 connection that sent no password within 10 s");

    const Clock::time_point due = m_watch.nextNoticeDue();
    EXPECT_EQ(due - m_now, 50s);
    m_watch.writeDueNotices(due - 1ms);
    EXPECT_EQ(m_notices.lines().size(), 2u);
    m_now = due;
    m_watch.writeDueNotices(m_now);
    ASSERT_EQ(m_notices.lines().size(), 3u);
    // The block ended with the minute, so the line says no more about it.
    EXPECT_EQ(m_notices.lines()[2],
              "192.0.2.7: closed 10 connections right after the greeting; closed 1 "
              "connection that sent no password within 10 s");
    EXPECT_EQ(m_watch.nextNoticeDue(), Clock::time_point::max());
}

TEST_F(AddressWatchTest, StaysBoundedWithoutLettingABlockedAddressGo) {
    guess("192.0.2.7", 5);
    m_now += 1s;
    // A flood of addresses, each of which just made a notice: none of them can go yet.
    for (std::uint32_t i = 0; i < 2 * AddressWatch::kMaxAddresses; ++i)
        m_watch.passwordTimedOut(htonl(0x0A000000 + i), m_now);
    EXPECT_EQ(m_watch.addresses(), AddressWatch::kMaxAddresses);
    EXPECT_TRUE(refused("192.0.2.7"));

    // Once they are quiet, they make room for new ones.
    m_now += 2min;
    guess("198.51.100.1", 5);
    EXPECT_TRUE(refused("198.51.100.1"));
    EXPECT_LT(m_watch.addresses(), 10u);
}

} // namespace
} // namespace telvorin
