#pragma once

#include "discovery.h"
#include "mqtt_topics.h"
#include "server/event_source.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace telvorin {

class MqttClient;
struct PublishedEvent;

// Publishes every event norrik stores: JSON on PREFIX/NODE/event, "press" or "repeat" on
// the button's topic, and with discovery a Home Assistant trigger for each button the
// first time it is seen. All of it happens on the client's thread: a source hands its
// event over and goes on at once.
class EventPublisher {
public:
    // `known` remembers the announced buttons; null: no discovery.
    EventPublisher(MqttClient& client, std::unique_ptr<KnownButtons> known);
    // Stops the client, whose thread runs this publisher's work.
    ~EventPublisher();

    // Any thread; never waits. `source` names the kind of source ("lirc", "script", ...).
    void publish(const EventParams& params, std::string_view source);

private:
    void publishNow(const EventParams& params, const std::string& source,
                    std::chrono::system_clock::time_point time);
    void announce(const PublishedEvent& event);

    MqttClient& m_client;
    const MqttTopics m_topics;
    // Only on the client's thread.
    std::unique_ptr<KnownButtons> m_known;
    // Buttons whose triggers await the broker's acknowledgement, with the connection
    // they were sent on and how many acknowledgements are still to come.
    struct Announcing {
        unsigned connection = 0;
        int awaited = 0;
    };
    std::map<std::string, Announcing> m_announcing;
};

// What a source is called in published events: its form up to the colon.
std::string_view sourceKind(std::string_view spec);

// One source's sink: every event goes on to `next` (the slot), and then to the broker.
class PublishingSink final : public EventSink {
public:
    PublishingSink(EventSink& next, EventPublisher& publisher, std::string_view source)
        : m_next(next), m_publisher(publisher), m_source(source) {}

    void onEvent(const EventParams& params) override {
        m_next.onEvent(params);
        m_publisher.publish(params, m_source);
    }

private:
    EventSink& m_next;
    EventPublisher& m_publisher;
    const std::string m_source;
};

} // namespace telvorin
