#include "cm11a_source.h"

#include <fcntl.h>
#include <termios.h>

#include <ctime>

namespace telvorin {

UniqueFd Cm11aSource::openPeer([[maybe_unused]] int stopFd) {
    UniqueFd port(::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port)
        return {};
    termios settings{};
    if (::tcgetattr(port.get(), &settings) != 0)
        return {};
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B4800);
    ::cfsetospeed(&settings, B4800);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(port.get(), TCSANOW, &settings) != 0)
        return {};
    return port;
}

void Cm11aSource::onBytes(int peer, std::string_view bytes, EventSink& sink) {
    const std::time_t seconds = std::time(nullptr);
    std::tm now{};
    ::localtime_r(&seconds, &now);
    const auto at = Cm11aDecoder::Clock::now();
    Cm11aDecoder::Output out;
    for (char byte : bytes)
        m_decoder.feed(static_cast<std::uint8_t>(byte), at, now, out);
    // Answers are a few bytes into an empty transmit buffer: a short write means the port
    // is going away, and the read that follows finds that out.
    if (!out.reply.empty()) {
        [[maybe_unused]] auto written = ::write(peer, out.reply.data(), out.reply.size());
    }
    for (const auto& event : out.events)
        sink.onEvent(event);
}

} // namespace telvorin
