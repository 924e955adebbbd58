// Messages the mqtt source takes in, whatever a broker delivers: an event it accepts
// makes a sound line, and what norrik publishes for that event another norrik takes in
// as the same event (servers in several rooms share their presses this way).

#include "fuzz_check.h"

#include "server/mqtt/mqtt_messages.h"
#include "server/mqtt/mqtt_topics.h"

#include <nlohmann/json.hpp>

using namespace telvorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EventParams params;
    std::string error;
    if (!decodeEventMessage(fuzz::bytesOf(data, size), params, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::string line = formatEventLine(params);
    FUZZ_CHECK(line.size() <= wire::kMaxLineBytes && line.ends_with(wire::kLineEnd));

    const PublishedEvent event = describeEvent(params);
    const std::string json = eventJson(event, "mqtt", std::chrono::system_clock::time_point{});
    FUZZ_CHECK(isValidUtf8(json));
    FUZZ_CHECK(nlohmann::json::accept(json));
    EventParams again;
    FUZZ_CHECK(decodeEventMessage(json, again, error));
    FUZZ_CHECK(formatEventLine(again) == line);
    return 0;
}
