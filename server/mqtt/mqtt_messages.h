#pragma once

#include "protocol/event_line.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin {

// Payloads of the broker: what norrik publishes for an event, and what it takes in as an
// event.

// One stored event as the broker carries it: its line's tag and fields in UTF-8, and the
// device, button and repeat count where the tag has them.
struct PublishedEvent {
    std::string tag; // "RFC4", without the colon
    std::vector<std::string> params;
    std::optional<std::string> device;
    std::optional<std::string> button;
    std::optional<unsigned> repeat;

    // A held button's repeats; everything else with a button is a press.
    bool repeated() const { return repeat && *repeat > 0; }
};

// From the line the event gives its clients, so that both say the same.
PublishedEvent describeEvent(const EventParams& params);

// {"tag":..,"params":[..],"device":..,"button":..,"repeat":..,"source":..,"time":..}
std::string eventJson(const PublishedEvent& event, std::string_view source,
                      std::chrono::system_clock::time_point time);

// Payloads of the button topic.
constexpr std::string_view kPressPayload = "press";
constexpr std::string_view kRepeatPayload = "repeat";

// Messages larger than this are not events. It leaves room for the largest event norrik
// publishes, so that servers sharing their presses drop none: a whole line of fields, each
// byte up to six in JSON (\u001f), device and button repeating two of them.
constexpr std::size_t kMaxEventMessageBytes = 16 * 1024;

// A message taken in as an event: JSON (it begins with '{' or '['), an object as
// eventJson() writes it, of which tag and params count and the rest is ignored; or else
// one line of TAB-separated parameters, action text first, as the script source reads
// them. False, with the reason in `error`, for anything else.
bool decodeEventMessage(std::string_view payload, EventParams& params, std::string& error);

} // namespace telvorin
