// How norrik's buttons appear in Home Assistant, without a broker: the remotes, the
// configurations and the gestures of held buttons.

#include "server/mqtt/button_gestures.h"
#include "server/mqtt/ha_layout.h"
#include "server/mqtt/mqtt_settings.h"
#include "server/mqtt/mqtt_topics.h"
#include "support/ha_schema.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace telvorin {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

MqttSettings salon() {
    MqttSettings settings;
    settings.prefix = "telvorin";
    settings.node = "salon";
    settings.discoveryPrefix = "homeassistant";
    return settings;
}

struct RemoteCase {
    const char* device;
    const char* source;
    const char* id;
    const char* name;
    const char* model;
};

TEST(HomeAssistantRemotes, OneDevicePerRemoteSaysWhatItIs) {
    const RemoteCase cases[] = {
        {"A1", "mochad", "x10_A", "X10 remote, house A", "Remote control, house code A"},
        {"A16", "cm11a", "x10_A", "X10 remote, house A", "Remote control, house code A"},
        {"A", "mochad", "x10_A", "X10 remote, house A", "Remote control, house code A"},
        {"P9", "script", "x10_P", "X10 remote, house P", "Remote control, house code P"},
        {"0x11", "mochad", "security_0x11", "X10 security sensor 0x11", "Security sensor"},
        {"C6:1B:00", "mochad", "security_C6-3A1B-3A00", "X10 security sensor C6:1B:00",
         "Security sensor"},
        {"myremote", "lirc", "remote_myremote", "myremote", "Infrared remote (LIRC)"},
        {"Logitech USB Receiver", "evdev", "remote_Logitech-20USB-20Receiver",
         "Logitech USB Receiver", "Input device"},
        // Not X10 addresses: a remote of their own.
        {"A17", "mochad", "remote_A17", "A17", "Remote control"},
        {"Q1", "mochad", "remote_Q1", "Q1", "Remote control"},
        {"a1", "script", "remote_a1", "a1", "Remote control"},
        {"A01", "script", "remote_A01", "A01", "Remote control"},
        {"0x1", "mochad", "remote_0x1", "0x1", "Remote control"},
    };
    for (const auto& [device, source, id, name, model] : cases) {
        const HaRemote remote = remoteOf(device, source);
        EXPECT_EQ(remote.id, id) << device;
        EXPECT_EQ(remote.name, name) << device;
        EXPECT_EQ(remote.model, model) << device;
        // What a remote is does not depend on the source that reported it.
        EXPECT_EQ(remoteOf(device, "").id, remote.id) << device;
    }
}

// Every configuration of `buttons`, through Home Assistant's rules.
std::map<std::string, Json> checkedConfigs(const std::vector<HaButton>& buttons) {
    const HaLayout layout(salon());
    test::HaSchema schema("homeassistant");
    for (const auto& [topic, config] : layout.configs(buttons)) {
        const auto faults = schema.take(topic, config.payload);
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
    const auto faults = schema.checkAll();
    EXPECT_TRUE(faults.empty()) << faults.front();
    return schema.configs();
}

TEST(HomeAssistantLayout, NodeRemotesEntitiesAndTriggers) {
    const auto configs = checkedConfigs(
        {{"A1", "On", "mochad"}, {"A", "Bright", "mochad"}, {"myremote", "KEY_UP", "lirc"}});
    const auto& node = configs.at("homeassistant/binary_sensor/telvorin_salon/connection/config");
    EXPECT_EQ(node["state_topic"], "telvorin/salon/status");
    EXPECT_EQ(node["device_class"], "connectivity");
    EXPECT_EQ(node["device"]["identifiers"], Json::array({"telvorin_salon"}));
    EXPECT_EQ(node["device"]["sw_version"], TELVORIN_VERSION);
    EXPECT_EQ(node["origin"]["name"], "norrik");

    const auto& x10 = configs.at("homeassistant/event/telvorin_salon/x10_A/config");
    EXPECT_EQ(x10["state_topic"], "telvorin/salon/remote/x10_A/event");
    EXPECT_EQ(x10["event_types"], Json::array({"A Bright", "A1 On"}));
    EXPECT_EQ(x10["availability"][0]["topic"], "telvorin/salon/status");
    EXPECT_EQ(x10["device"]["via_device"], "telvorin_salon");
    EXPECT_EQ(x10["device"]["name"], "X10 remote, house A");

    const auto& up = configs.at(
        "homeassistant/device_automation/telvorin_salon/myremote_KEY-5FUP_long_release/config");
    EXPECT_EQ(up["topic"], "telvorin/salon/action/myremote/KEY_UP");
    EXPECT_EQ(up["payload"], "long_release");
    EXPECT_EQ(up["type"], "button_long_release");
    EXPECT_EQ(up["subtype"], "KEY_UP");
    EXPECT_EQ(up["device"]["identifiers"], Json::array({"telvorin_salon_remote_myremote"}));
    EXPECT_EQ(up["device"]["model"], "Infrared remote (LIRC)");
    // Node, two event entities, three triggers per button.
    EXPECT_EQ(configs.size(), 1u + 2u + 3u * 3u);
    EXPECT_TRUE(HaLayout(salon()).configs({}).empty());
}

// Names that met each other, or Home Assistant's templates, before.
TEST(HomeAssistantLayout, CollidingNamesStayApart) {
    const std::vector<HaButton> buttons = {
        {"A B", "C", "lirc"},     {"A", "B C", "lirc"},      {"A1", "On", "mochad"},
        {"A", "1 On", "mochad"},  {"A1", " On", "mochad"},   {"A1 On", "", "script"},
        {"Pilot", "KEY_UP", ""},  {"Pilot", "KEY-UP", ""},   {"Pilot", "KEY UP", ""},
        {"Pilot", "{{ x }}", ""}, {"Pilot", "{% if %}", ""}, {"Pilot", "{#c#}", ""},
        {"Pilot", "{", ""},       {"{{", "{{{", ""},         {"Pilot", "%7B{", ""},
        {"Pilot", "Wyżej", ""},   {"Pilot", "a/b", ""},      {"Pilot", "a+b#", ""},
    };
    const auto configs = checkedConfigs(buttons);
    std::set<std::string> actionTopics;
    for (const auto& [topic, json] : configs) {
        if (json.contains("automation_type") && json["payload"] == "short_press") {
            EXPECT_TRUE(actionTopics.insert(json["topic"]).second) << json["topic"];
        }
    }
    EXPECT_EQ(actionTopics.size(), buttons.size());
    EXPECT_EQ(
        configs.at("homeassistant/event/telvorin_salon/remote_Pilot/config")["event_types"].size(),
        11u);
}

TEST(HomeAssistantLayout, ConfigTopicsGiveTheirButtonBackInBothLayouts) {
    const HaLayout layout(salon());
    const std::pair<std::string, std::string> buttons[] = {
        {"A1", "On"}, {"myremote", "KEY_UP"}, {"Pilot", "Wyżej"}, {"A_B", "-"}};
    for (const auto& [device, button] : buttons) {
        HaButton seen{device, button, ""};
        for (const auto& [topic, config] : layout.configs({seen})) {
            if (topic.find("/device_automation/") != std::string::npos)
                EXPECT_EQ(layout.buttonOfConfig(topic), std::make_pair(device, button)) << topic;
            else
                EXPECT_FALSE(layout.buttonOfConfig(topic)) << topic;
        }
        for (const auto& topic : layout.formerConfigTopics(device, button))
            EXPECT_EQ(layout.buttonOfConfig(topic), std::make_pair(device, button)) << topic;
    }
    for (const char* topic : {"homeassistant/device_automation/telvorin_salon/A1/config",
                              "homeassistant/device_automation/telvorin_salon/A1_On_x/config",
                              "homeassistant/device_automation/telvorin_salon/A-1_On/config",
                              "homeassistant/device_automation/telvorin_kuchnia/A1_On/config"})
        EXPECT_FALSE(layout.buttonOfConfig(topic)) << topic;
}

TEST(MqttTopicsNames, TemplateMarkersNeverReachATopic) {
    const std::pair<std::string, std::string> cases[] = {
        {"{{ x }}", "%7B{ x }}"}, {"{%", "%7B%25"}, {"{#", "%7B%23"},
        {"{{{", "%7B%7B{"},       {"{", "{"},       {"a{b}", "a{b}"},
        {"{/", "%7B%2F"},
    };
    for (const auto& [name, level] : cases) {
        EXPECT_EQ(escapeTopicLevel(name), level) << name;
        EXPECT_FALSE(hasTemplateMarker(escapeTopicLevel(name))) << name;
    }
}

struct GestureStep {
    int atMs;
    unsigned repeat; // ~0u: the alarm, no event
    std::vector<Gesture> expected;
};

TEST(ButtonGesturesOfHolds, OnceEachPerPressAndHold) {
    using G = Gesture;
    constexpr unsigned kAlarm = ~0u;
    const std::vector<std::vector<GestureStep>> cases = {
        // A tap.
        {{0, 0, {G::ShortPress}}, {2000, kAlarm, {}}},
        // A tap of an infrared remote: a repeat or two, no hold.
        {{0, 0, {G::ShortPress}}, {110, 1, {}}, {220, 2, {}}, {2000, kAlarm, {}}},
        // A hold: long press once, then the release when the repeats stop.
        {{0, 0, {G::ShortPress}},
         {200, 1, {}},
         {400, 2, {}},
         {600, 3, {G::LongPress}},
         {800, 4, {}},
         {1000, 5, {}},
         {1400, kAlarm, {}},
         {1501, kAlarm, {G::LongRelease}},
         {3000, kAlarm, {}}},
        // A press while held ends the hold first.
        {{0, 0, {G::ShortPress}},
         {600, 1, {G::LongPress}},
         {700, 0, {G::LongRelease, G::ShortPress}}},
        // Held since before norrik saw its press.
        {{0, 3, {G::LongPress}}, {100, 4, {}}, {700, kAlarm, {G::LongRelease}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ButtonGestures gestures;
        const auto start = ButtonGestures::Clock::time_point{} + 1h;
        for (const auto& [atMs, repeat, expected] : cases[i]) {
            const auto at = start + std::chrono::milliseconds(atMs);
            std::vector<ButtonGestures::Happened> happened;
            if (repeat == kAlarm) {
                const auto due = gestures.nextDeadline();
                if (!expected.empty()) {
                    EXPECT_TRUE(due && *due <= at) << "case " << i << " at " << atMs;
                }
                gestures.expire(at, happened);
            } else {
                gestures.take("Pilot", "OK", repeat, at, happened);
            }
            std::vector<Gesture> got;
            for (const auto& each : happened)
                got.push_back(each.gesture);
            EXPECT_EQ(got, expected) << "case " << i << " at " << atMs;
        }
    }
}

TEST(ButtonGesturesOfHolds, RemotesHoldApart) {
    ButtonGestures gestures;
    const auto start = ButtonGestures::Clock::time_point{} + 1h;
    std::vector<ButtonGestures::Happened> happened;
    gestures.take("A1", "On", 0, start, happened);
    gestures.take("A1", "On", 1, start + 600ms, happened);
    gestures.take("Pilot", "OK", 0, start + 700ms, happened);
    gestures.take("A1", "On", 2, start + 800ms, happened);
    gestures.expire(start + 1400ms, happened);
    const std::vector<ButtonGestures::Happened> expected = {
        {"A1", "On", Gesture::ShortPress},
        {"A1", "On", Gesture::LongPress},
        {"Pilot", "OK", Gesture::ShortPress},
        {"A1", "On", Gesture::LongRelease},
    };
    EXPECT_EQ(happened, expected);
}

} // namespace
} // namespace telvorin
