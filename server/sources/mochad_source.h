#pragma once

#include "line_reader.h"
#include "mochad_decoder.h"
#include "peer_source.h"

#include <cstdint>
#include <string>

namespace telvorin {

// X10 from the CM15A and CM19A USB interfaces, through a mochad daemon's TCP stream.
class MochadSource final : public PeerSource {
public:
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr std::uint16_t kDefaultPort = 1099;

    MochadSource(std::string host, std::uint16_t port,
                 std::chrono::milliseconds retryDelay = kRetryDelay)
        : PeerSource(retryDelay), m_host(std::move(host)), m_port(port) {}
    ~MochadSource() override { stop(); }

private:
    UniqueFd openPeer() override;
    void onOpened() override;
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    std::string m_host;
    std::uint16_t m_port;
    LineReader m_lines{1024};
    MochadDecoder m_decoder;
};

} // namespace telvorin
