#include "x10_usb_decoder.h"

#include "cm11a_decoder.h"
#include "x10_radio_frame.h"

#include <algorithm>
#include <cstdio>

namespace telvorin {
namespace {

constexpr std::size_t kPacketSize = 8;

// CM15A report kinds.
constexpr std::uint8_t kReady = 0x55;
constexpr std::uint8_t kPowerLine = 0x5A;
constexpr std::uint8_t kRadio = 0x5D;
constexpr std::uint8_t kClockRequest = 0xA5;

// CM19A answers to a write.
constexpr std::uint8_t kAck = 0xFF;
constexpr std::uint8_t kNack = 0x00;

// The CM15A's last clock byte: 0x02 as the vendor's own library sends it.
constexpr std::uint8_t kClockTrailer = 0x02;

std::string hexText(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

} // namespace

std::array<std::uint8_t, 8> X10UsbDecoder::clockReply(const std::tm& now) {
    std::array<std::uint8_t, 8> reply{};
    const auto download = Cm11aDecoder::clockDownload(now);
    std::copy(download.begin(), download.end(), reply.begin());
    reply.back() = kClockTrailer;
    return reply;
}

void X10UsbDecoder::reset() {
    m_addressing.reset();
    m_repeats.reset();
    m_uploadSize = 0;
}

void X10UsbDecoder::feed(std::span<const std::uint8_t> report, Clock::time_point at, Output& out) {
    if (report.empty())
        return;
    if (m_model == X10UsbModel::Cm19a) {
        if (report.size() == 1 && (report[0] == kAck || report[0] == kNack))
            out.acknowledged = true;
        else
            radio(report, at, out);
        return;
    }

    if (m_uploadSize > 0) {
        // The rest of an upload that filled its first packet.
        const std::size_t take = std::min(report.size(), m_upload.size() - m_uploadSize);
        std::copy_n(report.begin(), take, m_upload.begin() + m_uploadSize);
        m_uploadSize += take;
        const std::size_t size = m_uploadSize;
        m_uploadSize = 0;
        powerLine(std::span(m_upload.data(), size), out);
        return;
    }
    switch (report[0]) {
    case kReady:
        if (report.size() == 1)
            out.acknowledged = true;
        return;
    case kClockRequest:
        out.clockRequested = true;
        return;
    case kPowerLine:
        // 0x5A, the count of the bytes that follow, then those bytes. More than one
        // packet holds comes as two transfers, the first one full.
        if (report.size() == kPacketSize && std::size_t(report[1]) + 2 > kPacketSize &&
            std::size_t(report[1]) + 2 <= m_upload.size()) {
            std::copy(report.begin(), report.end(), m_upload.begin());
            m_uploadSize = report.size();
            return;
        }
        powerLine(report, out);
        return;
    case kRadio: {
        // The CM15A sometimes sends its radio prefix more than once.
        std::size_t skip = 1;
        while (skip < report.size() && report[skip] == kRadio)
            ++skip;
        radio(report.subspan(skip), at, out);
        return;
    }
    default:
        return;
    }
}

// `5A N mask d0 ...`: N counts the mask and the data bytes; mask bit i set makes d_i a
// house and function, clear a house and unit. The CM15A puts the amount of a Dim or
// Bright before its function, and an extended code's command, data and unit before it,
// all with their mask bits clear.
void X10UsbDecoder::powerLine(std::span<const std::uint8_t> upload, Output& out) {
    if (upload.size() < 4 || upload[1] < 2 || std::size_t(upload[1]) + 2 > upload.size())
        return; // cut short
    const std::uint8_t mask = upload[2];
    const auto data = upload.subspan(3, upload[1] - 1);
    const auto isFunction = [&](std::size_t i) { return (mask >> i) & 1; };

    std::array<bool, 16> partOfFunction{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (!isFunction(i))
            continue;
        const std::uint8_t code = data[i] & 0x0F;
        const std::size_t before = code == kPowerLineExtendedCode                      ? 3
                                   : code == kPowerLineDim || code == kPowerLineBright ? 1
                                                                                       : 0;
        for (std::size_t j = 1; j <= before && j <= i && !isFunction(i - j); ++j)
            partOfFunction[i - j] = true;
    }

    for (std::size_t i = 0; i < data.size(); ++i) {
        const char house = powerLineHouse(data[i] >> 4);
        const std::uint8_t code = data[i] & 0x0F;
        if (!isFunction(i)) {
            if (!partOfFunction[i])
                m_addressing.address(house, powerLineUnit(code));
            continue;
        }
        if (code == kPowerLineExtendedCode) {
            // Command, data, unit: mochad's words, so that tables made with it still match.
            if (i < 3 || !partOfFunction[i - 3])
                continue;
            out.events.push_back(
                {"recvplc", std::string(1, house) + std::to_string(powerLineUnit(data[i - 1])),
                 "Ext code 1, data, control Data: " + hexText(data[i - 2]) +
                     " Command: " + hexText(data[i - 3]),
                 "", "", "", ""});
            continue;
        }
        std::string level;
        if ((code == kPowerLineDim || code == kPowerLineBright) && i > 0 && partOfFunction[i - 1])
            level = std::to_string(data[i - 1] >> 3); // bits 7-3 count the dim steps
        m_addressing.function(house, powerLineFunction(code), level, out.events);
    }
}

void X10UsbDecoder::radio(std::span<const std::uint8_t> frame, Clock::time_point at, Output& out) {
    const auto key = decodeRadioFrame(frame);
    if (!key)
        return;
    if (const auto repeat = m_repeats.copy(key->device, key->key, at))
        out.events.push_back(
            {"recvrf", key->device, key->key, std::to_string(*repeat), "", "", ""});
}

} // namespace telvorin
