#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace telvorin {

// Receives the messages of a subscription, on the broker connection's thread.
class MqttReceiver {
public:
    virtual ~MqttReceiver() = default;
    virtual void onMessage(std::string_view topic, std::string_view payload, bool retained) = 0;
};

// Which topic filters the connection subscribes to and who receives their messages. Each
// filter is subscribed under an identifier of its own, by which the broker says which
// filters a message matched.
class MqttSubscriptions {
public:
    // Any thread; the connection's thread tells the broker at its next sync().
    void add(const std::string& filter, MqttReceiver& receiver);
    // After it returns, `receiver` gets no further message.
    void remove(MqttReceiver& receiver);

    // The connection's thread. A new connection has none of them yet.
    void connectionMade();
    // Tells the broker what changed since the last call.
    void sync(mosquitto* mosq);
    void deliver(const mosquitto_message& message, const mosquitto_property* properties);

private:
    struct Subscription {
        std::string filter;
        std::vector<MqttReceiver*> receivers;
        bool active = false;
    };

    std::mutex m_lock;
    std::map<int, Subscription> m_subscriptions; // by subscription identifier
    std::vector<std::string> m_unsubscribes;
    int m_nextId = 1;
    bool m_changed = false;
};

} // namespace telvorin
