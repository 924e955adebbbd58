// norrik's broker connection against a real mosquitto, in the test's own process: what it
// says about the broker, its status and last will, and what it does when the broker does
// not keep up.

#include "server/mqtt/mqtt_client.h"
#include "server/mqtt/mqtt_topics.h"
#include "support/mosquitto_broker.h"
#include "support/mqtt_test_client.h"
#include "support/notice_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace telvorin {
namespace {

using test::kPatience;
using test::MosquittoBroker;
using test::MqttTestClient;
using namespace std::chrono_literals;

// Retries come ten times faster than in norrik, so that a test sees several of them.
constexpr auto kQuickRetry = 300ms;

MqttSettings settingsFor(const MosquittoBroker& broker, const std::string& node) {
    MqttSettings settings;
    std::string error;
    EXPECT_TRUE(parseMqttUrl(broker.url(), settings, error)) << error;
    settings.prefix = "telvorin";
    settings.node = node;
    settings.discoveryPrefix = "homeassistant";
    return settings;
}

using Reports = test::NoticeLog;

MqttClient::Options quickOptions(Reports& reports) {
    MqttClient::Options options;
    options.retryDelay = kQuickRetry;
    options.notices = &reports;
    return options;
}

// Publishes from the client's thread, as the event publisher does; the outcome of each.
std::vector<bool> publishFromClient(MqttClient& client, const std::string& topic, int count) {
    auto results = std::make_shared<std::promise<std::vector<bool>>>();
    auto future = results->get_future();
    client.post([&client, topic, count, results] {
        std::vector<bool> outcome;
        for (int i = 0; i < count; ++i)
            outcome.push_back(
                client.publish(topic, std::string(200, 'x') + std::to_string(i), 0, false));
        results->set_value(outcome);
    });
    return future.wait_for(kPatience) == std::future_status::ready ? future.get()
                                                                   : std::vector<bool>{};
}

TEST(MqttClientLink, SaysEachChangeOfStateOnce) {
    MosquittoBroker broker;
    broker.stop();
    Reports reports;
    MqttClient client(settingsFor(broker, "links"), quickOptions(reports));
    client.start();

    EXPECT_NE(reports.waitFor(1).find("cannot reach the MQTT broker at 127.0.0.1:"),
              std::string::npos);
    std::this_thread::sleep_for(kQuickRetry * 4); // several more attempts, all quiet
    EXPECT_EQ(reports.lines().size(), 1u);

    ASSERT_TRUE(broker.start());
    EXPECT_NE(reports.waitFor(2).find("connected to the MQTT broker"), std::string::npos);
    broker.stop();
    EXPECT_NE(reports.waitFor(3).find("lost the MQTT broker"), std::string::npos);
    std::this_thread::sleep_for(kQuickRetry * 4);
    EXPECT_EQ(reports.lines().size(), 3u) << reports.lines().back();
    ASSERT_TRUE(broker.start());
    EXPECT_NE(reports.waitFor(4).find("connected to the MQTT broker"), std::string::npos);
}

TEST(MqttClientLink, WrongCredentialsAreReportedOnceAndClearly) {
    MosquittoBroker broker({.user = "alice", .password = "s3cret", .tls = false});
    Reports reports;
    auto settings = settingsFor(broker, "creds");
    settings.user = "alice";
    settings.password = "wrong";
    {
        MqttClient client(settings, quickOptions(reports));
        client.start();
        EXPECT_EQ(reports.waitFor(1), "the MQTT broker at " + settings.address() +
                                          " refused the user name or password (NORRIK_MQTT_USER, "
                                          "NORRIK_MQTT_PASSWORD); trying again every 300 ms");
        std::this_thread::sleep_for(kQuickRetry * 4);
        EXPECT_EQ(reports.lines().size(), 1u) << reports.lines().back();
    }
    settings.password = "s3cret";
    MqttClient client(settings, quickOptions(reports));
    client.start();
    EXPECT_NE(reports.waitFor(2).find("connected"), std::string::npos);
}

TEST(MqttClientLink, TlsWithTheCaFileAndFailingWithoutIt) {
    MosquittoBroker broker({.user = {}, .password = {}, .tls = true});
    Reports failures;
    {
        // The test's own CA is in no system store.
        MqttClient client(settingsFor(broker, "tls"), quickOptions(failures));
        client.start();
        const auto line = failures.waitFor(1);
        EXPECT_NE(line.find("TLS with the MQTT broker at"), std::string::npos) << line;
        EXPECT_NE(line.find("certificate verify failed"), std::string::npos) << line;
        std::this_thread::sleep_for(kQuickRetry * 4);
        EXPECT_EQ(failures.lines().size(), 1u) << failures.lines().back();
    }
    MqttTestClient watcher(broker.port(), {.user = {}, .password = {}, .caFile = broker.caFile()});
    ASSERT_TRUE(watcher.subscribe("telvorin/#"));
    auto settings = settingsFor(broker, "tls");
    settings.caFile = broker.caFile();
    Reports reports;
    MqttClient client(settings, quickOptions(reports));
    client.start();
    EXPECT_NE(reports.waitFor(1).find("connected"), std::string::npos);
    const auto online = watcher.nextOn("telvorin/tls/status");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->payload, "online");
}

TEST(MqttClientLink, OnlineWhileRunningOfflineAfterwardsBothRetained) {
    MosquittoBroker broker;
    Reports reports;
    {
        // The broker has stored "online" once a subscriber from before has seen it; only a
        // subscriber after that is sure to get it as a retained message.
        MqttTestClient early(broker.port());
        ASSERT_TRUE(early.subscribe("telvorin/status/status"));
        MqttClient client(settingsFor(broker, "status"), quickOptions(reports));
        client.start();
        ASSERT_NE(reports.waitFor(1).find("connected"), std::string::npos);
        const auto seen = early.next();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->payload, "online");
        MqttTestClient late(broker.port());
        ASSERT_TRUE(late.subscribe("telvorin/status/status"));
        const auto online = late.next();
        ASSERT_TRUE(online);
        EXPECT_EQ(online->payload, "online");
        EXPECT_TRUE(online->retained);
    }
    MqttTestClient afterwards(broker.port());
    ASSERT_TRUE(afterwards.subscribe("telvorin/status/status"));
    const auto offline = afterwards.next();
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->payload, "offline");
    EXPECT_TRUE(offline->retained);
}

class Collector : public MqttClient::Receiver {
public:
    void onMessage(std::string_view topic, std::string_view payload, bool) override {
        std::lock_guard lock(m_lock);
        m_messages.emplace_back(std::string(topic) + " " + std::string(payload));
        m_changed.notify_all();
    }
    std::vector<std::string> waitFor(std::size_t count, std::chrono::milliseconds patience) {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, patience, [&] { return m_messages.size() >= count; });
        return m_messages;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_messages;
};

// Publishes on `topic` from another client until `collector` has a message: then the
// subscription is in place. What it received so far.
std::vector<std::string> untilReceiving(MqttTestClient& other, const std::string& topic,
                                        Collector& collector) {
    std::vector<std::string> seen;
    for (int attempt = 0; attempt < 50 && seen.empty(); ++attempt) {
        EXPECT_TRUE(other.publish(topic, "ping"));
        seen = collector.waitFor(1, 200ms);
    }
    return seen;
}

TEST(MqttClientLink, OwnMessagesNeverComeBack) {
    MosquittoBroker broker;
    Reports reports;
    MqttClient client(settingsFor(broker, "own"), quickOptions(reports));
    Collector collector;
    client.addReceiver("loop/#", collector);
    client.start();
    ASSERT_NE(reports.waitFor(1).find("connected"), std::string::npos);

    MqttTestClient other(broker.port());
    const auto seen = untilReceiving(other, "loop/other", collector);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(publishFromClient(client, "loop/own", 3), std::vector<bool>(3, true));
    ASSERT_TRUE(other.publish("loop/other", "last"));
    const auto messages = collector.waitFor(seen.size() + 1, kPatience);
    ASSERT_GE(messages.size(), seen.size() + 1);
    EXPECT_EQ(messages.back(), "loop/other last");
    for (const auto& message : messages)
        EXPECT_EQ(message.find("loop/own"), std::string::npos) << message;
}

TEST(MqttClientLink, ReceiversOfOneFilterShareItAndLeaveAlone) {
    MosquittoBroker broker;
    Reports reports;
    MqttClient client(settingsFor(broker, "share"), quickOptions(reports));
    Collector first;
    Collector second;
    client.addReceiver("share/+", first);
    client.addReceiver("share/+", second);
    client.start();
    ASSERT_NE(reports.waitFor(1).find("connected"), std::string::npos);
    MqttTestClient other(broker.port());
    const auto seen = untilReceiving(other, "share/a", first);
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(second.waitFor(1, kPatience).empty());

    client.removeReceiver(first);
    const auto before = first.waitFor(0, 0ms).size();
    ASSERT_TRUE(other.publish("share/b", "2"));
    const auto messages = second.waitFor(seen.size() + 1, kPatience);
    EXPECT_EQ(messages.back(), "share/b 2");
    EXPECT_EQ(first.waitFor(0, 0ms).size(), before);
}

TEST(MqttClientLink, ABrokerThatStopsReadingCostsMessagesNotMemory) {
    MosquittoBroker broker;
    MqttTestClient watcher(broker.port());
    ASSERT_TRUE(watcher.subscribe("slow/#"));
    Reports reports;
    MqttClient client(settingsFor(broker, "slow"), quickOptions(reports));
    client.start();
    ASSERT_NE(reports.waitFor(1).find("connected"), std::string::npos);

    broker.pause();
    // Far more than the socket buffers of both sides take in.
    std::vector<bool> outcome;
    for (int round = 0; round < 40 && std::count(outcome.begin(), outcome.end(), false) == 0;
         ++round)
        outcome = publishFromClient(client, "slow/flood", 5000);
    EXPECT_GT(std::count(outcome.begin(), outcome.end(), false), 0);
    EXPECT_NE(reports.waitFor(2).find("does not keep up; dropping messages"), std::string::npos);
    EXPECT_EQ(reports.lines().size(), 2u);

    broker.resume();
    // Once what was written drains, new messages go through again.
    bool through = false;
    for (int attempt = 0; attempt < 100 && !through; ++attempt) {
        through = publishFromClient(client, "slow/after", 1) == std::vector<bool>{true};
        if (!through)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(through);
    EXPECT_TRUE(watcher.nextOn("slow/after"));
    EXPECT_NE(reports.waitFor(3).find("keeps up again"), std::string::npos);
}

} // namespace
} // namespace telvorin
