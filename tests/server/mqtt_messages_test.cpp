// What norrik says on the broker and what it takes from it, without a broker.

#include "server/mqtt/mqtt_messages.h"
#include "server/mqtt/mqtt_settings.h"
#include "server/mqtt/mqtt_topics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace telvorin {
namespace {

using Json = nlohmann::json;

// 2026-01-02T03:04:05.006Z
const auto kTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1767323045006));

struct JsonCase {
    EventParams params;
    const char* json;
};

TEST(MqttEventJson, EachTagAsTheLineCarriesIt) {
    const JsonCase cases[] = {
        {{"recvrf", "A1", "On", "0", "", "", ""},
         R"({"tag":"RFC4","params":["A1","On","0",""],"device":"A1","button":"On","repeat":0,)"
         R"("source":"lirc","time":"2026-01-02T03:04:05.006Z"})"},
        {{"recvrf", "Pilot", "KEY_UP", "3", "0000000000000001", "x", ""},
         R"({"tag":"RFC4","params":["Pilot","KEY_UP","3","0000000000000001"],"device":"Pilot",)"
         R"("button":"KEY_UP","repeat":3,"source":"lirc","time":"2026-01-02T03:04:05.006Z"})"},
        {{"recvplc", "A1", "On", "", "", "", ""},
         R"({"tag":"PLC2","params":["A1","On"],"device":"A1","button":"On","source":"lirc",)"
         R"("time":"2026-01-02T03:04:05.006Z"})"},
        {{"recvplc", "A1", "Dim", "40", "", "", ""},
         R"({"tag":"PLC3","params":["A1","Dim","40"],"device":"A1","button":"Dim",)"
         R"("source":"lirc","time":"2026-01-02T03:04:05.006Z"})"},
        {{"status", "1", "2", "3", "4", "5", "6"},
         R"({"tag":"ERR5","params":["1","2","3","4","5"],"source":"lirc",)"
         R"("time":"2026-01-02T03:04:05.006Z"})"},
        // A repeat count that is no number gives no "repeat".
        {{"recvrf", "A1", "On", "x", "", "", ""},
         R"({"tag":"RFC4","params":["A1","On","x",""],"device":"A1","button":"On",)"
         R"("source":"lirc","time":"2026-01-02T03:04:05.006Z"})"},
        // What the line cannot carry the JSON does not either: a TAB becomes a blank, a
        // character outside Windows-1250 a '?', and Polish letters stay.
        {{"recvrf", "Pilot\tsalon", "Wyżej日", "0", "\"q\"", "", ""},
         R"({"tag":"RFC4","params":["Pilot salon","Wyżej?","0","\"q\""],"device":"Pilot salon",)"
         R"("button":"Wyżej?","repeat":0,"source":"lirc","time":"2026-01-02T03:04:05.006Z"})"},
    };
    for (const auto& [params, json] : cases)
        EXPECT_EQ(eventJson(describeEvent(params), "lirc", kTime), json) << params[1];
}

TEST(MqttEventJson, PressesAndRepeats) {
    EXPECT_FALSE(describeEvent({"recvrf", "A1", "On", "0", "", "", ""}).repeated());
    EXPECT_TRUE(describeEvent({"recvrf", "A1", "On", "1", "", "", ""}).repeated());
    EXPECT_FALSE(describeEvent({"recvplc", "A1", "On", "", "", "", ""}).repeated());
    EXPECT_FALSE(describeEvent({"other", "A1", "On", "", "", "", ""}).device.has_value());
}

struct DecodeCase {
    std::string payload;
    const char* line; // nullptr: dropped
};

TEST(MqttEventMessages, TakenInAsTheirLine) {
    const DecodeCase cases[] = {
        {R"({"tag":"RFC4","params":["A1","On","0",""],"device":"A1","source":"x","time":"t"})",
         "RFC4:\tA1\tOn\t0\t\r\n"},
        {R"(  {"tag":"PLC3","params":["A1","Dim",40]})", "PLC3:\tA1\tDim\t40\r\n"},
        {R"({"tag":"PLC2","params":["B2","Off"]})", "PLC2:\tB2\tOff\r\n"},
        {R"({"tag":"ERR5","params":["1","2","3","4","5"]})", "ERR5:\t1\t2\t3\t4\t5\r\n"},
        {R"({"tag":"RFC4","params":["Pilot","Wyżej","2",""]})", "RFC4:\tPilot\tWy\xBF"
                                                                "ej\t2\t\r\n"},
        {R"({"tag":"RFC4","params":["A\nB","On","0",""]})", "RFC4:\tA B\tOn\t0\t\r\n"},
        {"recvrf\tA1\tOn\t0", "RFC4:\tA1\tOn\t0\t\r\n"},
        {"recvplc\tA1\tDim\t40\r\n", "PLC3:\tA1\tDim\t40\r\n"},
        {"recvrf\tA1\tOn\t0\n", "RFC4:\tA1\tOn\t0\t\r\n"},
        {"status\tx", "ERR5:\tx\t\t\t\t\r\n"},
        // Malformed
        {std::string(kMaxEventMessageBytes + 1, 'a'), nullptr},
        {"recvrf\tA1\xff\tOn", nullptr},
        {"recvrf\tA1\xc3", nullptr},
        {"{\"tag\":\"RFC4\",\"params\":[\"\xed\xa0\x80\",\"On\",\"0\",\"\"]}", nullptr},
        {"{oops", nullptr},
        {"[1,2]", nullptr},
        {R"({"tag":"RFC4"})", nullptr},
        {R"({"tag":"XYZ9","params":[]})", nullptr},
        {R"({"tag":4,"params":["A1","On","0",""]})", nullptr},
        {R"({"tag":"RFC4","params":["A1","On","0"]})", nullptr},
        {R"({"tag":"RFC4","params":["A1",{"x":1},"0",""]})", nullptr},
        {R"({"tag":"RFC4","params":["A1","On",0.5,""]})", nullptr},
        {"recvrf\tA1\tOn\nrecvrf\tA2\tOn", nullptr},
        {" \t ", nullptr},
    };
    for (const auto& [payload, line] : cases) {
        EventParams params;
        std::string error;
        const bool taken = decodeEventMessage(payload, params, error);
        EXPECT_EQ(taken, line != nullptr) << payload.substr(0, 60);
        if (taken && line)
            EXPECT_EQ(formatEventLine(params), line) << payload;
        else
            EXPECT_FALSE(error.empty()) << payload.substr(0, 60);
    }
}

TEST(MqttEventMessages, WhatOneServerPublishesAnotherTakesAsTheSameLine) {
    const EventParams events[] = {
        {"recvrf", "A1", "On", "0", "", "", ""},
        {"recvrf", "Pilot", "Wyżej", "12", "00ff", "", ""},
        {"recvplc", "C3", "Bright", "5", "", "", ""},
        {"recvplc", "", "", "", "", "", ""},
        {"hail", "a", "b", "c", "d", "e", "f"},
        // The longest JSON there is: a whole line of control characters, each written as
        // \u001d, device and button repeating them.
        {"recvrf", std::string(600, '\x1d'), std::string(600, '\x1d'), "0", "", "", ""},
    };
    for (const auto& event : events) {
        EventParams taken;
        std::string error;
        ASSERT_TRUE(
            decodeEventMessage(eventJson(describeEvent(event), "script", kTime), taken, error))
            << error;
        EXPECT_EQ(formatEventLine(taken), formatEventLine(event)) << event[1];
    }
}

TEST(MqttTopicsNames, TopicLevelsAreEscapedNeverDropped) {
    const std::pair<std::string, std::string> cases[] = {
        {"A1", "A1"},
        {"KEY_UP", "KEY_UP"},
        {"Wyżej", "Wyżej"},
        {"a/b", "a%2Fb"},
        {"+#", "%2B%23"},
        {"50%", "50%25"},
        {"tab\there", "tab%09here"},
        {"\x7f", "%7F"},
        {"\xc2\x85", "%C2%85"}, // a C1 control character
        {"bad\xff", "bad%FF"},
        {"", ""},
    };
    for (const auto& [name, level] : cases)
        EXPECT_EQ(escapeTopicLevel(name), level) << name;
}

TEST(MqttTopicsNames, ObjectIdsKeepToTheirAlphabetAndNeverMeet) {
    EXPECT_EQ(discoveryObjectId("A1", "On"), "A1_On");
    EXPECT_EQ(discoveryObjectId("myremote", "KEY_UP"), "myremote_KEY-5FUP");
    EXPECT_EQ(discoveryObjectId("Pilot", "Wyżej"), "Pilot_Wy-C5-BCej");
    EXPECT_EQ(discoveryObjectId("", ""), "_");
    const std::pair<std::string, std::string> buttons[] = {
        {"A_B", "C"}, {"A", "B_C"}, {"A-B", "C"}, {"A", "B-C"}, {"A", "B"}, {"A-", "B"},
        {"A", "-B"},  {"A_", "B"},  {"A", "_B"},  {"A", ""},    {"", "A"},
    };
    std::set<std::string> ids;
    for (const auto& [device, button] : buttons) {
        const std::string id = discoveryObjectId(device, button);
        EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                       "0123456789_-"),
                  std::string::npos)
            << id;
        EXPECT_TRUE(ids.insert(id).second) << device << " / " << button << " -> " << id;
    }
}

MqttSettings nodeSettings(const std::string& prefix) {
    MqttSettings settings;
    settings.prefix = prefix;
    settings.node = "salon";
    settings.discoveryPrefix = "homeassistant";
    return settings;
}

TEST(MqttTopicsNames, TopicsOfANode) {
    const MqttTopics topics(nodeSettings("home/telvorin"));
    EXPECT_EQ(topics.status, "home/telvorin/salon/status");
    EXPECT_EQ(topics.event, "home/telvorin/salon/event");
    EXPECT_EQ(topics.button("A/1", "On"), "home/telvorin/salon/button/A%2F1/On");
    EXPECT_EQ(topics.discoveryConfig("A1_On"),
              "homeassistant/device_automation/telvorin_salon/A1_On/config");
}

} // namespace
} // namespace telvorin
