#pragma once

#include "evdev_decoder.h"
#include "peer_source.h"

#include <string>

namespace telvorin {

// A Linux input device: a USB, Bluetooth or kernel-decoded infrared remote. Grabbed, so
// that the desktop does not act on its keys as well. A device that is missing or
// unplugged is opened again by the same path (best a link in /dev/input/by-id/) when back.
class EvdevSource final : public PeerSource {
public:
    explicit EvdevSource(std::string path, std::chrono::milliseconds retryDelay = kRetryDelay)
        : PeerSource(retryDelay), m_path(std::move(path)) {}
    ~EvdevSource() override { stop(); }

private:
    UniqueFd openPeer() override;
    void onBytes(int peer, std::string_view bytes, EventSink& sink) override;

    // One line on stderr for each thing the user can put right, not again while it
    // stays the same.
    void report(const std::string& problem);

    std::string m_path;
    EvdevDecoder m_decoder;
    std::string m_reported;
};

} // namespace telvorin
