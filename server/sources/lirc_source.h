#pragma once

#include "base/line_reader.h"
#include "peer_source.h"

#include <string>

namespace telvorin {

// Infrared remotes, through lircd's Unix socket.
class LircSource final : public EventSource, private PeerHandler {
public:
    static constexpr const char* kDefaultSocket = "/var/run/lirc/lircd";

    explicit LircSource(std::string socketPath, std::chrono::milliseconds retryDelay = kRetryDelay)
        : m_socketPath(std::move(socketPath)), m_reader(*this, retryDelay) {}
    void start(EventSink& sink) override { m_reader.start(sink); }
    void stop() override { m_reader.stop(); }

    // Whether `path` fits a Unix socket address.
    static bool usablePath(std::string_view path);

private:
    UniqueFd openPeer(int stopFd) override;
    void onOpened() override { m_lines.reset(); }
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    std::string m_socketPath;
    LineReader m_lines{1024};
    PeerReader m_reader;
};

} // namespace telvorin
