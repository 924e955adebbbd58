#include "mqtt_client.h"

#include "base/host_lookup.h"
#include "mqtt_topics.h"
#include "server/notice_sink.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace telvorin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 30;
// The library sends its keep-alive pings only when asked; asking this often keeps them
// within the broker's patience (one and a half keep-alives) and wakes an idle server
// rarely.
constexpr int kHousekeepingMs = kKeepAliveSeconds * 1000 / 3;
// What a stopping server gives its last messages to leave.
constexpr auto kFarewellPatience = std::chrono::seconds(1);

// How much lower than the rest of norrik the client's thread runs.
constexpr int kNiceness = 5;

constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";

void initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { ::mosquitto_lib_init(); });
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Readable in the broker's log, and never the same for two clients: a broker drops the
// older of two connections that share an id.
std::string clientId(const std::string& node) {
    static std::atomic<unsigned> made{0};
    return "norrik-" + node + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
}

MqttClient& clientOf(void* data) {
    return *static_cast<MqttClient*>(data);
}

} // namespace

MqttClient::MqttClient(MqttSettings settings, Options options)
    : m_settings(std::move(settings)), m_options(std::move(options)),
      m_statusTopic(MqttTopics(m_settings).status), m_clientId(clientId(m_settings.node)),
      m_lookup(std::make_unique<HostLookup>(m_settings.host, m_settings.port)),
      m_link(m_options.notices ? *m_options.notices : standardNotices(), m_settings.address(),
             m_options.retryDelay) {
    initialiseLibrary();
}

// The worker, the last member, has stopped the thread before anything else goes.
MqttClient::~MqttClient() = default;

void MqttClient::start() {
    m_worker.start([this] { run(); });
}

void MqttClient::addReceiver(const std::string& filter, Receiver& receiver) {
    m_subscriptions.add(filter, receiver);
    m_jobs.wake();
}

void MqttClient::removeReceiver(Receiver& receiver) {
    m_subscriptions.remove(receiver);
    m_jobs.wake();
}

bool MqttClient::publish(const std::string& topic, std::string_view payload, int qos, bool retain,
                         std::function<void()> onAcknowledged) {
    if (!m_connected)
        return false;
    if (m_unwritten >= kMaxUnwritten) {
        m_link.setCongested(true, m_connected);
        return false;
    }
    int mid = 0;
    // QoS 0 messages are counted until the library has written them (it reports each
    // then), so that a broker that stops reading cannot grow our memory.
    if (qos == 0)
        ++m_unwritten;
    const int rc = ::mosquitto_publish(
        m_mosq, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        if (qos == 0)
            --m_unwritten;
        return false;
    }
    if (qos > 0)
        m_awaitingAck.emplace(mid, std::move(onAcknowledged));
    return true;
}

void MqttClient::run() {
    // A write to a broker that went away must fail, not raise SIGPIPE in whatever program
    // holds this client (OpenSSL writes without MSG_NOSIGNAL).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // When the broker's work and the TCP clients' want the processor at once, the clients
    // go first: the broker is the optional path.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(nice + kNiceness, 19));

    while (true) {
        // A fresh library object for every attempt: one that failed a TLS handshake
        // refuses to connect again with the system's CA store.
        m_mosq = ::mosquitto_new(m_clientId.c_str(), true, this);
        if (m_mosq && configure()) {
            if (connect())
                serve();
        } else {
            m_link.enter(LinkState::Refused, "cannot set up the MQTT client library");
        }
        const bool stopping = m_worker.stopping();
        if (stopping)
            finish();
        if (m_mosq)
            ::mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        if (stopping)
            return;
        waitToRetry();
        if (m_worker.stopping()) {
            runJobs();
            return;
        }
    }
}

bool MqttClient::configure() {
    ::mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    ::mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    if (!m_settings.user.empty() || !m_settings.password.empty()) {
        const char* user = m_settings.user.empty() ? nullptr : m_settings.user.c_str();
        const char* password = m_settings.password.empty() ? nullptr : m_settings.password.c_str();
        if (::mosquitto_username_pw_set(m_mosq, user, password) != MOSQ_ERR_SUCCESS)
            return false;
    }
    if (m_settings.tls) {
        const int rc = m_settings.caFile.empty()
                           ? ::mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                           : ::mosquitto_tls_set(m_mosq, m_settings.caFile.c_str(), nullptr,
                                                 nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return false;
    }
    if (m_options.announce &&
        ::mosquitto_will_set(m_mosq, m_statusTopic.c_str(), static_cast<int>(kOffline.size()),
                             kOffline.data(), 1, true) != MOSQ_ERR_SUCCESS)
        return false;

    ::mosquitto_connect_v5_callback_set(
        m_mosq, [](mosquitto*, void* data, int rc, int, const mosquitto_property*) {
            clientOf(data).onConnect(rc);
        });
    ::mosquitto_publish_v5_callback_set(
        m_mosq, [](mosquitto*, void* data, int mid, int, const mosquitto_property*) {
            clientOf(data).onPublish(mid);
        });
    ::mosquitto_message_v5_callback_set(m_mosq, [](mosquitto*, void* data,
                                                   const mosquitto_message* message,
                                                   const mosquitto_property* properties) {
        clientOf(data).m_subscriptions.deliver(*message, properties);
    });
    ::mosquitto_log_callback_set(m_mosq, [](mosquitto*, void* data, int level, const char* text) {
        clientOf(data).onLog(level, text);
    });
    return true;
}

bool MqttClient::connect() {
    m_refused = false;
    m_lastLibraryError.clear();
    // A name server may keep a lookup waiting for long; this one gives way to stop().
    // The library looks the name up again, answered at once now.
    if (m_lookup->addresses(m_worker.stopFd()).empty()) {
        if (!m_worker.stopping())
            m_link.enter(LinkState::Unreachable, "cannot find the MQTT broker's host '" +
                                                     m_settings.host + "'" + m_link.retryNote());
        return false;
    }
    const int rc = ::mosquitto_connect_async(m_mosq, m_settings.host.c_str(), m_settings.port,
                                             kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        connectionEnded(rc);
        return false;
    }
    return true;
}

void MqttClient::serve() {
    while (true) {
        const int socket = ::mosquitto_socket(m_mosq);
        if (socket < 0) {
            connectionEnded(MOSQ_ERR_NO_CONN);
            return;
        }
        const short events = POLLIN | (::mosquitto_want_write(m_mosq) ? POLLOUT : 0);
        std::array<pollfd, 3> waits{
            {{socket, events, 0}, {m_jobs.readyFd(), POLLIN, 0}, {m_worker.stopFd(), POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), kHousekeepingMs) < 0 && errno != EINTR) {
            connectionEnded(MOSQ_ERR_ERRNO);
            return;
        }
        if (waits[2].revents)
            return;
        // The library's own loop, without waiting, knows which step comes next (a TLS
        // handshake, a packet to read or to write, a keep-alive ping).
        int rc = ::mosquitto_loop(m_mosq, 0, 1);
        // A TLS handshake on a refused connection does not notice the hang-up by itself.
        if (rc == MOSQ_ERR_SUCCESS && (waits[0].revents & (POLLHUP | POLLERR))) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
            errno = error;
            rc = error ? MOSQ_ERR_ERRNO : MOSQ_ERR_CONN_LOST;
        }
        if (rc == MOSQ_ERR_SUCCESS && waits[1].revents) {
            syncSubscriptions();
            runJobs();
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            connectionEnded(rc);
            return;
        }
    }
}

void MqttClient::waitToRetry() {
    const auto deadline = Clock::now() + m_options.retryDelay;
    // Jobs still run meanwhile, and drop what they would publish: nothing piles up.
    while (true) {
        std::array<pollfd, 2> waits{
            {{m_jobs.readyFd(), POLLIN, 0}, {m_worker.stopFd(), POLLIN, 0}}};
        const int ready = ::poll(waits.data(), waits.size(), millisecondsUntil(deadline));
        if (ready == 0 || waits[1].revents)
            return;
        if (waits[0].revents)
            runJobs();
    }
}

void MqttClient::finish() {
    runJobs();
    if (m_connected) {
        if (m_options.announce)
            publish(m_statusTopic, kOffline, 1, true);
        ::mosquitto_disconnect(m_mosq);
        // The goodbye is queued behind whatever is still unwritten.
        const auto deadline = Clock::now() + kFarewellPatience;
        while (::mosquitto_socket(m_mosq) >= 0 && ::mosquitto_want_write(m_mosq)) {
            pollfd wait{::mosquitto_socket(m_mosq), POLLOUT, 0};
            if (::poll(&wait, 1, millisecondsUntil(deadline)) <= 0)
                break;
            if (::mosquitto_loop(m_mosq, 0, 1) != MOSQ_ERR_SUCCESS)
                break;
        }
        m_connected = false;
    }
}

void MqttClient::runJobs() {
    bool dropped = false;
    auto jobs = m_jobs.take(dropped);
    if (dropped)
        m_link.setCongested(true, m_connected);
    for (auto& job : jobs)
        job();
}

void MqttClient::syncSubscriptions() {
    if (m_connected)
        m_subscriptions.sync(m_mosq);
}

void MqttClient::connectionEnded(int rc) {
    const bool wasConnected = m_connected;
    m_connected = false;
    m_unwritten = 0;
    m_awaitingAck.clear();
    m_link.setCongested(false, m_connected);
    // The library closes the socket on most failures, not on all.
    ::mosquitto_disconnect(m_mosq);
    if (m_refused)
        return; // said already, with the broker's reason
    const std::string retry = m_link.retryNote();
    if (rc == MOSQ_ERR_TLS) {
        m_link.enter(LinkState::TlsFailed, "TLS with the MQTT broker at " + m_settings.address() +
                                               " failed (" + failureText(rc) + ")" + retry);
    } else if (wasConnected) {
        m_link.enter(LinkState::Unreachable, "lost the MQTT broker at " + m_settings.address() +
                                                 " (" + failureText(rc) + ")" + retry);
    } else {
        m_link.enter(LinkState::Unreachable, "cannot reach the MQTT broker at " +
                                                 m_settings.address() + " (" + failureText(rc) +
                                                 ")" + retry);
    }
}

std::string MqttClient::failureText(int rc) const {
    if (rc == MOSQ_ERR_TLS && !m_lastLibraryError.empty())
        return m_lastLibraryError;
    if (rc == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return ::mosquitto_strerror(rc);
}

void MqttClient::onConnect(int rc) {
    if (rc != 0) {
        m_refused = true;
        const bool credentials =
            rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD || rc == MQTT_RC_NOT_AUTHORIZED ||
            rc == CONNACK_REFUSED_BAD_USERNAME_PASSWORD || rc == CONNACK_REFUSED_NOT_AUTHORIZED;
        m_link.enter(LinkState::Refused,
                     credentials ? "the MQTT broker at " + m_settings.address() +
                                       " refused the user name or password (NORRIK_MQTT_USER, "
                                       "NORRIK_MQTT_PASSWORD)" +
                                       m_link.retryNote()
                                 : "the MQTT broker at " + m_settings.address() +
                                       " refused the connection (" + ::mosquitto_reason_string(rc) +
                                       ")" + m_link.retryNote());
        return;
    }
    m_connected = true;
    ++m_connections;
    m_link.enter(LinkState::Connected, "connected to the MQTT broker at " + m_settings.address() +
                                           " as node " + m_settings.node);
    if (m_options.announce)
        publish(m_statusTopic, kOnline, 1, true);
    m_subscriptions.connectionMade();
    syncSubscriptions();
    if (m_onConnected)
        m_onConnected();
}

void MqttClient::onPublish(int mid) {
    const auto found = m_awaitingAck.find(mid);
    if (found != m_awaitingAck.end()) {
        auto acknowledged = std::move(found->second);
        m_awaitingAck.erase(found);
        if (acknowledged)
            acknowledged();
        return;
    }
    // Not awaited: a QoS 0 message, reported once written.
    if (m_unwritten > 0)
        --m_unwritten;
    if (m_unwritten == 0)
        m_link.setCongested(false, m_connected);
}

void MqttClient::onLog(int level, const char* text) {
    if (level == MOSQ_LOG_ERR && text)
        m_lastLibraryError = text;
}

} // namespace telvorin
