#include "server/command_line.h"
#include "server/mqtt/discovery.h"
#include "server/mqtt/mqtt_settings.h"
#include "support/norrik_server.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace telvorin {
namespace {

MqttOptions optionsOf(std::vector<const char*> args) {
    args.insert(args.begin(), "norrik");
    return parseNorrikCommandLine(args).mqtt;
}

TEST(MqttCommandLine, OptionsAndTheirDefaults) {
    const auto none = optionsOf({});
    EXPECT_TRUE(none.url.empty());
    EXPECT_EQ(none.prefix, "telvorin");
    EXPECT_EQ(none.discoveryPrefix, "homeassistant");
    EXPECT_FALSE(none.discovery);
    EXPECT_FALSE(none.forget);

    const auto all = optionsOf({"-mqtt", "mqtts://broker", "-mqtt-prefix", "home", "-mqtt-node",
                                "salon", "-mqtt-ca", "/etc/ca.pem", "-mqtt-discovery",
                                "-mqtt-discovery-prefix", "ha", "-mqtt-forget", "-port", "10005"});
    EXPECT_EQ(all.url, "mqtts://broker");
    EXPECT_EQ(all.prefix, "home");
    EXPECT_EQ(all.node, "salon");
    EXPECT_EQ(all.caFile, "/etc/ca.pem");
    EXPECT_TRUE(all.discovery);
    EXPECT_EQ(all.discoveryPrefix, "ha");
    EXPECT_TRUE(all.forget);
}

struct UrlCase {
    const char* url;
    bool valid;
    const char* host;
    std::uint16_t port;
    bool tls;
};

TEST(MqttCommandLine, BrokerUrls) {
    const UrlCase cases[] = {
        {"mqtt://broker", true, "broker", 1883, false},
        {"mqtt://broker:1884", true, "broker", 1884, false},
        {"mqtt://192.168.1.2/", true, "192.168.1.2", 1883, false},
        {"mqtts://broker", true, "broker", 8883, true},
        {"mqtts://[::1]:8884", true, "::1", 8884, true},
        {"mqtt://", false, "", 0, false},
        {"mqtt://broker:0", false, "", 0, false},
        {"mqtt://broker:x", false, "", 0, false},
        {"http://broker", false, "", 0, false},
        {"broker:1883", false, "", 0, false},
        {"mqtt://user:secret@broker", false, "", 0, false}, // never on the command line
        {"mqtts://[[1]", false, "", 0, false},
        {"mqtt://bro]ker", false, "", 0, false},
    };
    for (const auto& c : cases) {
        MqttSettings settings;
        std::string error;
        EXPECT_EQ(parseMqttUrl(c.url, settings, error), c.valid) << c.url;
        EXPECT_EQ(error.empty(), c.valid) << c.url;
        if (!c.valid)
            continue;
        EXPECT_EQ(settings.host, c.host) << c.url;
        EXPECT_EQ(settings.port, c.port) << c.url;
        EXPECT_EQ(settings.tls, c.tls) << c.url;
    }
}

TEST(MqttCommandLine, NodeNames) {
    for (const char* name : {"salon", "Room_2", "pc-1", "X"})
        EXPECT_TRUE(isValidNodeName(name)) << name;
    for (const char* name : {"", "living room", "a/b", "a+", "#", "kuchnia.dom", "żółw"})
        EXPECT_FALSE(isValidNodeName(name)) << name;
    EXPECT_TRUE(isValidNodeName(defaultNodeName())) << defaultNodeName();
}

TEST(MqttCommandLine, SettingsTakeCredentialsFromTheEnvironmentOnly) {
    test::ScopedEnv user("NORRIK_MQTT_USER", "alice");
    test::ScopedEnv password("NORRIK_MQTT_PASSWORD", "s3cret");
    MqttOptions options;
    options.url = "mqtt://broker";
    options.node = "salon";
    MqttSettings settings;
    std::string error;
    ASSERT_TRUE(resolveMqttSettings(options, settings, error)) << error;
    EXPECT_EQ(settings.user, "alice");
    EXPECT_EQ(settings.password, "s3cret");
    EXPECT_EQ(settings.node, "salon");
    EXPECT_EQ(settings.prefix, "telvorin");
    EXPECT_EQ(settings.address(), "broker:1883");

    options.node.clear();
    ASSERT_TRUE(resolveMqttSettings(options, settings, error)) << error;
    EXPECT_EQ(settings.node, defaultNodeName());
}

TEST(MqttCommandLine, SettingsThatCannotBeUsed) {
    const auto refused = [](const std::function<void(MqttOptions&)>& change) {
        MqttOptions options;
        options.url = "mqtt://broker";
        change(options);
        MqttSettings settings;
        std::string error;
        return !resolveMqttSettings(options, settings, error) && !error.empty();
    };
    EXPECT_FALSE(refused([](MqttOptions&) {}));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.url = "tcp://broker"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.node = "living room"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.prefix = "tel/+/vorin"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.prefix = "/telvorin"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.prefix = ""; }));
    // The broker takes no topic that is not UTF-8: every message would be refused.
    EXPECT_TRUE(refused([](MqttOptions& o) { o.prefix = "dom/\xff"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.discoveryPrefix = "ha\xc3"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.discoveryPrefix = "ha#"; }));
    // Home Assistant would read the topics as templates.
    EXPECT_TRUE(refused([](MqttOptions& o) { o.prefix = "dom/{{x}}"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.discoveryPrefix = "ha{%"; }));
    EXPECT_TRUE(refused([](MqttOptions& o) { o.caFile = "/etc/hostname"; })); // not mqtts
    EXPECT_TRUE(refused([](MqttOptions& o) {
        o.url = "mqtts://broker";
        o.caFile = "/nonexistent/ca.pem";
    }));
}

class KnownButtonsFile : public testing::Test {
protected:
    KnownButtonsFile() {
        m_settings.host = "broker";
        m_settings.node = "salon";
        m_settings.discoveryPrefix = "homeassistant";
    }
    test::TempDir m_dir;
    MqttSettings m_settings;
};

TEST_F(KnownButtonsFile, RememberedAcrossRestarts) {
    {
        KnownButtons known(m_settings, m_dir.file("known.txt"));
        EXPECT_TRUE(known.objectIds().empty());
        EXPECT_TRUE(known.add("A1_On"));
        EXPECT_TRUE(known.add("Pilot_KEY-5FUP"));
    }
    KnownButtons again(m_settings, m_dir.file("known.txt"));
    EXPECT_TRUE(again.contains("A1_On"));
    EXPECT_TRUE(again.contains("Pilot_KEY-5FUP"));
    EXPECT_FALSE(again.contains("B2_Off"));
    again.clear();
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("known.txt")));
    EXPECT_TRUE(KnownButtons(m_settings, m_dir.file("known.txt")).objectIds().empty());
}

TEST_F(KnownButtonsFile, TheSourceOfEachButtonIsKeptAndOldListsStillRead) {
    {
        KnownButtons known(m_settings, m_dir.file("known.txt"));
        EXPECT_TRUE(known.add("myremote_KEY-5FUP", "lirc"));
        EXPECT_TRUE(known.add({{"A1_On", ""}, {"Pad_OK", "evdev"}}));
    }
    KnownButtons again(m_settings, m_dir.file("known.txt"));
    EXPECT_EQ(again.sourceOf("myremote_KEY-5FUP"), "lirc");
    EXPECT_EQ(again.sourceOf("Pad_OK"), "evdev");
    EXPECT_EQ(again.sourceOf("A1_On"), "");
    EXPECT_EQ(again.objectIds().size(), 3u);
}

TEST_F(KnownButtonsFile, AnotherBrokerOrPrefixStartsAfresh) {
    KnownButtons(m_settings, m_dir.file("known.txt")).add("A1_On");
    auto otherBroker = m_settings;
    otherBroker.host = "elsewhere";
    EXPECT_TRUE(KnownButtons(otherBroker, m_dir.file("known.txt")).objectIds().empty());
    auto otherPrefix = m_settings;
    otherPrefix.discoveryPrefix = "ha";
    EXPECT_TRUE(KnownButtons(otherPrefix, m_dir.file("known.txt")).objectIds().empty());
}

TEST_F(KnownButtonsFile, KeptInTheDataFolder) {
    test::ScopedEnv config("XDG_CONFIG_HOME", m_dir.path().c_str());
    EXPECT_EQ(norrikDataFolder(), m_dir.path() / "Vorsk" / "Telvorin");
    KnownButtons known(m_settings);
    EXPECT_EQ(known.file(), m_dir.path() / "Vorsk/Telvorin/norrik-discovery-salon.txt");
    known.add("A1_On");
    EXPECT_TRUE(std::filesystem::exists(known.file()));
    test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");
    test::ScopedEnv home("HOME", m_dir.path().c_str());
    EXPECT_EQ(norrikDataFolder(), m_dir.path() / ".config" / "Vorsk" / "Telvorin");
}

} // namespace
} // namespace telvorin
