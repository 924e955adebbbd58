#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

struct MqttSettings;

// The topics one norrik node publishes to.
struct MqttTopics {
    explicit MqttTopics(const MqttSettings& settings);

    // PREFIX/NODE/button/DEVICE/BUTTON, the names escaped as topic levels.
    std::string button(std::string_view device, std::string_view button) const;
    // PREFIX/NODE/action/DEVICE/BUTTON: the button's gestures, once each.
    std::string action(std::string_view device, std::string_view button) const;
    // PREFIX/NODE/remote/REMOTE-ID/event: the presses of one remote, for its event entity.
    std::string remoteEvent(std::string_view remoteId) const;
    // DISCOVERY-PREFIX/device_automation/telvorin_NODE/OBJECT-ID/config
    std::string discoveryConfig(std::string_view objectId) const;
    // DISCOVERY-PREFIX/COMPONENT/telvorin_NODE/OBJECT-ID/config
    std::string discoveryConfig(std::string_view component, std::string_view objectId) const;

    std::string status;    // PREFIX/NODE/status
    std::string event;     // PREFIX/NODE/event
    std::string forget;    // PREFIX/NODE/forget: "-mqtt-forget" tells a running norrik
    std::string deviceId;  // telvorin_NODE: the node in Home Assistant
    std::string discovery; // DISCOVERY-PREFIX/device_automation/telvorin_NODE/
    // DISCOVERY-PREFIX/+/telvorin_NODE/+/config: every configuration of this node.
    std::string discoveryFilter;
    // DISCOVERY-PREFIX/status: Home Assistant's "online" when it starts.
    std::string homeAssistantStatus;

private:
    std::string m_base;
    std::string m_discoveryPrefix;
};

// A name as one topic level: valid UTF-8 without control characters, and none of the
// level separator, the wildcards or '%' (which escapes the others as %XX). A '{' that
// would open one of Home Assistant's template markers ({{, {%, {#) is escaped too: Home
// Assistant reads a trigger's topic as a template.
std::string escapeTopicLevel(std::string_view name);

// Whether `text` holds a template marker ({{, {% or {#).
bool hasTemplateMarker(std::string_view text);

// A name in letters and digits only, every other byte as -XX.
std::string objectIdPart(std::string_view name);
// The name back; nullopt for text objectIdPart() never gives.
std::optional<std::string> nameOfObjectIdPart(std::string_view part);

// DEVICE_BUTTON in letters, digits, '_' and '-' only, as object ids must be: every other
// byte of a name, its own '_' and '-' included, becomes -XX, so that two buttons never
// share an id.
std::string discoveryObjectId(std::string_view device, std::string_view button);

// The code point at the start of `text` and its length in bytes; length 0 for bytes that
// are not well-formed UTF-8.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;
};
Utf8Char decodeUtf8(std::string_view text);

bool isValidUtf8(std::string_view text);

} // namespace telvorin
