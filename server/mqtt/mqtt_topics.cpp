/*
 * Builds one node's topic names from its settings and turns arbitrary names into forms that a
 * topic level or a Home Assistant object id accepts. The constructor fixes the constant topics.
 * button, action and remoteEvent join m_base with names passed through escapeTopicLevel.
 * escapeTopicLevel walks a name one code point at a time with decodeUtf8 and escapes bytes as %XX.
 * objectIdPart and nameOfObjectIdPart encode and decode with -XX escapes.
 */
#include "mqtt_topics.h"

#include "mqtt_settings.h"

#include <cstdint>

namespace telvorin {
namespace {

// Writes the prefix and two uppercase hex digits, so '/' (0x2F) with '%' becomes "%2F".
void appendHex(std::string& out, char prefix, unsigned char byte) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    out += prefix;
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// Only ASCII letters and digits count, whatever the locale.
bool isPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Only uppercase digits are accepted, as appendHex writes them, so "-2f" gives -1 and is rejected.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character after a '{' that makes a template marker.
bool opensTemplate(char next) {
    return next == '{' || next == '%' || next == '#';
}

// Covers the C0 controls, DEL and the C1 controls.
bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

} // namespace

// m_base ends in '/', so the builders append to it directly. With prefix telvorin and node den,
// status is "telvorin/den/status".
MqttTopics::MqttTopics(const MqttSettings& settings)
    : status(settings.prefix + "/" + settings.node + "/status"),
      event(settings.prefix + "/" + settings.node + "/event"),
      forget(settings.prefix + "/" + settings.node + "/forget"),
      deviceId("telvorin_" + settings.node),
      discovery(settings.discoveryPrefix + "/device_automation/" + deviceId + "/"),
      discoveryFilter(settings.discoveryPrefix + "/+/" + deviceId + "/+/config"),
      homeAssistantStatus(settings.discoveryPrefix + "/status"),
      m_base(settings.prefix + "/" + settings.node + "/"),
      m_discoveryPrefix(settings.discoveryPrefix) {}

std::string MqttTopics::button(std::string_view device, std::string_view button) const {
    return m_base + "button/" + escapeTopicLevel(device) + "/" + escapeTopicLevel(button);
}

std::string MqttTopics::action(std::string_view device, std::string_view button) const {
    return m_base + "action/" + escapeTopicLevel(device) + "/" + escapeTopicLevel(button);
}

std::string MqttTopics::remoteEvent(std::string_view remoteId) const {
    return m_base + "remote/" + escapeTopicLevel(remoteId) + "/event";
}

// The object id goes in as given, not escaped.
std::string MqttTopics::discoveryConfig(std::string_view objectId) const {
    return discovery + std::string(objectId) + "/config";
}

std::string MqttTopics::discoveryConfig(std::string_view component,
                                        std::string_view objectId) const {
    return m_discoveryPrefix + "/" + std::string(component) + "/" + deviceId + "/" +
           std::string(objectId) + "/config";
}

// Returns length 0 for empty text, a stray continuation byte or a lead byte of 0xF8 and above, a
// truncated sequence, an overlong form, a value above 0x10FFFF and a surrogate. For C3 A9, 3
// shifted left by 6, ORed with 0x29, gives U+00E9 with length 2.
Utf8Char decodeUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length;
    char32_t codePoint;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80)
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms such as C0 80. The upper bound rejects lead bytes F5 to
    // F7, which pass the mask above.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {codePoint, length};
}

// Empty text counts as valid.
bool isValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const auto next = decodeUtf8(text);
        if (next.length == 0)
            return false;
        text.remove_prefix(next.length);
    }
    return true;
}

std::string escapeTopicLevel(std::string_view name) {
    std::string level;
    level.reserve(name.size());
    while (!name.empty()) {
        const auto next = decodeUtf8(name);
        // A bad byte is escaped alone and decoding resumes at the next byte, so a valid sequence
        // behind it is kept.
        if (next.length == 0) {
            appendHex(level, '%', static_cast<unsigned char>(name[0]));
            name.remove_prefix(1);
            continue;
        }
        const char32_t c = next.codePoint;
        // Each byte of the code point is escaped, so "a/b" gives "a%2Fb" and U+0085 gives
        // "%C2%85". Escaping '%' itself keeps every escape unambiguous.
        if (c == '/' || c == '+' || c == '#' || c == '%' || isControl(c)) {
            for (std::size_t i = 0; i < next.length; ++i)
                appendHex(level, '%', static_cast<unsigned char>(name[i]));
        } else {
            level.append(name.substr(0, next.length));
        }
        name.remove_prefix(next.length);
    }
    // From the end, so that each '{' sees what finally follows it: an escape begins with
    // '%', which would make a marker of its own.
    std::string safe;
    // Starting at 0 leaves a final '{' as it is. "{{{" becomes "%7B%7B{": the last '{' stays, the
    // middle one sees '{' and is escaped, and the first sees the '%' that escape begins with.
    char following = 0;
    for (auto it = level.rbegin(); it != level.rend(); ++it) {
        if (*it == '{' && opensTemplate(following)) {
            safe.insert(0, "%7B");
            following = '%';
        } else {
            safe.insert(safe.begin(), *it);
            following = *it;
        }
    }
    return safe;
}

bool hasTemplateMarker(std::string_view text) {
    // A '{' in the last position has nothing after it and is no marker.
    for (std::size_t at = text.find('{'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('{', at + 1)) {
        if (opensTemplate(text[at + 1]))
            return true;
    }
    return false;
}

// "Den_1" becomes "Den-5F1". Escaping '_' makes the '_' that discoveryObjectId inserts the only
// one.
std::string objectIdPart(std::string_view name) {
    std::string part;
    for (char c : name) {
        if (isPlain(c))
            part += c;
        else
            appendHex(part, '-', static_cast<unsigned char>(c));
    }
    return part;
}

std::optional<std::string> nameOfObjectIdPart(std::string_view part) {
    std::string name;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (isPlain(part[i])) {
            name += part[i];
            continue;
        }
        // A '-' needs two more characters, so "-4" at the end is rejected.
        if (part[i] != '-' || i + 2 >= part.size())
            return std::nullopt;
        const int high = hexValue(part[i + 1]);
        const int low = hexValue(part[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "-5F" gives 5 * 16 + 15 = 95, which is '_'.
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

std::string discoveryObjectId(std::string_view device, std::string_view button) {
    return objectIdPart(device) + "_" + objectIdPart(button);
}

} // namespace telvorin
