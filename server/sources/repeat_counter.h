#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace telvorin {

// The repeat count of radio events: 0 for a press, then 1, 2, ... while the same device
// and key keep arriving within 500 ms of the one before, as a held button sends them.
// Clients see a press followed by its repeats, and every event carries a whole number.
class RepeatCounter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow{500};

    unsigned count(std::string_view device, std::string_view key, Clock::time_point at);
    // For peers that say themselves whether a key is pressed anew or held: a press is 0,
    // and a held key counts on from its press however slowly the peer repeats it.
    unsigned pressed(std::string_view device, std::string_view key, Clock::time_point at);
    unsigned held(std::string_view device, std::string_view key, Clock::time_point at);
    void reset() { m_seen = false; }

private:
    unsigned next(bool repeated, std::string_view device, std::string_view key,
                  Clock::time_point at);

    bool m_seen = false;
    std::string m_device;
    std::string m_key;
    Clock::time_point m_last{};
    unsigned m_count = 0;
};

} // namespace telvorin
