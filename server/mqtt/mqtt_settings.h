#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telvorin {

struct MqttOptions;

// Where norrik meets its MQTT broker, and the names it uses there.
struct MqttSettings {
    static constexpr std::uint16_t kPlainPort = 1883;
    static constexpr std::uint16_t kTlsPort = 8883;

    std::string host;
    std::uint16_t port = kPlainPort;
    bool tls = false;
    std::string caFile; // empty: the system's CA store
    std::string user;
    std::string password;
    std::string prefix;
    std::string node;
    bool discovery = false;
    std::string discoveryPrefix;

    // "host:port", for messages.
    std::string address() const;
};

// The settings the command line asks for, with the broker's user name and password from
// NORRIK_MQTT_USER and NORRIK_MQTT_PASSWORD (never from the command line, which every
// user can read). False, with `error` set, when something cannot be used.
bool resolveMqttSettings(const MqttOptions& options, MqttSettings& settings, std::string& error);

// "mqtt://HOST[:PORT]" or "mqtts://HOST[:PORT]" (IPv6 in brackets).
bool parseMqttUrl(std::string_view url, MqttSettings& settings, std::string& error);

// A node name keeps to [A-Za-z0-9_-], so that it fits in topics and object ids as it is.
bool isValidNodeName(std::string_view name);
// The host name, cut at its first dot and made a valid node name.
std::string defaultNodeName();

} // namespace telvorin
