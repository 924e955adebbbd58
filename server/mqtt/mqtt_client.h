#pragma once

#include "base/worker.h"
#include "mqtt_jobs.h"
#include "mqtt_link_notices.h"
#include "mqtt_settings.h"
#include "mqtt_subscriptions.h"
#include "server/retry_delay.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct mosquitto;

namespace telvorin {

class HostLookup;
class NoticeSink;

// norrik's one connection to its MQTT broker, kept by a thread of its own. It connects
// under a last will, says "online" on PREFIX/NODE/status (and "offline" when it stops),
// tries again after the retry delay, quietly, while the broker is absent, and gives a
// notice of what happened, once per change. Others hand it publishing jobs, which never
// wait for the broker: when it does not keep up, messages are dropped.
class MqttClient {
public:
    // Messages handed to the socket but not yet written: beyond these, new ones are dropped.
    static constexpr int kMaxUnwritten = 512;

    struct Options {
        // "online"/"offline" on the status topic, with the last will: for a running
        // server, not for a one-off command.
        bool announce = true;
        std::chrono::milliseconds retryDelay = kRetryDelay;
        // Where the lines about the link go; standard error when null.
        NoticeSink* notices = nullptr;
    };

    using Receiver = MqttReceiver;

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
    void stop() { m_worker.stop(); }

    // Any thread; never waits. Runs `job` on the client's thread, or drops it (false)
    // when too many wait already.
    bool post(std::function<void()> job) { return m_jobs.post(std::move(job)); }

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
    using LinkState = MqttLinkNotices::State;

    void run();
    bool configure();
    bool connect();
    void serve();
    void waitToRetry();
    void finish();
    void runJobs();
    void syncSubscriptions();
    void connectionEnded(int rc);
    std::string failureText(int rc) const;

    void onConnect(int rc);
    void onPublish(int mid);
    void onLog(int level, const char* text);

    const MqttSettings m_settings;
    const Options m_options;
    std::function<void()> m_onConnected;
    const std::string m_statusTopic;
    const std::string m_clientId;
    std::unique_ptr<HostLookup> m_lookup;

    MqttJobs m_jobs;
    MqttSubscriptions m_subscriptions;

    // Only on the client's thread.
    mosquitto* m_mosq = nullptr;
    MqttLinkNotices m_link;
    bool m_connected = false;
    unsigned m_connections = 0;
    bool m_refused = false;
    int m_unwritten = 0;
    std::unordered_map<int, std::function<void()>> m_awaitingAck;
    std::string m_lastLibraryError;

    Worker m_worker;
};

} // namespace telvorin
