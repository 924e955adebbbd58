#include "mqtt_source.h"

#include "server/mqtt/mqtt_messages.h"
#include "server/notice_sink.h"

#include <mosquitto.h>

namespace telvorin {

MqttSource::MqttSource(MqttClient& client, std::string filter, NoticeSink& notices)
    : m_client(client), m_filter(std::move(filter)), m_notices(notices) {}

void MqttSource::start(EventSink& sink) {
    if (m_sink)
        return;
    m_sink = &sink;
    m_client.addReceiver(m_filter, *this);
}

void MqttSource::stop() {
    if (!m_sink)
        return;
    m_client.removeReceiver(*this);
    m_sink = nullptr;
}

std::optional<std::string> MqttSource::filterOf(std::string_view spec, std::string& error) {
    constexpr std::string_view kForm = "mqtt:";
    if (!spec.starts_with(kForm) && spec != "mqtt")
        return std::nullopt;
    std::string filter(spec.substr(std::min(spec.size(), kForm.size())));
    if (filter.empty() || ::mosquitto_sub_topic_check(filter.c_str()) != MOSQ_ERR_SUCCESS) {
        error = "bad MQTT topic filter '" + filter + "' (mqtt:TOPIC-FILTER, as in " +
                "mqtt:telvorin/+/event)";
        return std::nullopt;
    }
    return filter;
}

void MqttSource::onMessage(std::string_view topic, std::string_view payload, bool retained) {
    if (retained || payload.empty())
        return;
    EventParams params;
    std::string reason;
    if (decodeEventMessage(payload, params, reason)) {
        m_sink->onEvent(params);
        return;
    }
    const auto count = ++m_malformed;
    m_notices.notice("dropped a malformed MQTT message on '" + std::string(topic) + "': " + reason +
                     " (" + std::to_string(count) + " so far)");
}

} // namespace telvorin
