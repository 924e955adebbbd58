#include "evdev_decoder.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace telvorin {
namespace {

// Keys in one frame; a keyboard sends a few, so more is a device gone wrong.
constexpr std::size_t kMaxFrameKeys = 64;

enum : std::int32_t { kReleased = 0, kPressed = 1, kAutoRepeated = 2 };

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The record's own time stamp, so that gaps are the device's and not our reading's.
// Kept within a century: garbage must not overflow the clock's arithmetic.
EvdevDecoder::Clock::time_point stampOf(const input_event& record) {
    constexpr long long kMaxSeconds = 100LL * 365 * 24 * 3600;
    const auto seconds = std::clamp<long long>(record.input_event_sec, 0, kMaxSeconds);
    const auto micros = std::clamp<long long>(record.input_event_usec, 0, 999999);
    return EvdevDecoder::Clock::time_point(
        std::chrono::duration_cast<EvdevDecoder::Clock::duration>(
            std::chrono::seconds(seconds) + std::chrono::microseconds(micros)));
}

} // namespace

std::string EvdevDecoder::buttonName(std::uint16_t code, std::optional<std::uint32_t> scan) {
    const char* known = libevdev_event_code_get_name(EV_KEY, code);
    if (!known)
        return "CODE_" + std::to_string(code);
    // The kernel's key for buttons its keymap lacks: only the scan code tells them apart.
    if (code == KEY_UNKNOWN && scan)
        return "UNKNOWN_" + hex(*scan);
    const std::string_view name = known;
    if (name.starts_with("KEY_"))
        return std::string(name.substr(4));
    if (name.starts_with("BTN_")) {
        const std::string asKey = "KEY_" + std::string(name.substr(4));
        if (libevdev_event_code_from_name(EV_KEY, asKey.c_str()) < 0)
            return std::string(name.substr(4));
    }
    return std::string(name);
}

void EvdevDecoder::reset(std::string device) {
    m_device = std::move(device);
    m_partialSize = 0;
    m_frame.clear();
    m_scan.reset();
    m_dropping = false;
    m_kernelRepeats = false;
    m_held.reset();
    m_repeats.reset();
}

void EvdevDecoder::feed(std::string_view bytes, std::vector<EventParams>& out) {
    input_event record;
    if (m_partialSize > 0) {
        const std::size_t needed = std::min(kRecordSize - m_partialSize, bytes.size());
        std::memcpy(m_partial.data() + m_partialSize, bytes.data(), needed);
        m_partialSize += needed;
        bytes.remove_prefix(needed);
        if (m_partialSize < kRecordSize)
            return;
        std::memcpy(&record, m_partial.data(), kRecordSize);
        m_partialSize = 0;
        take(record, out);
    }
    while (bytes.size() >= kRecordSize) {
        std::memcpy(&record, bytes.data(), kRecordSize);
        bytes.remove_prefix(kRecordSize);
        take(record, out);
    }
    std::memcpy(m_partial.data(), bytes.data(), bytes.size());
    m_partialSize = bytes.size();
}

void EvdevDecoder::take(const input_event& record, std::vector<EventParams>& out) {
    switch (record.type) {
    case EV_SYN:
        if (record.code == SYN_REPORT) {
            endFrame(out);
        } else if (record.code == SYN_DROPPED) {
            // The kernel's buffer ran over: what follows up to the next report is a
            // frame's remains.
            m_dropping = true;
            m_frame.clear();
        }
        break;
    case EV_MSC:
        if (record.code == MSC_SCAN) {
            m_scan = static_cast<std::uint32_t>(record.value);
            // Drivers send the scan code before its key; any that send it after still
            // pair them within the frame.
            for (auto& key : m_frame) {
                if (!key.scan)
                    key.scan = m_scan;
            }
        }
        break;
    case EV_KEY:
        if (record.code == KEY_RESERVED || record.code > KEY_MAX ||
            (record.value != kPressed && record.value != kAutoRepeated) ||
            m_frame.size() >= kMaxFrameKeys)
            break;
        m_frame.push_back({record.code, record.value, stampOf(record), m_scan});
        break;
    default:
        break;
    }
}

void EvdevDecoder::endFrame(std::vector<EventParams>& out) {
    if (!m_dropping) {
        for (const auto& key : m_frame)
            emit(key, out);
    }
    m_frame.clear();
    m_scan.reset();
    m_dropping = false;
}

void EvdevDecoder::emit(Key key, std::vector<EventParams>& out) {
    // The kernel repeats a held key without its scan code; the press had it.
    if (key.value == kAutoRepeated && !key.scan && m_held && m_held->code == key.code)
        key.scan = m_held->scan;
    if (key.value == kPressed)
        m_held = key;

    const std::string button = buttonName(key.code, key.scan);
    unsigned repeat = 0;
    if (key.value == kAutoRepeated) {
        m_kernelRepeats = true;
        repeat = m_repeats.held(m_device, button, key.at);
    } else if (m_kernelRepeats) {
        repeat = m_repeats.pressed(m_device, button, key.at);
    } else {
        // A device that repeats nothing itself sends a held button as presses again and
        // again, as radio remotes do.
        repeat = m_repeats.count(m_device, button, key.at);
    }
    std::string code = std::to_string(key.code);
    if (key.scan)
        code += " " + hex(*key.scan);
    out.push_back({"recvrf", m_device, button, std::to_string(repeat), std::move(code), "", ""});
}

} // namespace telvorin
