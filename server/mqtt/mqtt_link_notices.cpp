/*
 * Turns changes of the link into notice lines, and speaks only when the state or the congestion
 * flag actually changes.
 */
#include "mqtt_link_notices.h"

#include "server/notice_sink.h"

namespace telvorin {

void MqttLinkNotices::enter(State state, const std::string& line) {
    if (state == m_state)
        return;
    m_state = state;
    m_notices.notice(line);
}

void MqttLinkNotices::setCongested(bool congested, bool connected) {
    if (congested == m_congested)
        return;
    m_congested = congested;
    // Congestion that ends while disconnected stays silent, because the broker is not known to
    // keep up.
    if (!congested && !connected)
        return;
    m_notices.notice(congested ? "the MQTT broker at " + m_address +
                                     " does not keep up; dropping messages for it"
                               : "the MQTT broker at " + m_address + " keeps up again");
}

std::string MqttLinkNotices::retryNote() const {
    const auto ms = m_retryDelay.count();
    // With 3000 ms this gives "3 s", while 1500 ms stays "1500 ms".
    return "; trying again every " +
           (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
}

} // namespace telvorin
