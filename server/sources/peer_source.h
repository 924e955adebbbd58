#pragma once

#include "base/unique_fd.h"
#include "base/worker.h"
#include "server/event_source.h"
#include "server/retry_delay.h"

#include <chrono>
#include <string_view>

namespace telvorin {

// What a source knows of its peer (a daemon, a serial interface, an input device): how
// to open it and what its bytes mean. Called on the PeerReader's thread only.
class PeerHandler {
public:
    virtual ~PeerHandler() = default;
    // The peer, ready to read; invalid when it is not there. Waits give way to `stopFd`.
    virtual UniqueFd openPeer(int stopFd) = 0;
    // A new connection begins: forget what the last one left half done.
    virtual void onOpened() {}
    // Bytes from the peer; answers, if any, go back on `peer`.
    virtual void onBytes(int peer, std::string_view bytes, EventSink& sink) = 0;
};

// For a source whose peer may be missing or come and go: on a thread of its own it opens
// the peer, reads until the peer goes away, and tries again after the retry delay,
// quietly, until stopped. The source holds it as its last member.
class PeerReader {
public:
    PeerReader(PeerHandler& handler, std::chrono::milliseconds retryDelay)
        : m_handler(handler), m_retryDelay(retryDelay) {}

    void start(EventSink& sink);
    void stop() { m_worker.stop(); }

private:
    void run(EventSink& sink);
    void readUntilGone(int peer, EventSink& sink);

    PeerHandler& m_handler;
    const std::chrono::milliseconds m_retryDelay;
    Worker m_worker;
};

} // namespace telvorin
