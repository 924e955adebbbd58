/*
 * Keeps the topic filters the broker connection should hold, each under an integer identifier of
 * its own, together with the receivers that want its messages. add and remove only change this
 * record under the lock and set m_changed. sync, called with the mosquitto handle, then sends the
 * queued unsubscribes and subscribes every filter not yet active, with its identifier as an MQTT
 * v5 subscription identifier. connectionMade marks every filter inactive, so the next sync
 * subscribes them all again. deliver reads the identifiers the broker attached to a message and
 * hands it to the receivers of each filter they name.
 */
#include "mqtt_subscriptions.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cstdint>

namespace telvorin {

void MqttSubscriptions::add(const std::string& filter, MqttReceiver& receiver) {
    std::lock_guard lock(m_lock);
    // Filters are found by a linear search. A filter already held gets the receiver appended
    // instead of a second subscription, so a receiver added twice for one filter is called twice
    // per message.
    auto found = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                              [&](const auto& entry) { return entry.second.filter == filter; });
    if (found == m_subscriptions.end())
        found = m_subscriptions.emplace(m_nextId++, Subscription{filter, {}, false}).first;
    found->second.receivers.push_back(&receiver);
    m_changed = true;
}

void MqttSubscriptions::remove(MqttReceiver& receiver) {
    std::lock_guard lock(m_lock);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        // std::erase drops every occurrence of the receiver. Because deliver takes the same lock,
        // no onMessage reaches the receiver once this returns.
        std::erase(it->second.receivers, &receiver);
        if (it->second.receivers.empty()) {
            m_unsubscribes.push_back(it->second.filter);
            it = m_subscriptions.erase(it);
        } else {
            ++it;
        }
    }
    m_changed = true;
}

void MqttSubscriptions::connectionMade() {
    std::lock_guard lock(m_lock);
    for (auto& entry : m_subscriptions)
        entry.second.active = false;
    m_changed = true;
}

void MqttSubscriptions::sync(mosquitto* mosq) {
    std::lock_guard lock(m_lock);
    // When nothing changed, a call costs only the lock.
    if (!m_changed)
        return;
    m_changed = false;
    // Unsubscribes go first. A filter removed and added again between two syncs sits both here and
    // as a new inactive entry, so this order leaves it subscribed.
    for (const auto& filter : m_unsubscribes)
        ::mosquitto_unsubscribe(mosq, nullptr, filter.c_str());
    m_unsubscribes.clear();
    for (auto& [id, subscription] : m_subscriptions) {
        if (subscription.active)
            continue;
        // Each filter gets a fresh property list, freed after the call, and is subscribed at QoS
        // 0.
        mosquitto_property* properties = nullptr;
        ::mosquitto_property_add_varint(&properties, MQTT_PROP_SUBSCRIPTION_IDENTIFIER,
                                        static_cast<std::uint32_t>(id));
        // No Local: what we publish ourselves never comes back to us, so that two servers
        // that take each other's events cannot start a loop.
        ::mosquitto_subscribe_v5(mosq, nullptr, subscription.filter.c_str(), 0,
                                 MQTT_SUB_OPT_NO_LOCAL, properties);
        ::mosquitto_property_free_all(&properties);
        // Later syncs skip the filter until connectionMade clears this flag.
        subscription.active = true;
    }
}

void MqttSubscriptions::deliver(const mosquitto_message& message,
                                const mosquitto_property* properties) {
    // The topic and payload are views into the message, not copies, so a receiver must copy
    // whatever it keeps past onMessage.
    const std::string_view topic = message.topic;
    const std::string_view payload(static_cast<const char*>(message.payload),
                                   static_cast<std::size_t>(message.payloadlen));
    std::lock_guard lock(m_lock);
    std::uint32_t id = 0;
    constexpr int kIdentifier = MQTT_PROP_SUBSCRIPTION_IDENTIFIER;
    // The first read starts at the list head; later reads skip the property just found. A message
    // matching several of our filters carries several identifiers and reaches each filter's
    // receivers. Receivers run under m_lock, which is not recursive, so onMessage must not call
    // add or remove.
    for (auto* property = ::mosquitto_property_read_varint(properties, kIdentifier, &id, false);
         property; property = ::mosquitto_property_read_varint(property, kIdentifier, &id, true)) {
        // An identifier whose filter has since been removed matches nothing and is skipped.
        const auto found = m_subscriptions.find(static_cast<int>(id));
        if (found == m_subscriptions.end())
            continue;
        for (MqttReceiver* receiver : found->second.receivers)
            receiver->onMessage(topic, payload, message.retain);
    }
}

} // namespace telvorin
