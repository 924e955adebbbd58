#pragma once

#include "cm11a_decoder.h"
#include "peer_source.h"

#include <string>

namespace telvorin {

// The CM11A power-line interface on a serial port (4800 baud, 8N1). A port that is
// missing or vanishes, as a USB adapter does when pulled, is opened again when back.
class Cm11aSource final : public EventSource, private PeerHandler {
public:
    explicit Cm11aSource(std::string device, std::chrono::milliseconds retryDelay = kRetryDelay)
        : m_device(std::move(device)), m_reader(*this, retryDelay) {}
    void start(EventSink& sink) override { m_reader.start(sink); }
    void stop() override { m_reader.stop(); }

private:
    UniqueFd openPeer(int stopFd) override;
    void onOpened() override { m_decoder.reset(); }
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    std::string m_device;
    Cm11aDecoder m_decoder;
    PeerReader m_reader;
};

} // namespace telvorin
