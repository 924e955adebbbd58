// norrik on a real mosquitto, watched from where people meet it: a subscriber of the
// broker, a TCP client of the server, and what norrik says on stderr.

#include "server/mqtt/mqtt_messages.h"
#include "server/retry_delay.h"
#include "support/ha_schema.h"
#include "support/mosquitto_broker.h"
#include "support/mqtt_test_client.h"
#include "support/norrik_server.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace telvorin {
namespace {

using test::kPatience;
using test::MosquittoBroker;
using test::MqttTestClient;
using test::TcpClient;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One norrik on the broker as node `node`, fed through a FIFO of its own; its stderr is
// kept in a file.
class Room {
public:
    Room(const test::TempDir& dir, const std::string& node, std::vector<std::string> args)
        : m_fifo(dir.file(("events-" + node).c_str())),
          m_errors(dir.file(("stderr-" + node).c_str())) {
        ::mkfifo(m_fifo.c_str(), 0600);
        args.insert(args.begin(), {"-source", "script:" + m_fifo, "-mqtt-node", node});
        m_norrik = std::make_unique<test::NorrikServer>(args, m_errors);
        m_writer = test::openFifoWriter(m_fifo, m_norrik->process());
        EXPECT_GE(m_writer, 0) << "norrik never opened its FIFO";
    }
    ~Room() {
        process().signal(SIGTERM);
        process().wait();
        m_norrik.reset();
        if (m_writer >= 0)
            ::close(m_writer);
    }

    void press(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(m_writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::unique_ptr<TcpClient> connect() { return m_norrik->connect(); }
    test::Process& process() { return m_norrik->process(); }
    std::string errors() const { return readFile(m_errors); }

    // Presses `line` until `client` shows it: the client may still be on its way past the
    // password check. Lines on the way are passed over.
    bool syncOn(TcpClient& client, const std::string& line, const std::string& expected) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            press(line);
            while (auto got = client.readLine(100ms)) {
                if (*got == expected)
                    return true;
            }
        }
        return false;
    }

private:
    std::string m_fifo;
    std::string m_errors;
    int m_writer = -1;
    std::unique_ptr<test::NorrikServer> m_norrik;
};

class NorrikOnBroker : public testing::Test {
protected:
    NorrikOnBroker() : m_config("XDG_CONFIG_HOME", m_dir.path().c_str()) {}

    std::unique_ptr<Room> room(const std::string& node, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"-mqtt", m_broker.url()});
        return std::make_unique<Room>(m_dir, node, args);
    }

    // A client of `room` that already receives its presses, once the room is on the broker.
    std::unique_ptr<TcpClient> streamingClient(Room& room, const std::string& node) {
        EXPECT_TRUE(online(node));
        auto client = room.connect();
        if (!client || !room.syncOn(*client, "recvrf\tsync\tOn\t0", "RFC4:\tsync\tOn\t0\t\r\n"))
            return nullptr;
        return client;
    }

    // Waits until the node says it is online (live or retained).
    bool online(const std::string& node) {
        MqttTestClient watcher(m_broker.port());
        if (!watcher.subscribe("telvorin/" + node + "/status"))
            return false;
        while (auto message = watcher.next()) {
            if (message->payload == "online")
                return true;
        }
        return false;
    }

    test::TempDir m_dir;
    test::ScopedEnv m_config;
    MosquittoBroker m_broker;
};

TEST_F(NorrikOnBroker, APressArrivesOnBothTopics) {
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/#"));
    auto salon = room("salon");
    auto client = streamingClient(*salon, "salon");
    ASSERT_TRUE(client);
    ASSERT_TRUE(watcher.nextOn("telvorin/salon/button/sync/On"));

    salon->press("recvrf\tA1\tOn\t0");
    // A slow start may have taken more than one sync press.
    auto event = watcher.next();
    while (event && (event->topic.find("/sync/") != std::string::npos ||
                     event->payload.find("\"sync\"") != std::string::npos))
        event = watcher.next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->topic, "telvorin/salon/event");
    EXPECT_FALSE(event->retained);
    const Json json = Json::parse(event->payload);
    EXPECT_EQ(json["tag"], "RFC4");
    EXPECT_EQ(json["params"], Json::array({"A1", "On", "0", ""}));
    EXPECT_EQ(json["device"], "A1");
    EXPECT_EQ(json["button"], "On");
    EXPECT_EQ(json["repeat"], 0);
    EXPECT_EQ(json["source"], "script");
    EXPECT_TRUE(std::regex_match(json["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << json["time"];
    // The keys come in the order people read them.
    EXPECT_TRUE(event->payload.starts_with(R"({"tag":"RFC4","params":["A1","On","0",""],)"))
        << event->payload;
    const auto button = watcher.next();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->topic, "telvorin/salon/button/A1/On");
    EXPECT_EQ(button->payload, "press");
    EXPECT_EQ(client->readLine(), "RFC4:\tA1\tOn\t0\t\r\n");

    salon->press("recvrf\tA1\tOn\t1");
    EXPECT_EQ(watcher.nextOn("telvorin/salon/button/A1/On")->payload, "repeat");
    salon->press("recvplc\tB2\tDim\t40");
    const auto dim = watcher.nextOn("telvorin/salon/event");
    ASSERT_TRUE(dim);
    EXPECT_EQ(Json::parse(dim->payload)["params"], Json::array({"B2", "Dim", "40"}));
    EXPECT_EQ(watcher.nextOn("telvorin/salon/button/B2/Dim")->payload, "press");
}

TEST_F(NorrikOnBroker, LastWillWhenNorrikDiesOfflineWhenItEnds) {
    auto salon = room("salon");
    ASSERT_TRUE(online("salon"));
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/status"));
    EXPECT_EQ(watcher.next()->payload, "online");
    salon->process().signal(SIGKILL);
    const auto will = watcher.next();
    ASSERT_TRUE(will);
    EXPECT_EQ(will->payload, "offline");

    auto again = room("salon");
    EXPECT_EQ(watcher.next()->payload, "online");
    again->process().signal(SIGTERM);
    EXPECT_EQ(again->process().wait(), 0);
    EXPECT_EQ(watcher.next()->payload, "offline");
    MqttTestClient late(m_broker.port());
    ASSERT_TRUE(late.subscribe("telvorin/salon/status"));
    const auto retained = late.next();
    ASSERT_TRUE(retained);
    EXPECT_TRUE(retained->retained);
    EXPECT_EQ(retained->payload, "offline");
}

// What norrik announces to Home Assistant: everything under homeassistant/, with the
// remotes' messages beside it.
class HomeAssistantOnBroker : public NorrikOnBroker {
protected:
    static constexpr const char* kConfigs = "homeassistant/+/telvorin_salon/+/config";

    // Presses made before norrik is on the broker are not published: this waits for it.
    std::unique_ptr<Room> discovering() {
        auto salon = room("salon", {"-mqtt-discovery"});
        EXPECT_TRUE(online("salon"));
        return salon;
    }

    // The retained configurations of the node as a newcomer gets them, with the changes
    // that come while it listens.
    std::map<std::string, std::string> retained() {
        MqttTestClient late(m_broker.port());
        EXPECT_TRUE(late.subscribe(kConfigs));
        std::map<std::string, std::string> configs;
        while (auto message = late.next(500ms)) {
            if (message->payload.empty())
                configs.erase(message->topic);
            else
                configs[message->topic] = message->payload;
        }
        return configs;
    }

    // Waits until the retained configurations satisfy `wanted`; returns the last seen.
    template <typename Wanted> std::map<std::string, std::string> retainedOnce(Wanted wanted) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        auto configs = retained();
        while (!wanted(configs) && std::chrono::steady_clock::now() < deadline)
            configs = retained();
        return configs;
    }

    static std::size_t countTopics(const std::map<std::string, std::string>& configs,
                                   const std::string& part) {
        std::size_t count = 0;
        for (const auto& [topic, payload] : configs)
            count += topic.find(part) != std::string::npos;
        return count;
    }
};

const std::string kNodeConfig = "homeassistant/binary_sensor/telvorin_salon/connection/config";
const std::string kHouseA = "homeassistant/event/telvorin_salon/x10_A/config";
const std::string kA1OnShort =
    "homeassistant/device_automation/telvorin_salon/A1_On_short_press/config";

TEST_F(HomeAssistantOnBroker, ASessionOfRemotesKeepsHomeAssistantsRules) {
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("homeassistant/#"));
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/remote/+/event"));
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/action/#"));
    auto salon = discovering();
    // As mochad, lircd and an input device give them.
    for (const char* press : {
             "recvrf\tA1\tOn\t0",
             "recvrf\tA\tBright\t0",
             "recvplc\tA2\tOff",
             "recvrf\t0x11\tLights_Off_SH624\t0",
             "recvrf\tmyremote\tKEY_UP\t0\t0000000000000001",
             "recvrf\tmyremote\tKEY_UP\t0\t0000000000000001",
             "recvrf\tmyremote\tKEY_{{DOWN}}\t0\t0000000000000002",
             "recvrf\tLogitech USB Receiver\tVOLUMEUP\t0\t115",
             "recvrf\tLogitech USB Receiver\tVOLUMEUP\t1\t115",
         })
        salon->press(press);
    // One for each press; a remote's messages wait for its configurations, not for the
    // other remotes'.
    std::vector<MqttTestClient::Message> messages;
    for (int events = 0; events < 8;) {
        auto message = watcher.next();
        ASSERT_TRUE(message) << events << " events";
        events += message->topic.ends_with("/event");
        messages.push_back(*message);
    }

    test::HaSchema schema("homeassistant");
    std::set<std::string> eventTypesSeen;
    for (const auto& message : messages) {
        if (message.topic.starts_with("homeassistant/")) {
            for (const auto& fault : schema.take(message.topic, message.payload))
                ADD_FAILURE() << fault;
            continue;
        }
        // Home Assistant knows a remote's event type, and the trigger of a button's
        // action topic, before the message that needs them.
        if (message.topic.ends_with("/event")) {
            const std::string remote = message.topic.substr(
                std::string("telvorin/salon/remote/").size(),
                message.topic.size() - std::string("telvorin/salon/remote/").size() - 6);
            const auto entity =
                schema.configs().find("homeassistant/event/telvorin_salon/" + remote + "/config");
            ASSERT_NE(entity, schema.configs().end()) << message.topic;
            const std::string type = Json::parse(message.payload)["event_type"];
            const auto& types = entity->second["event_types"];
            EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
            eventTypesSeen.insert(type);
        } else {
            bool announced = false;
            for (const auto& [topic, config] : schema.configs())
                announced = announced || (config.value("topic", "") == message.topic &&
                                          config.value("payload", "") == message.payload);
            EXPECT_TRUE(announced) << message.topic << " " << message.payload;
        }
    }
    for (const auto& fault : schema.checkAll())
        ADD_FAILURE() << fault;
    EXPECT_EQ(eventTypesSeen,
              (std::set<std::string>{"A1 On", "A Bright", "A2 Off", "Lights_Off_SH624", "KEY_UP",
                                     "KEY_{{DOWN}}", "VOLUMEUP"}));
    std::set<std::string> devices;
    for (const auto& [topic, config] : schema.configs())
        devices.insert(config["device"]["name"]);
    EXPECT_EQ(devices, (std::set<std::string>{"Telvorin salon", "X10 remote, house A",
                                              "X10 security sensor 0x11", "myremote",
                                              "Logitech USB Receiver"}));
    // Node, four event entities, three triggers for each of seven buttons.
    EXPECT_EQ(schema.configs().size(), 1u + 4u + 3u * 7u);
    const auto braces =
        std::find_if(schema.configs().begin(), schema.configs().end(), [](const auto& entry) {
            return entry.second.value("subtype", "") == "KEY_{{DOWN}}";
        });
    ASSERT_NE(braces, schema.configs().end());
    EXPECT_EQ(braces->second["topic"], "telvorin/salon/action/myremote/KEY_%7B{DOWN}}");
}

TEST_F(HomeAssistantOnBroker, ConfigurationsComeBackWhenClearedOrLostAndOnlyThen) {
    const auto complete = [](const std::map<std::string, std::string>& configs) {
        return configs.size() == 5 && configs.contains(kA1OnShort);
    };
    {
        auto salon = discovering();
        MqttTestClient watcher(m_broker.port());
        ASSERT_TRUE(watcher.subscribe("telvorin/salon/remote/x10_A/event"));
        salon->press("recvrf\tA1\tOn\t0");
        ASSERT_TRUE(watcher.next());
        ASSERT_TRUE(complete(retained()));
        // A broker restarted without persistence gets everything again.
        m_broker.stop();
        ASSERT_TRUE(m_broker.start());
        EXPECT_TRUE(complete(retainedOnce(complete)));
    }
    // Cleared by hand while norrik is away: back when it starts.
    MqttTestClient hand(m_broker.port());
    ASSERT_TRUE(hand.publish(kA1OnShort, "", true));
    ASSERT_TRUE(hand.publish(kNodeConfig, "", true));
    {
        auto salon = discovering();
        EXPECT_TRUE(complete(retainedOnce(complete)));
    }
    // Nothing is missing: a restart publishes nothing.
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("homeassistant/#"));
    while (watcher.next(500ms)) {
    }
    auto salon = discovering();
    salon->press("recvrf\tA1\tOn\t0");
    EXPECT_TRUE(watcher.silentFor(2s));

    // Cleared by hand while norrik runs: the remote's next press brings it back.
    ASSERT_TRUE(hand.publish(kA1OnShort, "", true));
    ASSERT_TRUE(watcher.next());
    EXPECT_TRUE(watcher.silentFor(1s));
    ASSERT_EQ(retained().size(), 4u);
    salon->press("recvrf\tA1\tOn\t0");
    EXPECT_TRUE(complete(retainedOnce(complete)));
}

TEST_F(HomeAssistantOnBroker, HomeAssistantComingOnlineGetsEverythingAgain) {
    auto salon = discovering();
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/remote/+/event"));
    salon->press("recvrf\tA1\tOn\t0");
    salon->press("recvrf\tmyremote\tKEY_UP\t0");
    ASSERT_TRUE(watcher.next());
    ASSERT_TRUE(watcher.next());
    const auto before = retained();
    ASSERT_EQ(before.size(), 1u + 2u + 6u);

    MqttTestClient homeAssistant(m_broker.port());
    ASSERT_TRUE(homeAssistant.subscribe(kConfigs));
    while (homeAssistant.next(500ms)) {
    }
    ASSERT_TRUE(homeAssistant.publish("homeassistant/status", "online"));
    std::map<std::string, std::string> again;
    while (again.size() < before.size()) {
        const auto message = homeAssistant.next();
        if (!message)
            break;
        EXPECT_FALSE(message->retained);
        again[message->topic] = message->payload;
    }
    EXPECT_EQ(again, before);
}

TEST_F(HomeAssistantOnBroker, AThreeSecondHoldIsOneLongPressAndOneRelease) {
    auto salon = discovering();
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/action/A1/On"));
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/button/A1/On"));
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/remote/x10_A/event"));
    // A held X10 button repeats about every 100 ms.
    for (int repeat = 0; repeat <= 30; ++repeat) {
        salon->press("recvrf\tA1\tOn\t" + std::to_string(repeat));
        std::this_thread::sleep_for(100ms);
    }
    std::vector<std::string> gestures;
    std::size_t presses = 0, repeats = 0, events = 0;
    while (auto message = watcher.next(2s)) {
        if (message->topic.starts_with("telvorin/salon/action/"))
            gestures.push_back(message->payload);
        else if (message->topic.ends_with("/event"))
            ++events;
        else
            ++(message->payload == "press" ? presses : repeats);
        if (message->payload == "long_release")
            break;
    }
    EXPECT_EQ(gestures, (std::vector<std::string>{"short_press", "long_press", "long_release"}));
    EXPECT_EQ(presses, 1u);
    EXPECT_EQ(repeats, 30u);
    EXPECT_EQ(events, 1u);
    EXPECT_TRUE(watcher.silentFor(1s));
}

TEST_F(HomeAssistantOnBroker, TheSingleDeviceLayoutMovesOverByItself) {
    // As the layout before announced A1 On and a LIRC button on the node's own device;
    // only the local list still knows of B2 Off.
    const std::string former = "homeassistant/device_automation/telvorin_salon/";
    const auto formerConfig = [](const std::string& device, const std::string& button,
                                 bool longPress) {
        return Json{{"automation_type", "trigger"},
                    {"topic", "telvorin/salon/button/" + device + "/" + button},
                    {"payload", longPress ? "repeat" : "press"},
                    {"type", longPress ? "button_long_press" : "button_short_press"},
                    {"subtype", device + " " + button},
                    {"device",
                     {{"identifiers", {"telvorin_salon"}},
                      {"name", "Telvorin salon"},
                      {"manufacturer", "Vorsk"},
                      {"model", "norrik"},
                      {"sw_version", "0.9"}}}}
            .dump();
    };
    MqttTestClient old(m_broker.port());
    for (const bool longPress : {false, true}) {
        const std::string suffix = longPress ? "_long" : "";
        ASSERT_TRUE(old.publish(former + "A1_On" + suffix + "/config",
                                formerConfig("A1", "On", longPress), true));
        ASSERT_TRUE(old.publish(former + "myremote_KEY-5FUP" + suffix + "/config",
                                formerConfig("myremote", "KEY_UP", longPress), true));
    }
    std::filesystem::create_directories(m_dir.path() / "Vorsk/Telvorin");
    {
        std::ofstream known(m_dir.path() / "Vorsk/Telvorin/norrik-discovery-salon.txt");
        known << "# Home Assistant triggers announced under homeassistant on 127.0.0.1:"
              << m_broker.port() << "\nA1_On\nB2_Off\n";
    }
    auto salon = discovering();
    // Houses A and B, the LIRC remote.
    const auto moved = [](const std::map<std::string, std::string>& configs) {
        return configs.size() == 1u + 3u + 3u * 3u;
    };
    const auto configs = retainedOnce(moved);
    EXPECT_TRUE(moved(configs)) << configs.size();
    for (const auto& [topic, payload] : configs)
        EXPECT_FALSE(topic.ends_with("_On/config") || topic.ends_with("_long/config") ||
                     topic.ends_with("_KEY-5FUP/config"))
            << topic;
    EXPECT_EQ(countTopics(configs, "/event/"), 3u);
    EXPECT_TRUE(configs.contains(former + "B2_Off_long_release/config"));
    EXPECT_TRUE(configs.contains(former + "myremote_KEY-5FUP_short_press/config"));
    test::HaSchema schema("homeassistant");
    for (const auto& [topic, payload] : configs)
        for (const auto& fault : schema.take(topic, payload))
            ADD_FAILURE() << fault;
    for (const auto& fault : schema.checkAll())
        ADD_FAILURE() << fault;
}

TEST_F(HomeAssistantOnBroker, ForgetWithdrawsEverythingAndARunningNorrikLearnsOfIt) {
    auto salon = discovering();
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/remote/+/event"));
    salon->press("recvrf\tA1\tOn\t0");
    salon->press("recvrf\tmyremote\tKEY_UP\t0");
    ASSERT_TRUE(watcher.next());
    ASSERT_TRUE(watcher.next());
    ASSERT_EQ(retained().size(), 1u + 2u + 6u);
    const auto known = m_dir.path() / "Vorsk/Telvorin/norrik-discovery-salon.txt";
    EXPECT_TRUE(std::filesystem::exists(known));

    test::Process forget("norrik", {"-mqtt", m_broker.url(), "-mqtt-node", "salon", "-mqtt-forget"},
                         true);
    EXPECT_NE(forget.output().find(
                  "withdrew the Home Assistant devices, entities and triggers of 2 buttons"),
              std::string::npos)
        << forget.output();
    EXPECT_EQ(forget.wait(), 0);
    EXPECT_TRUE(retained().empty());
    EXPECT_FALSE(std::filesystem::exists(known));

    // The running norrik forgot them too: Home Assistant coming online gets nothing.
    MqttTestClient homeAssistant(m_broker.port());
    ASSERT_TRUE(homeAssistant.subscribe(kConfigs));
    ASSERT_TRUE(homeAssistant.publish("homeassistant/status", "online"));
    EXPECT_TRUE(homeAssistant.silentFor(1s));
    // A press announces its own remote again, and nothing else.
    salon->press("recvrf\tmyremote\tKEY_UP\t0");
    ASSERT_TRUE(watcher.next());
    const auto configs = retained();
    EXPECT_EQ(configs.size(), 1u + 1u + 3u);
    EXPECT_EQ(countTopics(configs, "x10_A"), 0u);
}

TEST_F(NorrikOnBroker, AMessageOnTheSourcesTopicReachesTheClientsAsItsLine) {
    MqttTestClient automation(m_broker.port());
    // Old news, kept by the broker from before norrik came: no event.
    ASSERT_TRUE(automation.publish("dom/old/polecenie", "recvrf\told\tOn\t0", true));
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/+/event"));
    auto salon = room("salon", {"-source", "mqtt:dom/+/polecenie"});
    auto client = salon->connect();
    ASSERT_TRUE(client);
    // Until norrik's subscription is in place, messages pass it by.
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 100 && lines.empty(); ++attempt) {
        ASSERT_TRUE(automation.publish("dom/sync/polecenie", "recvrf\tsync\tOn\t0"));
        if (auto line = client->readLine(100ms))
            lines.push_back(*line);
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(automation.publish("dom/ha/polecenie", "recvrf\tmarker\tOn\t0"));
    ASSERT_TRUE(client->readUntil("RFC4:\tmarker\tOn\t0\t\r\n", &lines));
    for (const auto& line : lines)
        EXPECT_EQ(line, "RFC4:\tsync\tOn\t0\t\r\n");

    ASSERT_TRUE(automation.publish("dom/ha/polecenie",
                                   R"({"tag":"RFC4","params":["Film","Wyżej","0",""]})"));
    EXPECT_EQ(client->readLine(), "RFC4:\tFilm\tWy\xBF"
                                  "ej\t0\t\r\n");
    ASSERT_TRUE(automation.publish("dom/ha/polecenie", "recvplc\tA1\tDim\t40\n"));
    EXPECT_EQ(client->readLine(), "PLC3:\tA1\tDim\t40\r\n");
    // An empty message (it clears a retained one) is no event either.
    ASSERT_TRUE(automation.publish("dom/old/polecenie", "", true));
    ASSERT_TRUE(automation.publish("dom/ha/polecenie", "recvrf\tlast\tOn\t0"));
    EXPECT_EQ(client->readLine(), "RFC4:\tlast\tOn\t0\t\r\n");
    // What came from the broker is not published again.
    salon->press("recvrf\town\tpress\t0");
    const auto published = watcher.next();
    ASSERT_TRUE(published);
    EXPECT_NE(published->payload.find("\"own\""), std::string::npos) << published->payload;
}

TEST_F(NorrikOnBroker, TwoRoomsShareTheirPressesOnceWithoutALoop) {
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/+/event"));
    // Each takes every room's events, its own included on the broker's side.
    auto salon = room("salon", {"-source", "mqtt:telvorin/+/event"});
    auto kuchnia = room("kuchnia", {"-source", "mqtt:telvorin/+/event"});
    auto inSalon = salon->connect();
    auto inKuchnia = kuchnia->connect();
    ASSERT_TRUE(inSalon && inKuchnia);
    // Both subscriptions are in place once a press of each room reaches the other.
    ASSERT_TRUE(salon->syncOn(*inKuchnia, "recvrf\tsync\tS\t0", "RFC4:\tsync\tS\t0\t\r\n"));
    ASSERT_TRUE(kuchnia->syncOn(*inSalon, "recvrf\tsync\tK\t0", "RFC4:\tsync\tK\t0\t\r\n"));
    // After these, no stray sync line is on its way.
    salon->press("recvrf\tmarker\tS\t0");
    for (auto* client : {inSalon.get(), inKuchnia.get()})
        ASSERT_TRUE(client->readUntil("RFC4:\tmarker\tS\t0\t\r\n"));
    kuchnia->press("recvrf\tmarker\tK\t0");
    for (auto* client : {inSalon.get(), inKuchnia.get()})
        ASSERT_TRUE(client->readUntil("RFC4:\tmarker\tK\t0\t\r\n"));
    while (watcher.next(1s)) {
    }

    // One press in each room, a little apart so that the latest-line slot keeps both.
    salon->press("recvrf\tA1\tOn\t0");
    std::this_thread::sleep_for(200ms);
    kuchnia->press("recvrf\tB2\tOff\t0");
    std::this_thread::sleep_for(200ms);
    salon->press("recvrf\tend\tS\t0");
    for (auto* client : {inSalon.get(), inKuchnia.get()}) {
        std::vector<std::string> lines;
        ASSERT_TRUE(client->readUntil("RFC4:\tend\tS\t0\t\r\n", &lines));
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"RFC4:\tA1\tOn\t0\t\r\n", "RFC4:\tB2\tOff\t0\t\r\n"}));
        EXPECT_TRUE(client->silentFor(500ms));
    }
    // On the broker, each press once, from its own room.
    std::vector<std::string> published;
    while (auto message = watcher.next(1s))
        published.push_back(message->topic + " " +
                            Json::parse(message->payload)["device"].get<std::string>());
    EXPECT_EQ(published,
              (std::vector<std::string>{"telvorin/salon/event A1", "telvorin/kuchnia/event B2",
                                        "telvorin/salon/event end"}));
}

TEST_F(NorrikOnBroker, ABrokerRestartLosesOnlyWhatWasSentWhileItWasDown) {
    auto salon = room("salon");
    auto client = streamingClient(*salon, "salon");
    ASSERT_TRUE(client);
    {
        MqttTestClient watcher(m_broker.port());
        ASSERT_TRUE(watcher.subscribe("telvorin/salon/event"));
        salon->press("recvrf\tbefore\tOn\t0");
        // The sync presses of a slow start may still be on their way.
        auto before = watcher.next();
        while (before && before->payload.find("\"sync\"") != std::string::npos)
            before = watcher.next();
        ASSERT_TRUE(before);
        EXPECT_NE(before->payload.find("\"before\""), std::string::npos) << before->payload;
    }
    m_broker.stop();
    salon->press("recvrf\tdown\tOn\t0");
    ASSERT_TRUE(client->readUntil("RFC4:\tdown\tOn\t0\t\r\n")) << "clients go on";

    ASSERT_TRUE(m_broker.start());
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/#"));
    ASSERT_TRUE(watcher.nextOn("telvorin/salon/status")); // back, within one retry
    salon->press("recvrf\tafter\tOn\t0");
    const auto after = watcher.nextOn("telvorin/salon/event");
    ASSERT_TRUE(after);
    EXPECT_NE(after->payload.find("\"after\""), std::string::npos) << after->payload;
    EXPECT_EQ(countOf(salon->errors(), "lost the MQTT broker"), 1u) << salon->errors();
}

TEST_F(NorrikOnBroker, ABrokerThatStopsReadingNeverHoldsBackTheClients) {
    auto salon = room("salon");
    auto client = streamingClient(*salon, "salon");
    ASSERT_TRUE(client);
    m_broker.pause();
    // Far more than the sockets between norrik and the frozen broker take in.
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += "recvrf\tflood\t" + std::to_string(i) + "\t0\tpadding-padding-padding\n";
    bool dropping = false;
    for (int round = 0; round < 100 && !dropping; ++round) {
        salon->press(flood.substr(0, flood.size() - 1));
        salon->press("recvrf\tround\t" + std::to_string(round) + "\t0");
        ASSERT_TRUE(client->readUntil("RFC4:\tround\t" + std::to_string(round) + "\t0\t\r\n"));
        dropping = salon->errors().find("does not keep up") != std::string::npos;
    }
    EXPECT_TRUE(dropping);
    m_broker.resume();
    MqttTestClient watcher(m_broker.port());
    ASSERT_TRUE(watcher.subscribe("telvorin/salon/event"));
    bool through = false;
    for (int attempt = 0; attempt < 50 && !through; ++attempt) {
        salon->press("recvrf\tafter\tOn\t0");
        while (auto message = watcher.next(200ms))
            through = through || message->payload.find("\"after\"") != std::string::npos;
    }
    EXPECT_TRUE(through);
}

TEST_F(NorrikOnBroker, MalformedMessagesAreCountedDroppedAndSaidOnce) {
    auto salon = room("salon", {"-source", "mqtt:dom/#"});
    auto client = salon->connect();
    ASSERT_TRUE(client);
    MqttTestClient automation(m_broker.port());
    bool streaming = false;
    for (int attempt = 0; attempt < 100 && !streaming; ++attempt) {
        ASSERT_TRUE(automation.publish("dom/sync", "recvrf\tsync\tOn\t0"));
        streaming = client->readLine(100ms).has_value();
    }
    ASSERT_TRUE(streaming);
    ASSERT_TRUE(automation.publish("dom/x", "recvrf\tmarker\tOn\t0"));
    ASSERT_TRUE(client->readUntil("RFC4:\tmarker\tOn\t0\t\r\n"));

    const std::string bad[] = {
        std::string(kMaxEventMessageBytes + 1, 'x'),
        "recvrf\tA1\xff\tOn\t0",
        R"({"tag":"RFC4","params":["A1"]})",
        R"({"tag":"NOPE","params":[]})",
        "{not json",
        "[1,2,3]",
    };
    for (const auto& payload : bad)
        ASSERT_TRUE(automation.publish("dom/bad", payload));
    ASSERT_TRUE(automation.publish("dom/x", "recvrf\tgood\tOn\t0"));
    std::vector<std::string> before;
    ASSERT_TRUE(client->readUntil("RFC4:\tgood\tOn\t0\t\r\n", &before));
    EXPECT_TRUE(before.empty()) << before.front();
    EXPECT_TRUE(salon->process().running());
    // Standard error is a way of its own: the notices may come after the event.
    std::string errors = salon->errors();
    for (int attempt = 0; attempt < 1000 && errors.find("(6 so far)") == std::string::npos;
         ++attempt) {
        std::this_thread::sleep_for(10ms);
        errors = salon->errors();
    }
    EXPECT_EQ(countOf(errors, "norrik: dropped a malformed MQTT message on 'dom/bad'"), 6u)
        << errors;
    EXPECT_NE(errors.find("longer than 16 KiB (1 so far)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("not valid UTF-8 (2 so far)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("(6 so far)"), std::string::npos) << errors;
}

TEST(NorrikOnBrokerCredentials, RefusedCredentialsAreSaidOnceAndTheClientsGoOn) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    MosquittoBroker broker({.user = "alice", .password = "s3cret", .tls = false});
    test::ScopedEnv user("NORRIK_MQTT_USER", "alice");
    test::ScopedEnv password("NORRIK_MQTT_PASSWORD", "wrong");
    Room salon(dir, "salon", {"-mqtt", broker.url()});
    auto client = salon.connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(salon.syncOn(*client, "recvrf\tsync\tOn\t0", "RFC4:\tsync\tOn\t0\t\r\n"));
    // Over two retries.
    for (int i = 0; i < 7; ++i) {
        salon.press("recvrf\tA1\tOn\t" + std::to_string(i));
        EXPECT_TRUE(client->readUntil("RFC4:\tA1\tOn\t" + std::to_string(i) + "\t\r\n"));
        std::this_thread::sleep_for(retryDelayFromEnvironment() / 3);
    }
    const std::string errors = salon.errors();
    EXPECT_EQ(countOf(errors, "\n"), 1u) << errors;
    EXPECT_NE(errors.find("norrik: the MQTT broker at 127.0.0.1:" + std::to_string(broker.port()) +
                          " refused the user name or password"),
              std::string::npos)
        << errors;
}

struct UsageCase {
    std::vector<std::string> args;
    const char* message;
};

TEST(NorrikMqttUsage, WhatCannotWorkIsRefusedAtOnce) {
    const UsageCase cases[] = {
        {{"-source", "mqtt:telvorin/+/event"}, "needs a broker: -mqtt URL"},
        {{"-mqtt", "tcp://broker"}, "bad MQTT broker"},
        {{"-mqtt", "mqtt://broker", "-mqtt-node", "living room"}, "bad MQTT node name"},
        {{"-mqtt", "mqtt://broker", "-source", "mqtt:a/#/b"}, "bad MQTT topic filter"},
        {{"-mqtt-discovery"}, "need a broker"},
    };
    for (const auto& [args, message] : cases) {
        test::TempDir dir;
        test::Process norrik("norrik", args, false, false, dir.file("stderr"));
        EXPECT_EQ(norrik.wait(), 2);
        EXPECT_NE(readFile(dir.file("stderr")).find(message), std::string::npos)
            << readFile(dir.file("stderr"));
    }
}

} // namespace
} // namespace telvorin
