#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin::test {

// Home Assistant's rules for what MQTT discovery announces, as its documentation and its
// schemas state them, for the kinds norrik publishes: device triggers, event entities,
// binary sensors, their device, availability and origin blocks. Keys are written out in
// full (no abbreviations) and unknown keys are faults.
class HaSchema {
public:
    explicit HaSchema(std::string discoveryPrefix) : m_prefix(std::move(discoveryPrefix)) {}

    // One message on a discovery topic; the faults it shows (none: fine). An empty payload
    // withdraws the topic's configuration.
    std::vector<std::string> take(const std::string& topic, std::string_view payload);
    // Faults between the configurations held now: a (type, subtype) twice on one device,
    // a unique id twice, a device described two ways, a via_device nobody announces.
    std::vector<std::string> checkAll() const;

    const std::map<std::string, nlohmann::json>& configs() const { return m_configs; }

private:
    const std::string m_prefix;
    std::map<std::string, nlohmann::json> m_configs;
};

// A subscribable topic without wildcards or template markers.
bool isPlainTopic(std::string_view topic);

} // namespace telvorin::test
