#pragma once

#include <chrono>
#include <string>

namespace telvorin {

class NoticeSink;

// What the broker connection says about its link: a line for each change of state (not
// for every failed attempt) and for each change between keeping up and not. Only on the
// connection's thread.
class MqttLinkNotices {
public:
    enum class State { Starting, Connected, Unreachable, Refused, TlsFailed };

    MqttLinkNotices(NoticeSink& notices, std::string address, std::chrono::milliseconds retryDelay)
        : m_notices(notices), m_address(std::move(address)), m_retryDelay(retryDelay) {}

    // Says `line` unless the link was in `state` already.
    void enter(State state, const std::string& line);
    // Says when the broker stops or starts keeping up again; a broker left behind while
    // congested is not said to keep up.
    void setCongested(bool congested, bool connected);
    // "; trying again every 3 s", for lines about a failure.
    std::string retryNote() const;

private:
    NoticeSink& m_notices;
    const std::string m_address;
    const std::chrono::milliseconds m_retryDelay;
    State m_state = State::Starting;
    bool m_congested = false;
};

} // namespace telvorin
