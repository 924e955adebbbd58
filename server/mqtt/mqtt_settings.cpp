/*
 * Turns command-line MQTT options into MqttSettings. resolveMqttSettings parses the broker URL
 * first, then fills in and checks the node name, both topic prefixes and the CA file. Last, it
 * takes the credentials from the environment. Each check stops at its first failure and leaves the
 * reason in error, so settings may already be partly filled when false is returned.
 */
#include "mqtt_settings.h"

#include "base/host_lookup.h"
#include "mqtt_topics.h"
#include "server/command_line.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace telvorin {
namespace {

// Keeps to ASCII letters, digits, '_' and '-', so a node name can sit inside topics and ids
// unchanged.
bool isNodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// A prefix begins every topic we publish: UTF-8 (the broker takes nothing else), no
// wildcards, no empty first or last level, nothing Home Assistant would read as a template.
bool isValidPrefix(const std::string& prefix) {
    // Each condition must hold: non-empty, no leading or trailing '/', no template marker, valid
    // UTF-8, and accepted by mosquitto as a publish topic, which excludes the '+' and '#'
    // wildcards.
    return !prefix.empty() && !prefix.starts_with('/') && !prefix.ends_with('/') &&
           !hasTemplateMarker(prefix) &&
           ::mosquitto_validate_utf8(prefix.data(), static_cast<int>(prefix.size())) ==
               MOSQ_ERR_SUCCESS &&
           ::mosquitto_pub_topic_check2(prefix.data(), prefix.size()) == MOSQ_ERR_SUCCESS;
}

// An unset variable gives an empty string.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string MqttSettings::address() const {
    // A host containing ':' is an IPv6 address and gets brackets: "::1" on 1883 gives
    // "[::1]:1883", and "broker" gives "broker:1883".
    const bool bracketed = host.find(':') != std::string::npos;
    return (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool parseMqttUrl(std::string_view url, MqttSettings& settings, std::string& error) {
    constexpr std::string_view kPlain = "mqtt://";
    constexpr std::string_view kTls = "mqtts://";
    std::string_view rest;
    // The scheme's default port and TLS flag are stored before parseHostPort receives
    // settings.port.
    if (url.starts_with(kPlain)) {
        settings.tls = false;
        settings.port = MqttSettings::kPlainPort;
        rest = url.substr(kPlain.size());
    } else if (url.starts_with(kTls)) {
        settings.tls = true;
        settings.port = MqttSettings::kTlsPort;
        rest = url.substr(kTls.size());
    } else {
        error = "bad MQTT broker '" + std::string(url) +
                "' (mqtt://HOST[:PORT] or mqtts://HOST[:PORT])";
        return false;
    }
    if (rest.ends_with('/'))
        rest.remove_suffix(1);
    // Any '@' means credentials were written into the URL, and these are refused.
    if (rest.find('@') != std::string_view::npos) {
        error = "the MQTT broker's user name and password come from NORRIK_MQTT_USER and "
                "NORRIK_MQTT_PASSWORD, never from the command line";
        return false;
    }
    if (!parseHostPort(rest, settings.host, settings.port)) {
        error = "bad MQTT broker address '" + std::string(rest) + "' (HOST or HOST:PORT)";
        return false;
    }
    return true;
}

bool isValidNodeName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), isNodeCharacter);
}

std::string defaultNodeName() {
    std::array<char, 256> buffer{};
    std::string name;
    // Passing one less than the zeroed buffer's size keeps a terminating zero even if the name is
    // truncated; a failed call leaves name empty.
    if (::gethostname(buffer.data(), buffer.size() - 1) == 0)
        name = buffer.data();
    // Cuts at the first dot, so "box.lan" becomes "box"; a name without a dot stays whole.
    name = name.substr(0, name.find('.'));
    // Every other character becomes '_', so "my box" gives "my_box".
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !isNodeCharacter(c); }, '_');
    // An empty result, from a failed lookup or a name starting with '.', falls back to "norrik".
    return name.empty() ? "norrik" : name;
}

bool resolveMqttSettings(const MqttOptions& options, MqttSettings& settings, std::string& error) {
    if (!parseMqttUrl(options.url, settings, error))
        return false;
    // An explicit node name is not repaired like the default one; it must already pass the check
    // below.
    settings.node = options.node.empty() ? defaultNodeName() : options.node;
    if (!isValidNodeName(settings.node)) {
        error = "bad MQTT node name '" + settings.node + "' (letters, digits, _ and - only)";
        return false;
    }
    // The ordinary prefix and the discovery prefix both face the same check, and the first bad one
    // is reported.
    for (const auto* prefix : {&options.prefix, &options.discoveryPrefix}) {
        if (!isValidPrefix(*prefix)) {
            error = "bad MQTT topic prefix '" + *prefix + "'";
            return false;
        }
    }
    settings.prefix = options.prefix;
    settings.discoveryPrefix = options.discoveryPrefix;
    settings.discovery = options.discovery;
    settings.caFile = options.caFile;
    if (!settings.caFile.empty() && !settings.tls) {
        error = "-mqtt-ca needs an mqtts:// broker";
        return false;
    }
    // The file's readability is checked now, so a bad path fails at startup and not at the first
    // connection.
    if (!settings.caFile.empty() && ::access(settings.caFile.c_str(), R_OK) != 0) {
        error = "cannot read the CA file '" + settings.caFile + "'";
        return false;
    }
    // Unset variables leave user and password empty.
    settings.user = environment("NORRIK_MQTT_USER");
    settings.password = environment("NORRIK_MQTT_PASSWORD");
    return true;
}

} // namespace telvorin
