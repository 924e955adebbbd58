#include "base/host_lookup.h"
#include "cm11a_source.h"
#include "demo_source.h"
#include "evdev_source.h"
#include "lirc_source.h"
#include "mochad_source.h"
#include "mqtt_source.h"
#include "script_source.h"
#include "server/notice_sink.h"
#include "x10_usb_source.h"

#include <optional>

namespace telvorin {
namespace {

// The text after "name:", or nullopt when `spec` is not of that form.
std::optional<std::string_view> argumentOf(std::string_view spec, std::string_view name) {
    if (spec.size() <= name.size() || !spec.starts_with(name) || spec[name.size()] != ':')
        return std::nullopt;
    return spec.substr(name.size() + 1);
}

} // namespace

std::unique_ptr<EventSource> makeEventSource(std::string_view spec, std::string& error,
                                             const SourceContext& context) {
    NoticeSink& notices = context.notices ? *context.notices : standardNotices();
    const auto retry = context.retryDelay;

    if (auto path = argumentOf(spec, "script"); path && !path->empty())
        return std::make_unique<ScriptSource>(std::string(*path), notices);
    if (spec == "demo")
        return std::make_unique<DemoSource>();

    // "x10usb" takes whatever is there, so only a named model or device is missed aloud.
    if (auto choice = parseX10UsbChoice(spec, error))
        return std::make_unique<X10UsbSource>(*choice, spec != "x10usb", notices, retry);
    if (!error.empty())
        return nullptr;

    if (spec == "mochad")
        return std::make_unique<MochadSource>(MochadSource::kDefaultHost,
                                              MochadSource::kDefaultPort, retry);
    if (auto address = argumentOf(spec, "mochad")) {
        std::string host;
        std::uint16_t port = MochadSource::kDefaultPort;
        if (parseHostPort(*address, host, port))
            return std::make_unique<MochadSource>(host, port, retry);
        error = "bad mochad address '" + std::string(*address) + "' (HOST or HOST:PORT)";
        return nullptr;
    }

    if (spec == "lirc")
        return std::make_unique<LircSource>(LircSource::kDefaultSocket, retry);
    if (auto path = argumentOf(spec, "lirc")) {
        if (LircSource::usablePath(*path))
            return std::make_unique<LircSource>(std::string(*path), retry);
        error = "bad lircd socket path '" + std::string(*path) + "'";
        return nullptr;
    }

    if (auto device = argumentOf(spec, "cm11a"); device && !device->empty())
        return std::make_unique<Cm11aSource>(std::string(*device), retry);
    if (spec == "cm11a" || spec == "cm11a:") {
        error = "cm11a needs its serial port, as in cm11a:/dev/ttyS0";
        return nullptr;
    }

    if (auto path = argumentOf(spec, "evdev"); path && !path->empty())
        return std::make_unique<EvdevSource>(std::string(*path), retry, notices);
    if (spec == "evdev" || spec == "evdev:") {
        error = "evdev needs the input device, as in evdev:/dev/input/by-id/...-event-kbd "
                "(norrik -list-devices shows them)";
        return nullptr;
    }
    if (const auto filter = MqttSource::filterOf(spec, error)) {
        if (context.broker)
            return std::make_unique<MqttSource>(*context.broker, *filter, notices);
        error = "'" + std::string(spec) + "' needs a broker: -mqtt URL";
        return nullptr;
    }
    if (!error.empty())
        return nullptr;

    error = "unknown event source '" + std::string(spec) + "'";
    return nullptr;
}

} // namespace telvorin
