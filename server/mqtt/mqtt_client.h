#pragma once

#include "base/wakeup.h"
#include "mqtt_settings.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace telvorin {

class HostLookup;

// norrik's one connection to its MQTT broker, kept by a thread of its own. It connects
// under a last will, says "online" on PREFIX/NODE/status (and "offline" when it stops),
// tries again every 3 s, quietly, while the broker is absent, and tells on stderr what
// happened, once per change. Others hand it publishing jobs, which never wait for the
// broker: when it does not keep up, messages are dropped.
class MqttClient {
public:
    static constexpr std::chrono::seconds kRetryDelay{3};
    // Jobs waiting for the thread, and messages handed to the socket but not yet written:
    // beyond these, new ones are dropped.
    static constexpr std::size_t kMaxJobs = 1024;
    static constexpr int kMaxUnwritten = 512;

    struct Options {
        // "online"/"offline" on the status topic, with the last will: for a running
        // server, not for a one-off command.
        bool announce = true;
        std::chrono::milliseconds retryDelay = kRetryDelay;
        // One line about a change of state; stderr when empty.
        std::function<void(const std::string&)> report;
    };

    // Receives the messages of a subscription, on the client's thread.
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual void onMessage(std::string_view topic, std::string_view payload, bool retained) = 0;
    };

    MqttClient(MqttSettings settings, Options options);
    explicit MqttClient(MqttSettings settings) : MqttClient(std::move(settings), Options{}) {}
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    const MqttSettings& settings() const { return m_settings; }

    // Called on the client's thread each time a connection is made. Set before start().
    void setOnConnected(std::function<void()> onConnected) {
        m_onConnected = std::move(onConnected);
    }

    void start();
    // Runs the jobs still waiting, says "offline", disconnects and ends the thread.
    void stop();

    // Any thread; never waits. Runs `job` on the client's thread, or drops it (false)
    // when too many wait already.
    bool post(std::function<void()> job);

    // Only on the client's thread (in a job or a callback). False when the message is
    // dropped: no connection, or the broker does not keep up. `onAcknowledged` runs
    // once the broker has a QoS 1 message.
    bool publish(const std::string& topic, std::string_view payload, int qos, bool retain,
                 std::function<void()> onAcknowledged = {});

    // Only on the client's thread: how many connections were made so far. What awaits an
    // acknowledgement on an earlier one never gets it.
    unsigned connections() const { return m_connections; }

    // Any thread. Messages on topics that match `filter` go to `receiver`, on every
    // connection from now on; messages this client published itself never do.
    void addReceiver(const std::string& filter, Receiver& receiver);
    // After it returns, `receiver` gets no further message.
    void removeReceiver(Receiver& receiver);

private:
    enum class LinkState { Starting, Connected, Unreachable, Refused, TlsFailed };
    struct Subscription {
        std::string filter;
        std::vector<Receiver*> receivers;
        bool active = false;
    };

    void run();
    bool configure();
    bool connect();
    void serve();
    void waitToRetry();
    void finish();
    void runJobs();
    void connectionEnded(int rc);
    void syncSubscriptions();
    void report(LinkState state, const std::string& message);
    void setCongested(bool congested);
    std::string failureText(int rc) const;
    std::string retryNote() const;

    void onConnect(int rc);
    void onPublish(int mid);
    void onMessage(const mosquitto_message& message, const mosquitto_property* properties);
    void onLog(int level, const char* text);

    const MqttSettings m_settings;
    const Options m_options;
    std::function<void()> m_onConnected;
    const std::string m_statusTopic;
    const std::string m_clientId;
    std::unique_ptr<HostLookup> m_lookup;

    mosquitto* m_mosq = nullptr;
    std::thread m_thread;
    Wakeup m_stop;
    Wakeup m_jobsReady;

    std::mutex m_jobsLock;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<bool> m_jobsDropped{false};

    std::mutex m_subscriptionsLock;
    std::map<int, Subscription> m_subscriptions; // by subscription identifier
    std::vector<std::string> m_unsubscribes;
    int m_nextSubscriptionId = 1;
    bool m_subscriptionsChanged = false;

    // Only on the client's thread.
    bool m_connected = false;
    unsigned m_connections = 0;
    bool m_refused = false;
    int m_unwritten = 0;
    bool m_congested = false;
    std::unordered_map<int, std::function<void()>> m_awaitingAck;
    LinkState m_reported = LinkState::Starting;
    std::string m_lastLibraryError;
};

} // namespace telvorin
