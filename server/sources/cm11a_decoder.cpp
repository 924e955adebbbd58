#include "cm11a_decoder.h"

#include <string_view>

namespace telvorin {
namespace {

constexpr std::uint8_t kPoll = 0x5A;
constexpr std::uint8_t kPollAnswer = 0xC3;
constexpr std::uint8_t kClockRequest = 0xA5;
constexpr std::uint8_t kClockHeader = 0x9B;
constexpr std::uint8_t kChecksumOk = 0x00;
constexpr std::uint8_t kReady = 0x55;
constexpr std::size_t kMaxUpload = 9;

// The monitored house code sent with the clock: house A.
constexpr std::uint8_t kMonitoredHouse = 0x6;

} // namespace

int Cm11aDecoder::dimSteps(std::uint8_t level) {
    return (level * 22 + 105) / 210;
}

std::array<std::uint8_t, 7> Cm11aDecoder::clockDownload(const std::tm& now) {
    const int second = now.tm_sec > 59 ? 59 : now.tm_sec; // a leap second
    const int yearDay = now.tm_yday;
    return {kClockHeader,
            static_cast<std::uint8_t>(second),
            static_cast<std::uint8_t>(now.tm_min + 60 * (now.tm_hour % 2)),
            static_cast<std::uint8_t>(now.tm_hour / 2),
            static_cast<std::uint8_t>(yearDay & 0xFF),
            static_cast<std::uint8_t>(((yearDay >> 8) & 1) << 7 | (1 << (now.tm_wday % 7))),
            static_cast<std::uint8_t>(kMonitoredHouse << 4)};
}

void Cm11aDecoder::reset() {
    m_state = State::Idle;
    m_addressing.reset();
}

void Cm11aDecoder::feed(std::uint8_t byte, Clock::time_point at, const std::tm& now, Output& out) {
    if (at - m_lastByte > kSilence)
        m_state = State::Idle;
    m_lastByte = at;
    switch (m_state) {
    case State::Size:
        // A size no upload can have is the interface starting over, most often a poll
        // repeated because our answer was lost.
        if (byte >= 2 && byte <= kMaxUpload) {
            m_expected = byte;
            m_received = 0;
            m_state = State::Upload;
            return;
        }
        break;
    case State::Upload:
        m_upload[m_received++] = byte;
        if (m_received == m_expected) {
            decodeUpload(out);
            m_state = State::Idle;
        }
        return;
    case State::ClockChecksum:
        // Whatever the checksum, the clock we sent is good enough for an interface that
        // only has to keep reporting; refusing it would only bring the request back.
        out.reply += static_cast<char>(kChecksumOk);
        m_state = State::ClockReady;
        return;
    case State::ClockReady:
        m_state = State::Idle;
        if (byte == kReady)
            return;
        break;
    case State::Idle:
        break;
    }
    // Idle, or a byte that ended the exchange it came in.
    if (byte == kPoll) {
        out.reply += static_cast<char>(kPollAnswer);
        m_state = State::Size;
    } else if (byte == kClockRequest) {
        for (std::uint8_t b : clockDownload(now))
            out.reply += static_cast<char>(b);
        m_state = State::ClockChecksum;
    } else {
        m_state = State::Idle;
    }
}

void Cm11aDecoder::decodeUpload(Output& out) {
    const std::uint8_t mask = m_upload[0];
    const std::size_t count = m_expected - 1;
    const std::uint8_t* data = m_upload.data() + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const char house = powerLineHouse(data[i] >> 4);
        const std::uint8_t code = data[i] & 0x0F;
        if ((mask & (1u << i)) == 0) {
            m_addressing.address(house, powerLineUnit(code));
            continue;
        }
        std::string level;
        if ((code == kPowerLineDim || code == kPowerLineBright) && i + 1 < count)
            level = std::to_string(dimSteps(data[++i]));
        m_addressing.function(house, powerLineFunction(code), level, out.events);
        // The bytes of an extended code that follow are its data and command, not codes.
        if (code == kPowerLineExtendedCode)
            return;
    }
}

} // namespace telvorin
