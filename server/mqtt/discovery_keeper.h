#pragma once

#include "discovery.h"
#include "ha_layout.h"
#include "mqtt_client.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvorin {

// Keeps the node's Home Assistant configurations on the broker as they should be, the way
// bridges do: after each connection it reads back the retained ones, then publishes what
// is missing or out of date and withdraws what is not of this layout; it publishes them
// all again when Home Assistant says it is online, and announces a button's remote before
// the first message Home Assistant would get from it. "-mqtt-forget" tells it to forget.
// Everything but construction and destruction happens on the client's thread.
class DiscoveryKeeper final : private MqttClient::Receiver {
public:
    using Clock = std::chrono::steady_clock;
    // The retained configurations come right after the subscription; this long after the
    // connection, and as long after the last of them, the read-back is taken as whole.
    static constexpr std::chrono::milliseconds kReadBack{1000};
    static constexpr std::chrono::milliseconds kReadBackQuiet{300};
    static constexpr std::chrono::seconds kMaxReadBack{10};
    // Messages of one remote that wait for its configurations; beyond this they are dropped.
    static constexpr std::size_t kMaxHeld = 256;

    // `deadlineChanged` is called whenever nextDeadline() may have changed.
    DiscoveryKeeper(MqttClient& client, std::unique_ptr<KnownButtons> known,
                    std::function<void()> deadlineChanged);
    ~DiscoveryKeeper() override;

    const HaLayout& layout() const { return m_layout; }

    void connected(Clock::time_point now);
    // Makes sure the button's remote is announced as it should be.
    void announce(const std::string& device, const std::string& button, const std::string& source);
    // A message for Home Assistant about one of `device`'s buttons: sent once the broker
    // has the configurations it depends on.
    void send(std::string_view device, const std::string& topic, std::string payload);

    void tick(Clock::time_point now);
    std::optional<Clock::time_point> nextDeadline() const { return m_readBackEnds; }

private:
    using ButtonKey = std::pair<std::string, std::string>;
    struct Pending {
        int awaited = 0;
        std::deque<std::pair<std::string, std::string>> held;
    };

    void onMessage(std::string_view topic, std::string_view payload, bool retained) override;
    void readBackDone();
    std::vector<HaButton> buttons(const std::string& remoteId = {}) const;
    // Publishes what differs from the broker (everything when `force`); with
    // `withdrawOthers`, withdraws the broker's configurations that are not among them.
    void sync(const std::map<std::string, HaConfig>& configs, bool force, bool withdrawOthers);
    void publishConfig(const std::string& topic, const HaConfig& config);
    void flush(const std::string& remoteId);
    void forgetAll();
    void remember(const std::map<ButtonKey, std::string>& added);

    MqttClient& m_client;
    const HaLayout m_layout;
    std::unique_ptr<KnownButtons> m_known;
    const std::function<void()> m_deadlineChanged;

    // Only on the client's thread.
    std::map<ButtonKey, std::string> m_buttons;  // and the kind of source of each
    std::map<std::string, std::string> m_broker; // the node's retained configurations
    std::set<std::string> m_current;             // remotes known to be up to date
    std::map<std::string, Pending> m_pending;    // by remote id
    std::vector<std::string> m_deferred;         // remotes pressed during the read-back, in order
    unsigned m_connection = 0;
    std::optional<Clock::time_point> m_readBackEnds;
    Clock::time_point m_readBackLimit;
};

} // namespace telvorin
