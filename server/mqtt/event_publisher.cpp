/*
 * Turns each stored event into MQTT messages on the client's thread. publish() takes the times on
 * the caller's thread and posts publishNow(). publishNow() sends the event JSON and the press or
 * repeat payload. With discovery it also announces the remote, feeds the press to the gesture
 * tracker and hands gesture and remote-event messages to the keeper. One alarm serves the
 * deadlines of both the gestures and the keeper, and rearm() resets it after every change.
 */
#include "event_publisher.h"

#include "discovery_keeper.h"
#include "mqtt_client.h"
#include "mqtt_messages.h"

#include <algorithm>

namespace telvorin {

EventPublisher::EventPublisher(MqttClient& client, std::unique_ptr<KnownButtons> known)
    : m_client(client), m_topics(client.settings()) {
    // Without known buttons there is no keeper and no alarm; rearm() returns early and
    // publishNow() stops after the button topic.
    if (!known)
        return;
    m_keeper = std::make_unique<DiscoveryKeeper>(m_client, std::move(known), [this] { rearm(); });
    // The alarm rings on its own thread; posting puts onAlarm() on the client's thread, the only
    // one that touches the keeper and gestures.
    m_alarm = std::make_unique<Alarm>([this] { m_client.post([this] { onAlarm(); }); });
    m_client.setOnConnected([this] {
        m_keeper->connected(Clock::now());
        rearm();
    });
}

EventPublisher::~EventPublisher() {
    m_client.stop();
}

void EventPublisher::publish(const EventParams& params, std::string_view source) {
    const auto time = std::chrono::system_clock::now();
    // Taken before posting, so a queued event keeps the moment it happened rather than when the
    // job runs.
    const auto at = Clock::now();
    m_client.post([this, params, source = std::string(source), time, at] {
        publishNow(params, source, time, at);
    });
}

void EventPublisher::publishNow(const EventParams& params, const std::string& source,
                                std::chrono::system_clock::time_point time, Clock::time_point at) {
    const PublishedEvent event = describeEvent(params);
    m_client.publish(m_topics.event, eventJson(event, source, time), 0, false);
    if (!event.device)
        return;
    const std::string& device = *event.device;
    const std::string& button = *event.button;
    m_client.publish(m_topics.button(device, button),
                     event.repeated() ? kRepeatPayload : kPressPayload, 0, false);
    // An event with an empty device or button name still reaches the button topic, but is never
    // announced or timed for gestures.
    if (!m_keeper || device.empty() || button.empty())
        return;
    m_keeper->announce(device, button, source);
    std::vector<ButtonGestures::Happened> gestures;
    m_gestures.take(device, button, event.repeated() ? *event.repeat : 0, at, gestures);
    sendGestures(gestures);
    // Only a first press reaches the remote's event entity; repeats feed gestures only.
    if (!event.repeated()) {
        const HaRemote remote = remoteOf(device, source);
        m_keeper->send(device, m_topics.remoteEvent(remote.id),
                       m_keeper->layout().remoteEventJson(remote, device, button));
    }
    rearm();
}

void EventPublisher::sendGestures(const std::vector<ButtonGestures::Happened>& gestures) {
    for (const auto& [device, button, gesture] : gestures)
        m_keeper->send(device, m_topics.action(device, button),
                       std::string(gesturePayload(gesture)));
}

void EventPublisher::onAlarm() {
    const auto now = Clock::now();
    std::vector<ButtonGestures::Happened> gestures;
    m_gestures.expire(now, gestures);
    sendGestures(gestures);
    m_keeper->tick(now);
    rearm();
}

void EventPublisher::rearm() {
    if (!m_alarm)
        return;
    auto next = m_gestures.nextDeadline();
    // Example: gestures due at 5 s and keeper at 2 s give 2 s; with neither, no deadline is
    // passed.
    if (const auto keeper = m_keeper->nextDeadline())
        next = next ? std::min(*next, *keeper) : keeper;
    m_alarm->set(next);
}

std::string_view sourceKind(std::string_view spec) {
    return spec.substr(0, spec.find(':'));
}

} // namespace telvorin
