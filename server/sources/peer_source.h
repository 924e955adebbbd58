#pragma once

#include "base/unique_fd.h"
#include "base/wakeup.h"
#include "server/event_source.h"

#include <chrono>
#include <string_view>
#include <thread>

namespace telvorin {

// A source whose peer (a daemon, a serial interface) may be missing or come and go: on
// its own thread it opens the peer, reads until the peer goes away, and tries again
// every few seconds, quietly, until stopped. Subclasses open the peer and decode bytes.
class PeerSource : public EventSource {
public:
    static constexpr std::chrono::seconds kRetryDelay{3};

    void start(EventSink& sink) override;
    // Subclasses call it from their destructors, before their members go.
    void stop() override;

protected:
    explicit PeerSource(std::chrono::milliseconds retryDelay) : m_retryDelay(retryDelay) {}

    // The peer, ready to read; invalid when it is not there (or stop() was called).
    virtual UniqueFd openPeer() = 0;
    // A new connection begins: forget what the last one left half done.
    virtual void onOpened() {}
    // Bytes from the peer; answers, if any, go back on `peer`.
    virtual void onBytes(int peer, std::string_view bytes, EventSink& sink) = 0;

    // Readable once stop() was called; for waits inside openPeer().
    int stopFd() const { return m_stop.fd(); }
    bool stopping() const;

private:
    void run(EventSink& sink);
    void readUntilGone(int peer, EventSink& sink);

    std::chrono::milliseconds m_retryDelay;
    Wakeup m_stop;
    std::thread m_thread;
};

} // namespace telvorin
