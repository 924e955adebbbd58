#pragma once

#include "base/line_reader.h"
#include "peer_source.h"

#include <string>

namespace telvorin {

// Infrared remotes, through lircd's Unix socket.
class LircSource final : public PeerSource {
public:
    static constexpr const char* kDefaultSocket = "/var/run/lirc/lircd";

    explicit LircSource(std::string socketPath, std::chrono::milliseconds retryDelay = kRetryDelay)
        : PeerSource(retryDelay), m_socketPath(std::move(socketPath)) {}
    ~LircSource() override { stop(); }

    // Whether `path` fits a Unix socket address.
    static bool usablePath(std::string_view path);

private:
    UniqueFd openPeer() override;
    void onOpened() override { m_lines.reset(); }
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    std::string m_socketPath;
    LineReader m_lines{1024};
};

} // namespace telvorin
