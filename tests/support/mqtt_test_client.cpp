#include "mqtt_test_client.h"

#include <mosquitto.h>

namespace telvorin::test {
namespace {

MqttTestClient& self(void* data) {
    return *static_cast<MqttTestClient*>(data);
}

} // namespace

MqttTestClient::MqttTestClient(std::uint16_t port, const Options& options) {
    ::mosquitto_lib_init();
    m_mosq = ::mosquitto_new(nullptr, true, this);
    if (!options.user.empty())
        ::mosquitto_username_pw_set(m_mosq, options.user.c_str(), options.password.c_str());
    if (!options.caFile.empty())
        ::mosquitto_tls_set(m_mosq, options.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    ::mosquitto_message_callback_set(
        m_mosq, [](mosquitto*, void* data, const mosquitto_message* message) {
            auto& client = self(data);
            std::lock_guard lock(client.m_lock);
            client.m_messages.push_back({message->topic,
                                         std::string(static_cast<const char*>(message->payload),
                                                     static_cast<std::size_t>(message->payloadlen)),
                                         message->retain});
            client.m_changed.notify_all();
        });
    ::mosquitto_subscribe_callback_set(m_mosq,
                                       [](mosquitto*, void* data, int mid, int, const int*) {
                                           auto& client = self(data);
                                           std::lock_guard lock(client.m_lock);
                                           client.m_subscribed.insert(mid);
                                           client.m_changed.notify_all();
                                       });
    ::mosquitto_publish_callback_set(m_mosq, [](mosquitto*, void* data, int mid) {
        auto& client = self(data);
        std::lock_guard lock(client.m_lock);
        client.m_published.insert(mid);
        client.m_changed.notify_all();
    });
    m_connected = ::mosquitto_connect(m_mosq, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
                  ::mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
}

MqttTestClient::~MqttTestClient() {
    ::mosquitto_disconnect(m_mosq);
    ::mosquitto_loop_stop(m_mosq, false);
    ::mosquitto_destroy(m_mosq);
}

bool MqttTestClient::waitFor(int mid, std::set<int>& done) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, kPatience, [&] { return done.contains(mid); });
}

bool MqttTestClient::subscribe(const std::string& filter) {
    int mid = 0;
    return m_connected &&
           ::mosquitto_subscribe(m_mosq, &mid, filter.c_str(), 1) == MOSQ_ERR_SUCCESS &&
           waitFor(mid, m_subscribed);
}

bool MqttTestClient::publish(const std::string& topic, std::string_view payload, bool retain) {
    int mid = 0;
    return m_connected &&
           ::mosquitto_publish(m_mosq, &mid, topic.c_str(), static_cast<int>(payload.size()),
                               payload.data(), 1, retain) == MOSQ_ERR_SUCCESS &&
           waitFor(mid, m_published);
}

std::optional<MqttTestClient::Message> MqttTestClient::next(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_lock);
    if (!m_changed.wait_for(lock, patience, [this] { return !m_messages.empty(); }))
        return std::nullopt;
    Message message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

std::optional<MqttTestClient::Message> MqttTestClient::nextOn(const std::string& topic,
                                                              std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto message = next(left);
        if (!message || message->topic == topic)
            return message;
    }
}

bool MqttTestClient::silentFor(std::chrono::milliseconds quiet) {
    return !next(quiet).has_value();
}

} // namespace telvorin::test
