#pragma once

#include "evdev_decoder.h"
#include "peer_source.h"
#include "server/notice_sink.h"

#include <string>

namespace telvorin {

// A Linux input device: a USB, Bluetooth or kernel-decoded infrared remote. Grabbed, so
// that the desktop does not act on its keys as well. A device that is missing or
// unplugged is opened again by the same path (best a link in /dev/input/by-id/) when back.
class EvdevSource final : public EventSource, private PeerHandler {
public:
    explicit EvdevSource(std::string path, std::chrono::milliseconds retryDelay = kRetryDelay,
                         NoticeSink& notices = standardNotices())
        : m_path(std::move(path)), m_notices(notices), m_reader(*this, retryDelay) {}
    void start(EventSink& sink) override { m_reader.start(sink); }
    void stop() override { m_reader.stop(); }

private:
    UniqueFd openPeer(int stopFd) override;
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    // One notice for each thing the user can put right, not again while it
    // stays the same.
    void report(const std::string& problem);

    std::string m_path;
    NoticeSink& m_notices;
    EvdevDecoder m_decoder;
    std::string m_reported;
    PeerReader m_reader;
};

} // namespace telvorin
