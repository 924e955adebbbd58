#pragma once

#include "base/host_lookup.h"
#include "base/line_reader.h"
#include "mochad_decoder.h"
#include "peer_source.h"

#include <cstdint>
#include <string>

namespace telvorin {

// X10 from the CM15A and CM19A USB interfaces, through a mochad daemon's TCP stream.
class MochadSource final : public EventSource, private PeerHandler {
public:
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr std::uint16_t kDefaultPort = 1099;

    MochadSource(std::string host, std::uint16_t port,
                 std::chrono::milliseconds retryDelay = kRetryDelay)
        : m_lookup(std::move(host), port), m_reader(*this, retryDelay) {}
    void start(EventSink& sink) override { m_reader.start(sink); }
    void stop() override { m_reader.stop(); }

private:
    UniqueFd openPeer(int stopFd) override;
    void onOpened() override;
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    HostLookup m_lookup;
    LineReader m_lines{1024};
    MochadDecoder m_decoder;
    PeerReader m_reader;
};

} // namespace telvorin
