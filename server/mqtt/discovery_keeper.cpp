/*
 * Keeps the node's Home Assistant discovery configurations on the broker in step with the buttons
 * seen. The button map is seeded from KnownButtons, and m_broker mirrors every configuration
 * received under the discovery filter. After each connected() call, a read-back period must end
 * (checked by tick()) before the keeper publishes only what differs and withdraws configurations
 * it no longer generates. Event messages for a remote are held in m_pending while that remote's
 * configurations await acknowledgement, so Home Assistant has the trigger before it sees the
 * event. m_deadlineChanged tells the owner that the read-back end moved.
 */
#include "discovery_keeper.h"

#include "mqtt_topics.h"

#include <algorithm>

namespace telvorin {

DiscoveryKeeper::DiscoveryKeeper(MqttClient& client, std::unique_ptr<KnownButtons> known,
                                 std::function<void()> deadlineChanged)
    : m_client(client), m_layout(client.settings()), m_known(std::move(known)),
      m_deadlineChanged(std::move(deadlineChanged)) {
    const MqttTopics& topics = m_layout.topics();
    // Cached ids that do not map to a button of this layout are dropped.
    for (const auto& id : m_known->objectIds()) {
        if (const auto button = m_layout.buttonOfConfig(topics.discoveryConfig(id)))
            m_buttons[*button] = m_known->sourceOf(id);
    }
    // The keeper receives these three topics itself; the destructor removes them all at once.
    m_client.addReceiver(topics.discoveryFilter, *this);
    m_client.addReceiver(topics.homeAssistantStatus, *this);
    m_client.addReceiver(topics.forget, *this);
}

DiscoveryKeeper::~DiscoveryKeeper() {
    m_client.removeReceiver(*this);
}

void DiscoveryKeeper::connected(Clock::time_point now) {
    // The connection count is kept so publishConfig's callbacks can ignore acknowledgements from
    // an earlier connection.
    m_connection = m_client.connections();
    // The broker mirror is rebuilt from this connection's read-back.
    m_broker.clear();
    m_current.clear();
    // What waited for the last connection's acknowledgements never gets them.
    m_pending.clear();
    m_deferred.clear();
    // The read-back lasts kReadBack, extended by each retained message but never past
    // kMaxReadBack.
    m_readBackEnds = now + kReadBack;
    m_readBackLimit = now + kMaxReadBack;
}

void DiscoveryKeeper::tick(Clock::time_point now) {
    if (m_readBackEnds && now >= *m_readBackEnds)
        readBackDone();
}

void DiscoveryKeeper::readBackDone() {
    m_readBackEnds.reset();
    // Buttons the broker knows of count as well: the local list may be gone, or be older
    // than the broker's (another machine, an older layout).
    std::map<ButtonKey, std::string> added;
    for (const auto& [topic, payload] : m_broker) {
        const auto button = m_layout.buttonOfConfig(topic);
        // Buttons with an empty device or button part are skipped. Their source is unknown, so it
        // is recorded as empty.
        if (button && !button->first.empty() && !button->second.empty() &&
            !m_buttons.contains(*button))
            added.emplace(*button, "");
    }
    remember(added);
    // Publishes only configurations missing or different on the broker, and clears every broker
    // configuration not generated now.
    sync(m_layout.configs(buttons()), false, true);
    // Marks every remote current, so announce() stays quiet until a button or its source changes.
    for (const auto& button : buttons())
        m_current.insert(remoteOf(button.device, button.source).id);
    // Each deferred remote had its awaited count raised once in announce(); this undoes that. For
    // example, a remote deferred once (count 1) that sync() gave two configurations (count 3)
    // drops to 2 here, and its held messages go out after both acknowledgements.
    for (const auto& remoteId : m_deferred) {
        const auto found = m_pending.find(remoteId);
        if (found != m_pending.end() && --found->second.awaited <= 0)
            flush(remoteId);
    }
    m_deferred.clear();
}

void DiscoveryKeeper::remember(const std::map<ButtonKey, std::string>& added) {
    if (added.empty())
        return;
    std::map<std::string, std::string> ids;
    for (const auto& [key, source] : added) {
        m_buttons[key] = source;
        ids[discoveryObjectId(key.first, key.second)] = source;
    }
    // The whole batch is saved to the cache in one write.
    m_known->add(ids);
}

std::vector<HaButton> DiscoveryKeeper::buttons(const std::string& remoteId) const {
    std::vector<HaButton> all;
    for (const auto& [key, source] : m_buttons) {
        // An empty remoteId selects every button.
        if (remoteId.empty() || remoteOf(key.first, source).id == remoteId)
            all.push_back({key.first, key.second, source});
    }
    return all;
}

void DiscoveryKeeper::announce(const std::string& device, const std::string& button,
                               const std::string& source) {
    const ButtonKey key{device, button};
    const std::string remoteId = remoteOf(device, source).id;
    const auto found = m_buttons.find(key);
    // A new button, or a known one whose source was unknown and now is, is remembered, and its
    // remote is marked stale so its configurations are regenerated.
    if (found == m_buttons.end() || (found->second.empty() && !source.empty())) {
        remember({{key, source}});
        m_current.erase(remoteId);
    }
    if (m_current.contains(remoteId))
        return;
    // While the broker's configurations come in, what is missing is not known yet: the
    // remote's messages wait for the end of the read-back.
    if (m_readBackEnds) {
        // Each remote is deferred at most once per read-back, and the count it adds holds its
        // messages until readBackDone().
        if (std::find(m_deferred.begin(), m_deferred.end(), remoteId) == m_deferred.end()) {
            m_deferred.push_back(remoteId);
            ++m_pending[remoteId].awaited;
        }
        return;
    }
    m_current.insert(remoteId);
    // Publishes only what is missing or changed for this remote, and withdraws nothing.
    sync(m_layout.configs(buttons(remoteId)), false, false);
}

void DiscoveryKeeper::sync(const std::map<std::string, HaConfig>& configs, bool force,
                           bool withdrawOthers) {
    const auto outOfDate = [&](const std::string& topic, const HaConfig& config) {
        const auto held = m_broker.find(topic);
        return force || held == m_broker.end() || held->second != config.payload;
    };
    // The node first: the remotes' devices name it as the device they are connected via.
    for (const bool node : {true, false}) {
        for (const auto& [topic, config] : configs) {
            if (config.remoteId.empty() == node && outOfDate(topic, config))
                publishConfig(topic, config);
        }
    }
    if (!withdrawOthers)
        return;
    for (auto it = m_broker.begin(); it != m_broker.end();) {
        if (configs.contains(it->first)) {
            ++it;
            continue;
        }
        // An empty retained payload deletes the configuration on the broker; the mirror entry is
        // dropped at once.
        m_client.publish(it->first, "", 1, true);
        it = m_broker.erase(it);
    }
}

void DiscoveryKeeper::publishConfig(const std::string& topic, const HaConfig& config) {
    const unsigned connection = m_connection;
    const std::string remoteId = config.remoteId;
    const auto acknowledged = [this, connection, remoteId] {
        // After a reconnect, connected() has already reset m_pending, so a late acknowledgement
        // must not decrement the new counts.
        if (connection != m_connection)
            return;
        const auto found = m_pending.find(remoteId);
        if (found != m_pending.end() && --found->second.awaited <= 0)
            flush(remoteId);
    };
    // A publish the client refuses is neither mirrored nor counted, so nothing waits for its
    // acknowledgement.
    if (!m_client.publish(topic, config.payload, 1, true, acknowledged))
        return;
    m_broker[topic] = config.payload;
    // Counted per remote; node configurations count under the empty remoteId.
    ++m_pending[remoteId].awaited;
}

void DiscoveryKeeper::flush(const std::string& remoteId) {
    const auto found = m_pending.find(remoteId);
    if (found == m_pending.end())
        return;
    auto held = std::move(found->second.held);
    m_pending.erase(found);
    // Held messages go out in arrival order, at QoS 0 and not retained.
    for (const auto& [topic, payload] : held)
        m_client.publish(topic, payload, 0, false);
}

void DiscoveryKeeper::send(std::string_view device, const std::string& topic, std::string payload) {
    // The remote is looked up by device alone, with an empty source.
    const std::string remoteId = remoteOf(device, "").id;
    const auto found = m_pending.find(remoteId);
    // Nothing outstanding for this remote, so the message is sent immediately.
    if (found == m_pending.end() || found->second.awaited <= 0) {
        m_client.publish(topic, payload, 0, false);
        return;
    }
    // Past kMaxHeld, further messages are dropped while the remote still waits.
    if (found->second.held.size() < kMaxHeld)
        found->second.held.emplace_back(topic, std::move(payload));
}

void DiscoveryKeeper::onMessage(std::string_view topic, std::string_view payload, bool retained) {
    const MqttTopics& topics = m_layout.topics();
    if (topic == topics.forget) {
        // Only a live, non-empty forget acts, so a retained one left on the broker cannot wipe the
        // state at each connect.
        if (!payload.empty() && !retained)
            forgetAll();
        return;
    }
    if (topic == topics.homeAssistantStatus) {
        // A retained "online" is Home Assistant's from long ago, not a start.
        if (payload == "online" && !retained) {
            // Home Assistant has just started: every configuration is republished, even those the
            // broker already holds unchanged.
            sync(m_layout.configs(buttons()), true, false);
            for (const auto& button : buttons())
                m_current.insert(remoteOf(button.device, button.source).id);
        }
        return;
    }
    // The mirror follows what the broker retains; an empty payload means the configuration is
    // gone.
    if (payload.empty())
        m_broker.erase(std::string(topic));
    else
        m_broker[std::string(topic)] = payload;
    if (retained && m_readBackEnds) {
        // The end only moves later: a message at time t moves it to t + kReadBackQuiet when that
        // is later, capped at m_readBackLimit.
        m_readBackEnds =
            std::min(std::max(*m_readBackEnds, Clock::now() + kReadBackQuiet), m_readBackLimit);
        if (m_deadlineChanged)
            m_deadlineChanged();
    }
    // Someone else changed a configuration of ours (Home Assistant deleted a device, a
    // hand cleared one): the next press of each remote looks again.
    if (!retained)
        m_current.clear();
}

void DiscoveryKeeper::forgetAll() {
    for (const auto& [topic, payload] : m_broker) {
        // Only configurations still present get an empty retained payload.
        if (!payload.empty())
            m_client.publish(topic, "", 1, true);
    }
    m_broker.clear();
    m_buttons.clear();
    m_current.clear();
    m_pending.clear();
    m_deferred.clear();
    m_known->clear();
}

} // namespace telvorin
