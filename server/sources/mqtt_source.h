#pragma once

#include "server/event_source.h"
#include "server/mqtt/mqtt_client.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

class NoticeSink;

// Events from the MQTT broker: each message on a topic that matches the filter is one
// event, as JSON or as a line of TAB-separated parameters. Messages this norrik published
// never come back in, and what comes in is not published again, so servers may take each
// other's events without a loop. A malformed message is counted and dropped, with a
// notice; retained messages are old news and are passed over, as are empty ones (which
// clear a retained message).
class MqttSource final : public EventSource, private MqttClient::Receiver {
public:
    MqttSource(MqttClient& client, std::string filter, NoticeSink& notices);
    ~MqttSource() override { stop(); }

    void start(EventSink& sink) override;
    void stop() override;

    unsigned long malformed() const { return m_malformed.load(); }

    // The topic filter of "mqtt:FILTER"; nullopt for another form. An invalid filter sets
    // `error`.
    static std::optional<std::string> filterOf(std::string_view spec, std::string& error);

private:
    void onMessage(std::string_view topic, std::string_view payload, bool retained) override;

    MqttClient& m_client;
    const std::string m_filter;
    NoticeSink& m_notices;
    EventSink* m_sink = nullptr;
    std::atomic<unsigned long> m_malformed{0};
};

} // namespace telvorin
