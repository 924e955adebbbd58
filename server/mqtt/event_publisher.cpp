#include "event_publisher.h"

#include "mqtt_client.h"
#include "mqtt_messages.h"

namespace telvorin {

EventPublisher::EventPublisher(MqttClient& client, std::unique_ptr<KnownButtons> known)
    : m_client(client), m_topics(client.settings()), m_known(std::move(known)) {}

EventPublisher::~EventPublisher() {
    m_client.stop();
}

void EventPublisher::publish(const EventParams& params, std::string_view source) {
    const auto time = std::chrono::system_clock::now();
    m_client.post(
        [this, params, source = std::string(source), time] { publishNow(params, source, time); });
}

void EventPublisher::publishNow(const EventParams& params, const std::string& source,
                                std::chrono::system_clock::time_point time) {
    const PublishedEvent event = describeEvent(params);
    m_client.publish(m_topics.event, eventJson(event, source, time), 0, false);
    if (!event.device)
        return;
    m_client.publish(m_topics.button(*event.device, *event.button),
                     event.repeated() ? kRepeatPayload : kPressPayload, 0, false);
    if (m_known)
        announce(event);
}

void EventPublisher::announce(const PublishedEvent& event) {
    const std::string id = discoveryObjectId(*event.device, *event.button);
    if (m_known->contains(id))
        return;
    const unsigned connection = m_client.connections();
    auto [entry, added] = m_announcing.try_emplace(id);
    if (!added && entry->second.connection == connection)
        return; // on its way
    entry->second = {connection, 0};
    const auto acknowledged = [this, id, connection] {
        const auto found = m_announcing.find(id);
        if (found == m_announcing.end() || found->second.connection != connection)
            return;
        if (--found->second.awaited > 0)
            return;
        m_announcing.erase(found);
        m_known->add(id);
    };
    const auto& settings = m_client.settings();
    for (const bool longPress : {false, true}) {
        const std::string topic = m_topics.discoveryConfig(longPress ? longPressObjectId(id) : id);
        const std::string config =
            discoveryConfigJson(settings, m_topics, *event.device, *event.button, longPress);
        if (m_client.publish(topic, config, 1, true, acknowledged))
            ++entry->second.awaited;
    }
    // Not both on their way (no broker, or one that does not keep up): the next press
    // tries again.
    if (entry->second.awaited < 2)
        m_announcing.erase(entry);
}

std::string_view sourceKind(std::string_view spec) {
    return spec.substr(0, spec.find(':'));
}

} // namespace telvorin
