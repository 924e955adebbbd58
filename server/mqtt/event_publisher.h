#pragma once

#include "alarm.h"
#include "button_gestures.h"
#include "discovery.h"
#include "mqtt_topics.h"
#include "server/event_source.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace telvorin {

class DiscoveryKeeper;
class MqttClient;
struct PublishedEvent;

// Publishes every event norrik stores: JSON on PREFIX/NODE/event, "press" or "repeat" on
// the button's topic, and with discovery its gestures on the button's action topic and its
// presses on its remote's event topic, with the remote announced to Home Assistant first.
// All of it happens on the client's thread: a source hands its event over and goes on at
// once.
class EventPublisher {
public:
    // `known` remembers the buttons seen; null: no discovery.
    EventPublisher(MqttClient& client, std::unique_ptr<KnownButtons> known);
    // Stops the client, whose thread runs this publisher's work.
    ~EventPublisher();

    // Any thread; never waits. `source` names the kind of source ("lirc", "script", ...).
    void publish(const EventParams& params, std::string_view source);

private:
    using Clock = std::chrono::steady_clock;

    void publishNow(const EventParams& params, const std::string& source,
                    std::chrono::system_clock::time_point time, Clock::time_point at);
    void sendGestures(const std::vector<ButtonGestures::Happened>& gestures);
    void onAlarm();
    void rearm();

    MqttClient& m_client;
    const MqttTopics m_topics;
    // Only on the client's thread.
    std::unique_ptr<DiscoveryKeeper> m_keeper;
    ButtonGestures m_gestures;
    // Last, so that it stops ringing before the rest goes; a ring after the client stopped
    // leaves a job that never runs.
    std::unique_ptr<Alarm> m_alarm;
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
