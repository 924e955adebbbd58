/*
 * Builds the Home Assistant discovery configurations for a node's buttons, without touching the
 * broker, and recognises trigger topics of this layout and the one before. remoteOf() places a
 * device in an X10 house, an X10 security sensor or a remote of its own. configs() groups the
 * buttons by that remote's id, and addRemote() writes three triggers per button and one event
 * entity per remote, beside the node's connectivity sensor. Each configuration carries its remote
 * id.
 */
#include "ha_layout.h"

#include "mqtt_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>

namespace telvorin {
namespace {

// nlohmann's ordered form keeps the keys in the order written, as people read them.
using Json = nlohmann::ordered_json;

// The previous layout's long-press trigger ended in DEVICE_BUTTON_long.
constexpr std::string_view kFormerLongSuffix = "long";

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// "A" to "P", or "A1" to "P16".
std::optional<char> x10House(std::string_view device) {
    // Examples: "A" gives 'A', "B12" gives 'B', "C17" fails on 17 > 16, "A0" and "A01" fail on the
    // leading digit, "Q1" fails on the letter.
    if (device.empty() || device[0] < 'A' || device[0] > 'P')
        return std::nullopt;
    const auto unit = device.substr(1);
    if (unit.empty())
        return device[0];
    // At most two digits reach stoi, so it cannot overflow.
    if (unit.size() > 2 || unit[0] < '1' || unit[0] > '9' ||
        !std::all_of(unit.begin(), unit.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int number = std::stoi(std::string(unit));
    return number <= 16 ? std::optional<char>(device[0]) : std::nullopt;
}

// The addresses X10's security sensors report: 0x11 (8-bit) or C6:1B:00 (24-bit).
bool isSecurityAddress(std::string_view device) {
    // The "0x" prefix is case-sensitive; the two digits may be either case.
    if (device.size() == 4 && device.starts_with("0x"))
        return isHex(device[2]) && isHex(device[3]);
    if (device.size() != 8)
        return false;
    for (std::size_t i = 0; i < device.size(); ++i) {
        // Positions 2 and 5 must be colons, the other six hex digits, as in "C6:1B:00".
        if (i % 3 == 2 ? device[i] != ':' : !isHex(device[i]))
            return false;
    }
    return true;
}

std::string_view gestureName(Gesture gesture) {
    return gesturePayload(gesture);
}

Json origin() {
    return {{"name", "norrik"}, {"sw_version", TELVORIN_VERSION}};
}

std::string dump(const Json& json) {
    // Compact, with non-ASCII kept as is; invalid UTF-8 is replaced instead of making dump throw,
    // so one badly named device cannot stop the build.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::string_view gesturePayload(Gesture gesture) {
    switch (gesture) {
    case Gesture::ShortPress:
        return "short_press";
    case Gesture::LongPress:
        return "long_press";
    case Gesture::LongRelease:
        return "long_release";
    }
    // Reached only for a value outside the enum: the payload is empty.
    return {};
}

std::string_view triggerType(Gesture gesture) {
    switch (gesture) {
    case Gesture::ShortPress:
        return "button_short_press";
    case Gesture::LongPress:
        return "button_long_press";
    case Gesture::LongRelease:
        return "button_long_release";
    }
    return {};
}

HaRemote remoteOf(std::string_view device, std::string_view source) {
    HaRemote remote;
    // The device name alone picks the kind of remote; `source` only chooses the model text of the
    // last case. A LIRC remote named "A1" therefore joins X10 house A.
    if (const auto house = x10House(device)) {
        remote.id = std::string("x10_") + *house;
        remote.name = std::string("X10 remote, house ") + *house;
        remote.manufacturer = "X10";
        remote.model = std::string("Remote control, house code ") + *house;
        // A1 to A16 share x10_A, so their labels must name the unit.
        remote.manyUnits = true;
    } else if (isSecurityAddress(device)) {
        remote.id = "security_" + objectIdPart(device);
        remote.name = "X10 security sensor " + std::string(device);
        remote.manufacturer = "X10";
        remote.model = "Security sensor";
    } else {
        remote.id = "remote_" + objectIdPart(device);
        remote.name = device.empty() ? "Remote" : std::string(device);
        remote.model = source == "lirc"    ? "Infrared remote (LIRC)"
                       : source == "evdev" ? "Input device"
                                           : "Remote control";
    }
    return remote;
}

std::string buttonLabel(const HaRemote& remote, std::string_view device, std::string_view button) {
    // Example: "A3" "on" on x10_A gives "A3 on"; "Pilot" "power" on remote_Pilot gives "power".
    return remote.manyUnits ? std::string(device) + " " + std::string(button) : std::string(button);
}

HaLayout::HaLayout(const MqttSettings& settings) : m_topics(settings), m_node(settings.node) {}

std::map<std::string, HaConfig> HaLayout::configs(const std::vector<HaButton>& buttons) const {
    std::map<std::string, HaConfig> out;
    // Without buttons not even the connection sensor is configured.
    if (buttons.empty())
        return out;
    const Json node = {
        {"identifiers", {m_topics.deviceId}},
        {"name", "Telvorin " + m_node},
        {"manufacturer", "Vorsk"},
        {"model", "norrik"},
        {"sw_version", TELVORIN_VERSION},
    };
    // No availability of its own: it shows the very status the others' availability reads.
    Json connection;
    connection["name"] = "Connection";
    connection["unique_id"] = m_topics.deviceId + "_connection";
    connection["state_topic"] = m_topics.status;
    connection["payload_on"] = "online";
    connection["payload_off"] = "offline";
    connection["device_class"] = "connectivity";
    connection["entity_category"] = "diagnostic";
    connection["device"] = node;
    connection["origin"] = origin();
    // The empty remote id marks it as the node's own.
    out[m_topics.discoveryConfig("binary_sensor", "connection")] = {dump(connection), ""};

    // A remote is described by the first of its buttons whose source is known, so that
    // the description does not change with the order of presses.
    struct Grouped {
        HaRemote remote;
        bool described = false;
        std::vector<std::pair<std::string, std::string>> buttons;
    };
    std::map<std::string, Grouped> remotes;
    // Sorting makes both the description chosen and the button order independent of the order of
    // presses; duplicates stay.
    std::vector<const HaButton*> sorted;
    for (const auto& button : buttons)
        sorted.push_back(&button);
    std::sort(sorted.begin(), sorted.end(), [](const HaButton* a, const HaButton* b) {
        return std::tie(a->device, a->button) < std::tie(b->device, b->button);
    });
    for (const HaButton* button : sorted) {
        HaRemote remote = remoteOf(button->device, button->source);
        auto& grouped = remotes[remote.id];
        // Example: on remote_Pilot, ("Pilot","a", no source) comes first and sets model "Remote
        // control", undescribed. Then ("Pilot","b","lirc") replaces it with "Infrared remote
        // (LIRC)" and marks it described, so a later "evdev" button changes nothing.
        if (grouped.remote.id.empty() || (!grouped.described && !button->source.empty())) {
            grouped.remote = std::move(remote);
            grouped.described = !button->source.empty();
        }
        // Every button joins its group, whether or not it described the remote.
        grouped.buttons.emplace_back(button->device, button->button);
    }
    for (const auto& [id, grouped] : remotes)
        addRemote(grouped.remote, grouped.buttons, out);
    return out;
}
void HaLayout::addRemote(const HaRemote& remote,
                         const std::vector<std::pair<std::string, std::string>>& buttons,
                         std::map<std::string, HaConfig>& out) const {
    Json device;
    device["identifiers"] = {m_topics.deviceId + "_" + remote.id};
    device["name"] = remote.name;
    if (!remote.manufacturer.empty())
        device["manufacturer"] = remote.manufacturer;
    device["model"] = remote.model;
    device["via_device"] = m_topics.deviceId;

    // A set: a button listed twice yields one event type, and the types come out sorted.
    std::set<std::string> labels;
    for (const auto& [deviceName, button] : buttons) {
        const std::string label = buttonLabel(remote, deviceName, button);
        labels.insert(label);
        // Its trigger topics end in id followed by "_short_press", "_long_press" or
        // "_long_release", a four-part shape buttonOfConfig() accepts.
        const std::string id = discoveryObjectId(deviceName, button);
        for (const Gesture gesture : kGestures) {
            Json trigger;
            trigger["automation_type"] = "trigger";
            trigger["topic"] = m_topics.action(deviceName, button);
            trigger["payload"] = gesturePayload(gesture);
            trigger["type"] = triggerType(gesture);
            trigger["subtype"] = label;
            trigger["device"] = device;
            trigger["origin"] = origin();
            out[m_topics.discoveryConfig(id + "_" + std::string(gestureName(gesture)))] = {
                dump(trigger), remote.id};
        }
    }
    Json event;
    event["name"] = "Button";
    event["unique_id"] = m_topics.deviceId + "_" + remote.id + "_event";
    event["state_topic"] = m_topics.remoteEvent(remote.id);
    event["event_types"] = labels;
    event["device_class"] = "button";
    // Reads the node's status topic, whose "online" and "offline" are Home Assistant's default
    // availability payloads.
    event["availability"] = Json::array({{{"topic", m_topics.status}}});
    event["device"] = device;
    event["origin"] = origin();
    out[m_topics.discoveryConfig("event", remote.id)] = {dump(event), remote.id};
}

std::string HaLayout::remoteEventJson(const HaRemote& remote, std::string_view device,
                                      std::string_view button) const {
    Json json;
    json["event_type"] = buttonLabel(remote, device, button);
    json["device"] = device;
    json["button"] = button;
    return dump(json);
}

std::optional<std::pair<std::string, std::string>>
HaLayout::buttonOfConfig(std::string_view topic) const {
    constexpr std::string_view kConfig = "/config";
    if (!topic.starts_with(m_topics.discovery) || !topic.ends_with(kConfig))
        return std::nullopt;
    // Example: a topic of the discovery prefix followed by "Pilot_power_long_press/config" leaves
    // id "Pilot_power_long_press", split into Pilot, power, long, press.
    std::string_view id = topic.substr(m_topics.discovery.size());
    id.remove_suffix(kConfig.size());
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = id.find('_', start);
        // An npos length takes the rest of the id as the last part.
        parts.push_back(id.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Accepted shapes: DEVICE_BUTTON and DEVICE_BUTTON_long of the former layout, or DEVICE_BUTTON
    // followed by a two-part gesture name; anything else is not a button's trigger.
    bool known = parts.size() == 2 || (parts.size() == 3 && parts[2] == kFormerLongSuffix);
    for (const Gesture gesture : kGestures) {
        if (parts.size() == 4 &&
            std::string(parts[2]) + "_" + std::string(parts[3]) == gestureName(gesture))
            known = true;
    }
    if (!known)
        return std::nullopt;
    // If either part does not decode to a name, the topic is not taken as a button's.
    auto device = nameOfObjectIdPart(parts[0]);
    auto button = nameOfObjectIdPart(parts[1]);
    if (!device || !button)
        return std::nullopt;
    return std::make_pair(std::move(*device), std::move(*button));
}

std::vector<std::string> HaLayout::formerConfigTopics(std::string_view device,
                                                      std::string_view button) const {
    const std::string id = discoveryObjectId(device, button);
    // The two shapes of the former layout that buttonOfConfig() still recognises.
    return {m_topics.discoveryConfig(id),
            m_topics.discoveryConfig(id + "_" + std::string(kFormerLongSuffix))};
}

} // namespace telvorin
