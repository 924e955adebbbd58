#pragma once

#include "protocol/event_line.h"
#include "retry_delay.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace telvorin {

// Receives every event a source reports. May be called from any source's thread.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void onEvent(const EventParams& params) = 0;
};

// Something that reports X10 (or similar) events: the stand-in for the X10 SDK object.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Begins delivering to `sink` (which outlives the source) and returns at once.
    virtual void start(EventSink& sink) = 0;
    // Stops delivering; no call to the sink is made after it returns.
    virtual void stop() = 0;
};

class MqttClient;
class NoticeSink;

// What the sources of one norrik share.
struct SourceContext {
    // Before a missing peer is tried again.
    std::chrono::milliseconds retryDelay = kRetryDelay;
    // Where sources tell what the user can put right; standard error when null.
    NoticeSink* notices = nullptr;
    // The broker of "mqtt:FILTER"; null without one.
    MqttClient* broker = nullptr;
};

// Builds a source from its command-line form ("script:PATH", "script:-", "demo",
// "mqtt:FILTER", ...). Returns null and sets `error` when the form is not known.
std::unique_ptr<EventSource> makeEventSource(std::string_view spec, std::string& error,
                                             const SourceContext& context = {});

} // namespace telvorin
