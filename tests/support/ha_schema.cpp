#include "ha_schema.h"

#include <regex>
#include <set>

namespace telvorin::test {
namespace {

using Json = nlohmann::json;

const std::set<std::string> kDeviceKeys = {"identifiers",    "connections", "name",
                                           "manufacturer",   "model",       "model_id",
                                           "sw_version",     "hw_version",  "serial_number",
                                           "suggested_area", "via_device",  "configuration_url"};
const std::set<std::string> kOriginKeys = {"name", "sw_version", "support_url"};
const std::set<std::string> kAvailabilityKeys = {"topic", "payload_available",
                                                 "payload_not_available", "value_template"};
const std::set<std::string> kTriggerKeys = {"automation_type", "topic", "payload",        "type",
                                            "subtype",         "qos",   "value_template", "device",
                                            "origin"};
const std::set<std::string> kEntityKeys = {"name",
                                           "unique_id",
                                           "state_topic",
                                           "availability",
                                           "availability_mode",
                                           "device",
                                           "origin",
                                           "device_class",
                                           "entity_category",
                                           "icon",
                                           "enabled_by_default",
                                           "json_attributes_topic",
                                           "value_template",
                                           "qos",
                                           "default_entity_id"};
const std::set<std::string> kEventKeys = {"event_types"};
const std::set<std::string> kBinarySensorKeys = {"payload_on", "payload_off", "expire_after",
                                                 "force_update", "off_delay"};

bool hasMarker(std::string_view text) {
    for (std::size_t at = text.find('{'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('{', at + 1)) {
        const char next = text[at + 1];
        if (next == '{' || next == '%' || next == '#')
            return true;
    }
    return false;
}

bool isString(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string();
}

void checkKeys(const Json& json, const std::set<std::string>& allowed, const std::string& where,
               std::vector<std::string>& faults) {
    for (const auto& [key, value] : json.items()) {
        if (!allowed.contains(key))
            faults.push_back(where + ": key '" + key + "' is not in the schema");
    }
}

void checkDevice(const Json& device, std::vector<std::string>& faults) {
    if (!device.is_object()) {
        faults.push_back("device is no object");
        return;
    }
    checkKeys(device, kDeviceKeys, "device", faults);
    if (!device.contains("identifiers") || !device["identifiers"].is_array() ||
        device["identifiers"].empty())
        faults.push_back("device without identifiers");
    else
        for (const auto& id : device["identifiers"])
            if (!id.is_string() || id.get<std::string>().empty())
                faults.push_back("device identifier that is no text");
    for (const char* key : {"name", "manufacturer", "model", "sw_version", "via_device"})
        if (device.contains(key) && !isString(device, key))
            faults.push_back(std::string("device ") + key + " is no text");
    if (!isString(device, "name"))
        faults.push_back("device without a name");
}

void checkOrigin(const Json& json, std::vector<std::string>& faults) {
    if (!json.contains("origin")) {
        faults.push_back("no origin");
        return;
    }
    const Json& origin = json["origin"];
    if (!origin.is_object() || !isString(origin, "name")) {
        faults.push_back("origin without a name");
        return;
    }
    checkKeys(origin, kOriginKeys, "origin", faults);
}

void checkAvailability(const Json& json, std::vector<std::string>& faults) {
    if (!json.contains("availability") || !json["availability"].is_array() ||
        json["availability"].empty()) {
        faults.push_back("no availability");
        return;
    }
    for (const auto& entry : json["availability"]) {
        if (!entry.is_object() || !isString(entry, "topic") ||
            !isPlainTopic(entry["topic"].get<std::string>()))
            faults.push_back("availability without a plain topic");
        else
            checkKeys(entry, kAvailabilityKeys, "availability", faults);
    }
}

void checkEntity(const Json& json, std::vector<std::string>& faults) {
    if (!isString(json, "unique_id") || json["unique_id"].get<std::string>().empty())
        faults.push_back("an entity without a unique_id");
    if (!isString(json, "state_topic") || !isPlainTopic(json["state_topic"].get<std::string>()))
        faults.push_back("state_topic missing or not a plain topic");
    if (json.contains("name") && !json["name"].is_string() && !json["name"].is_null())
        faults.push_back("name is no text");
    if (json.contains("entity_category") && json["entity_category"] != "diagnostic" &&
        json["entity_category"] != "config")
        faults.push_back("entity_category is neither diagnostic nor config");
    if (!json.contains("device"))
        faults.push_back("an entity without its device");
    else
        checkDevice(json["device"], faults);
    checkOrigin(json, faults);
}

} // namespace

bool isPlainTopic(std::string_view topic) {
    return !topic.empty() && topic.find_first_of("+#") == std::string_view::npos &&
           !topic.starts_with('/') && !hasMarker(topic);
}

std::vector<std::string> HaSchema::take(const std::string& topic, std::string_view payload) {
    std::vector<std::string> faults;
    static const std::regex kShape(R"(([^/]+)/([a-zA-Z0-9_-]+)/)"
                                   R"(([a-zA-Z0-9_-]+)/([a-zA-Z0-9_-]+)/config)");
    std::smatch parts;
    if (!topic.starts_with(m_prefix + "/") || !std::regex_match(topic, parts, kShape)) {
        faults.push_back("not a discovery topic: " + topic);
        return faults;
    }
    if (payload.empty()) {
        m_configs.erase(topic);
        return faults;
    }
    const std::string component = parts[2];
    const Json json = Json::parse(payload, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        faults.push_back(topic + ": not a JSON object");
        return faults;
    }
    if (component == "device_automation") {
        checkKeys(json, kTriggerKeys, topic, faults);
        if (json.value("automation_type", "") != "trigger")
            faults.push_back(topic + ": automation_type is not 'trigger'");
        if (!isString(json, "topic") || !isPlainTopic(json["topic"].get<std::string>()))
            faults.push_back(topic + ": topic missing or not a plain topic");
        if (json.contains("payload") &&
            (!json["payload"].is_string() || hasMarker(json["payload"].get<std::string>())))
            faults.push_back(topic + ": payload is no text, or a template");
        if (!isString(json, "type") || !isString(json, "subtype"))
            faults.push_back(topic + ": type and subtype must be texts");
        if (!json.contains("device"))
            faults.push_back(topic + ": a trigger without its device");
        else
            checkDevice(json["device"], faults);
        checkOrigin(json, faults);
    } else if (component == "event") {
        std::set<std::string> allowed = kEntityKeys;
        allowed.insert(kEventKeys.begin(), kEventKeys.end());
        checkKeys(json, allowed, topic, faults);
        checkEntity(json, faults);
        checkAvailability(json, faults);
        if (!json.contains("event_types") || !json["event_types"].is_array() ||
            json["event_types"].empty())
            faults.push_back(topic + ": event_types must be a list of texts");
        else {
            std::set<std::string> types;
            for (const auto& type : json["event_types"])
                if (!type.is_string() || !types.insert(type.get<std::string>()).second)
                    faults.push_back(topic + ": event type twice or no text");
        }
        if (json.contains("device_class") &&
            !std::set<std::string>{"button", "doorbell", "motion"}.contains(
                json["device_class"].get<std::string>()))
            faults.push_back(topic + ": no such event device_class");
    } else if (component == "binary_sensor") {
        std::set<std::string> allowed = kEntityKeys;
        allowed.insert(kBinarySensorKeys.begin(), kBinarySensorKeys.end());
        checkKeys(json, allowed, topic, faults);
        checkEntity(json, faults);
    } else {
        faults.push_back(topic + ": a component norrik does not announce");
    }
    for (auto& fault : faults)
        if (!fault.starts_with(topic))
            fault = topic + ": " + fault;
    m_configs[topic] = json;
    return faults;
}

std::vector<std::string> HaSchema::checkAll() const {
    std::vector<std::string> faults;
    std::map<std::string, Json> devices;
    std::set<std::pair<std::string, std::string>> triggers; // device id, type + subtype
    std::set<std::string> uniqueIds;
    std::set<std::string> vias;
    for (const auto& [topic, json] : m_configs) {
        if (!json.contains("device") || !json["device"].contains("identifiers"))
            continue;
        const Json& device = json["device"];
        const std::string id = device["identifiers"][0].get<std::string>();
        const auto [known, added] = devices.emplace(id, device);
        if (!added && known->second != device)
            faults.push_back(topic + ": device " + id + " described two ways");
        if (device.contains("via_device"))
            vias.insert(device["via_device"].get<std::string>());
        if (json.contains("automation_type")) {
            const std::string key = json.value("type", "") + "\x1f" + json.value("subtype", "");
            if (!triggers.emplace(id, key).second)
                faults.push_back(topic + ": type and subtype twice on device " + id);
        }
        if (json.contains("unique_id") && !uniqueIds.insert(json["unique_id"]).second)
            faults.push_back(topic + ": unique_id twice");
    }
    for (const auto& via : vias)
        if (!devices.contains(via))
            faults.push_back("via_device " + via + " is announced by nothing");
    return faults;
}

} // namespace telvorin::test
