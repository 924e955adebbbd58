#pragma once

#include "mqtt_topics.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvorin {

struct MqttSettings;

// How a node's buttons appear in Home Assistant: the node as a device of its own with a
// connectivity entity; under it one device per remote, each with an event entity of its
// presses and three device triggers per button. Nothing here touches the broker.

// What Home Assistant's triggers of a button listen for, on the button's action topic.
enum class Gesture { ShortPress, LongPress, LongRelease };
constexpr std::array<Gesture, 3> kGestures{Gesture::ShortPress, Gesture::LongPress,
                                           Gesture::LongRelease};
// The payload on the action topic: "short_press", "long_press", "long_release".
std::string_view gesturePayload(Gesture gesture);
// The trigger's type: "button_short_press", ...
std::string_view triggerType(Gesture gesture);

// One remote as Home Assistant shows it.
struct HaRemote {
    std::string id; // object id form: x10_A, security_0x11, remote_Pilot
    std::string name;
    std::string manufacturer; // empty: not known
    std::string model;
    // An X10 house's buttons come from many units: their labels name the unit too.
    bool manyUnits = false;

    bool operator==(const HaRemote&) const = default;
};

// The remote a device belongs to: an X10 house code (A, A1 ... A16 are one keychain or
// palmpad), a security sensor's address, or else the device itself (a LIRC remote, an
// input device). `source` is the kind of source that reported it ("lirc", "evdev", ...;
// empty when not known), which only says what the remote is.
HaRemote remoteOf(std::string_view device, std::string_view source);

// A button's name on its remote: the subtype of its triggers and its event type. Unique
// on a remote by construction: either the remote has one device and the label is the
// button, or its devices are X10 addresses, which hold no blank.
std::string buttonLabel(const HaRemote& remote, std::string_view device, std::string_view button);

// A button norrik has seen, and the kind of source it came from (empty: not known).
struct HaButton {
    std::string device;
    std::string button;
    std::string source;
};

// One retained configuration, and the remote it belongs to (empty: the node's own).
struct HaConfig {
    std::string payload;
    std::string remoteId;

    bool operator==(const HaConfig&) const = default;
};

class HaLayout {
public:
    explicit HaLayout(const MqttSettings& settings);

    const MqttTopics& topics() const { return m_topics; }

    // The retained configurations of the node and of every remote of `buttons`, by topic;
    // none without buttons.
    std::map<std::string, HaConfig> configs(const std::vector<HaButton>& buttons) const;

    // What the remote's event entity receives for a press.
    std::string remoteEventJson(const HaRemote& remote, std::string_view device,
                                std::string_view button) const;

    // The button whose trigger `topic` configures, in this layout or the one before it
    // (DEVICE_BUTTON and DEVICE_BUTTON_long on the node's own device); nullopt for any
    // other topic.
    std::optional<std::pair<std::string, std::string>> buttonOfConfig(std::string_view topic) const;

    // Every configuration topic one button had in the layout before this one.
    std::vector<std::string> formerConfigTopics(std::string_view device,
                                                std::string_view button) const;

private:
    void addRemote(const HaRemote& remote,
                   const std::vector<std::pair<std::string, std::string>>& buttons,
                   std::map<std::string, HaConfig>& out) const;

    const MqttTopics m_topics;
    const std::string m_node;
};

} // namespace telvorin
