/*
 * Turns norrik's argument list into NorrikOptions. Each known option is matched exactly and takes
 * the following argument as its value. A later occurrence overwrites an earlier one, except
 * "-source", whose values are appended. The port goes through parsePortNumber and is applied only
 * when it lands in 16..65535. The password goes through serverPassword, and the position of its
 * argument is recorded so the caller can wipe it.
 */
#include "command_line.h"

#include "protocol/codepage.h"
#include "protocol/wire.h"

#include <cctype>
#include <string_view>

namespace telvorin {

long long parsePortNumber(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // Only one sign is taken: "--5" gives 0, because the second '-' is not a digit.
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    // Once the value reaches 2^40, the remaining digits are still consumed but ignored. The result
    // stays far above 65535 yet well inside long long, so a 30-digit port cannot overflow.
    constexpr long long kCeiling = 1LL << 40;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        if (value < kCeiling)
            value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

std::string serverPassword(std::string_view text) {
    constexpr std::size_t kMaxPasswordBytes = wire::kMaxLineBytes;
    // The text is converted before it is cut, so the limit counts Windows-1250 bytes. That
    // encoding is single-byte, so a cut never splits a character.
    std::string password = utf8ToCp1250(text);
    if (password.size() > kMaxPasswordBytes)
        password.resize(kMaxPasswordBytes);
    return password;
}

NorrikOptions parseNorrikCommandLine(std::span<const char* const> args) {
    NorrikOptions options;
    long long port = 0;
    // Starts at 1 to skip the program name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option that needs a value but comes last matches no branch and is skipped like an
        // unknown argument.
        const bool hasValue = i + 1 < args.size();
        if (arg == "-port" && hasValue) {
            port = parsePortNumber(args[++i]);
        } else if (arg == "-password" && hasValue) {
            options.password = serverPassword(args[++i]);
            // After ++i, i is the index of the password value itself, not of "-password".
            options.secretArguments.push_back(static_cast<int>(i));
        } else if (arg == "-password-file" && hasValue) {
            options.passwordFile = args[++i];
        } else if (arg == "-source" && hasValue) {
            options.sources.emplace_back(args[++i]);
        } else if (arg == "-list-devices") {
            options.listDevices = true;
        } else if (arg == "-mqtt" && hasValue) {
            options.mqtt.url = args[++i];
        } else if (arg == "-mqtt-prefix" && hasValue) {
            options.mqtt.prefix = args[++i];
        } else if (arg == "-mqtt-node" && hasValue) {
            options.mqtt.node = args[++i];
        } else if (arg == "-mqtt-ca" && hasValue) {
            options.mqtt.caFile = args[++i];
        } else if (arg == "-mqtt-discovery") {
            options.mqtt.discovery = true;
        } else if (arg == "-mqtt-discovery-prefix" && hasValue) {
            options.mqtt.discoveryPrefix = args[++i];
        } else if (arg == "-mqtt-forget") {
            options.mqtt.forget = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        }
    }
    // A port that is absent (0), negative or out of range leaves the default in place. For
    // example, " -7x" parses as -7 and is ignored, and "70000" is ignored too.
    if (port >= 16 && port <= 65535)
        options.port = static_cast<std::uint16_t>(port);
    return options;
}

} // namespace telvorin
