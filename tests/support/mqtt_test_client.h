#pragma once

#include "tcp_client.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>

struct mosquitto;

namespace telvorin::test {

// The other side of norrik on the broker: a libmosquitto client that subscribes, takes
// what comes in order and publishes.
class MqttTestClient {
public:
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
    };
    struct Options {
        std::string user;
        std::string password;
        std::string caFile; // TLS
    };

    explicit MqttTestClient(std::uint16_t port) : MqttTestClient(port, Options{}) {}
    MqttTestClient(std::uint16_t port, const Options& options);
    ~MqttTestClient();
    MqttTestClient(const MqttTestClient&) = delete;
    MqttTestClient& operator=(const MqttTestClient&) = delete;

    bool connected() const { return m_connected; }
    // Waits until the broker confirms the subscription.
    bool subscribe(const std::string& filter);
    // QoS 1, waiting for the broker to have it.
    bool publish(const std::string& topic, std::string_view payload, bool retain = false);

    // The next message, in the order they came.
    std::optional<Message> next(std::chrono::milliseconds patience = kPatience);
    // The next message on `topic`, passing over the others.
    std::optional<Message> nextOn(const std::string& topic,
                                  std::chrono::milliseconds patience = kPatience);
    // Nothing comes within `quiet`.
    bool silentFor(std::chrono::milliseconds quiet);

private:
    bool waitFor(int mid, std::set<int>& done);

    mosquitto* m_mosq = nullptr;
    bool m_connected = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Message> m_messages;
    std::set<int> m_subscribed;
    std::set<int> m_published;
};

} // namespace telvorin::test
