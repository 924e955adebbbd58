#pragma once

#include "protocol/wire.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin {

// What the command line says about the MQTT broker; resolveMqttSettings() checks it.
struct MqttOptions {
    std::string url; // empty: no broker
    std::string prefix = "telvorin";
    std::string node; // empty: from the host name
    std::string caFile;
    bool discovery = false;
    std::string discoveryPrefix = "homeassistant";
    bool forget = false;
};

struct NorrikOptions {
    std::uint16_t port = wire::kDefaultPort;
    std::string password; // Windows-1250, at most 1023 bytes
    std::optional<std::string> passwordFile;
    std::vector<std::string> sources;
    bool listDevices = false;
    MqttOptions mqtt;
    bool help = false;
    bool version = false;
    // Arguments that hold a password, to be wiped from the process's memory.
    std::vector<int> secretArguments;
};

// norrik's command line: "-port N", "-password P" (each takes the next argument), and our
// "-password-file PATH", "-source SPEC", "-list-devices", the "-mqtt..." options, "--help",
// "--version". Options are case-sensitive, the last of each wins, and anything else is
// skipped.
NorrikOptions parseNorrikCommandLine(std::span<const char* const> args);

// A password as norrik holds it: the text in the locale's encoding (UTF-8) turned into
// Windows-1250 and cut to 1023 bytes.
std::string serverPassword(std::string_view text);

// The port value as the original server read it: leading blanks and a sign, digits up to
// the first other character, no digits giving 0. Saturates far outside 16..65535.
long long parsePortNumber(const char* text);

} // namespace telvorin
