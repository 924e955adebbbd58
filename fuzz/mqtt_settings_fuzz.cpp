// norrik's MQTT settings from whatever command line it is given: the broker's URL, the
// names and prefixes of its topics, and a source's topic filter.

#include "fuzz_check.h"

#include "server/command_line.h"
#include "server/mqtt/mqtt_settings.h"
#include "server/mqtt/mqtt_topics.h"
#include "server/sources/mqtt_source.h"

#include <mosquitto.h>

#include <cctype>

using namespace telvorin;

namespace {

bool isPublishable(const std::string& topic) {
    return ::mosquitto_pub_topic_check2(topic.data(), topic.size()) == MOSQ_ERR_SUCCESS &&
           isValidUtf8(topic);
}

void checkArgument(std::string_view argument) {
    // A broker's address given back as a URL names the same broker.
    MqttSettings settings;
    std::string error;
    if (parseMqttUrl(argument, settings, error)) {
        FUZZ_CHECK(!settings.host.empty());
        MqttSettings again;
        const std::string url = (settings.tls ? "mqtts://" : "mqtt://") + settings.address();
        FUZZ_CHECK(parseMqttUrl(url, again, error));
        FUZZ_CHECK(again.host == settings.host && again.port == settings.port &&
                   again.tls == settings.tls);
    } else {
        FUZZ_CHECK(!error.empty());
    }

    error.clear();
    if (const auto filter = MqttSource::filterOf(argument, error))
        FUZZ_CHECK(::mosquitto_sub_topic_check2(filter->data(), filter->size()) ==
                   MOSQ_ERR_SUCCESS);

    // Any name of a device or button is one topic level, and an object id of its own.
    const std::string level = escapeTopicLevel(argument);
    FUZZ_CHECK(isPublishable(level) && level.find('/') == std::string::npos);
    // Home Assistant reads a trigger's topic as a template.
    FUZZ_CHECK(!hasTemplateMarker(level));
    const std::string id = discoveryObjectId(argument, "button");
    for (const char c : id)
        FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
    // The object id gives the name back.
    FUZZ_CHECK(nameOfObjectIdPart(objectIdPart(argument)) == argument);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The arguments are the input's NUL-separated pieces.
    std::vector<std::string> arguments{"norrik"};
    for (const std::string_view argument : fuzz::piecesOf(fuzz::bytesOf(data, size), '\0'))
        arguments.emplace_back(argument);
    std::vector<const char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
        checkArgument(argument);
    }

    const NorrikOptions options = parseNorrikCommandLine(argv);
    FUZZ_CHECK(options.port >= 16);
    if (options.mqtt.url.empty())
        return 0;
    MqttSettings settings;
    std::string error;
    if (!resolveMqttSettings(options.mqtt, settings, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Settings that pass make topics a broker takes.
    const MqttTopics topics(settings);
    FUZZ_CHECK(isPublishable(topics.status) && isPublishable(topics.event));
    FUZZ_CHECK(isPublishable(topics.button("A1", "On")));
    FUZZ_CHECK(isPublishable(topics.discoveryConfig(discoveryObjectId("A1", "On"))));
    FUZZ_CHECK(isPublishable(topics.action("A1", "On")) &&
               !hasTemplateMarker(topics.action("A1", "On")));
    return 0;
}
