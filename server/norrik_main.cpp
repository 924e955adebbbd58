// norrik: serves every X10 event as a line to every client that knows the password.

#include "base/stop_signals.h"
#include "command_line.h"
#include "event_slot.h"
#include "event_source.h"
#include "mqtt/discovery.h"
#include "mqtt/event_publisher.h"
#include "mqtt/mqtt_client.h"
#include "mqtt/mqtt_settings.h"
#include "notice_sink.h"
#include "notify.h"
#include "password_file.h"
#include "retry_delay.h"
#include "server.h"
#include "sources/input_device_list.h"
#include "sources/x10_usb_list.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help, and to standard error after a usage error.
constexpr const char* kUsage =
    "Usage: norrik [-port N] [-password-file PATH | -password P] [-source SPEC]...\n"
    "              [-mqtt URL [MQTT OPTIONS]]\n"
    "       norrik -list-devices\n"
    "       norrik -mqtt URL [-mqtt-node NAME] -mqtt-forget\n"
    "Serves the events of X10 remotes over TCP to every Telvorin client that knows the\n"
    "password.\n"
    "\n"
    "  -port N         listen on port N (16 to 65535; otherwise 10002)\n"
    "  -password-file PATH\n"
    "                  the password clients must send: the first line of PATH, a file\n"
    "                  only you may read (chmod 600); or else NORRIK_PASSWORD in the\n"
    "                  environment\n"
    "  -password P     the same for older setups, used when neither of those gives\n"
    "                  one; other users may glimpse it in the process list while\n"
    "                  norrik starts (default: empty)\n"
    "  -source SPEC    where events come from; may be given several times:\n"
    "                    cm15a[:BUS:ADDR], cm19a[:BUS:ADDR]\n"
    "                                  X10 from a CM15A or CM19A on USB: any one, or the\n"
    "                                  one at that place (lsusb's bus and device numbers)\n"
    "                    x10usb        every CM15A and CM19A plugged in\n"
    "                    mochad[:HOST[:PORT]]\n"
    "                                  X10 from a CM15A or CM19A through a mochad daemon,\n"
    "                                  here or on another machine (default localhost:1099)\n"
    "                    lirc[:SOCKET] infrared remotes through lircd\n"
    "                                  (default /var/run/lirc/lircd)\n"
    "                    cm11a:DEVICE  X10 from a CM11A on a serial port (cm11a:/dev/ttyS0)\n"
    "                    evdev:PATH    a remote the kernel knows as an input device, taken\n"
    "                                  from the desktop while norrik reads it\n"
    "                                  (evdev:/dev/input/by-id/...-event-kbd)\n"
    "                    script:PATH   lines of TAB-separated parameters, action text first,\n"
    "                                  from a file or FIFO (script:- reads standard input)\n"
    "                    demo          a fixed series of remote presses, one every 2 s\n"
    "                    mqtt:FILTER   messages on the broker of -mqtt whose topics match\n"
    "                                  FILTER (mqtt:telvorin/+/event): JSON as norrik\n"
    "                                  publishes it, or TAB-separated parameters\n"
    "                  Without -source: x10usb, then mochad and lirc at their defaults.\n"
    "                  An interface, mochad, lircd, serial port or input device that is\n"
    "                  missing, busy or goes away is tried again every 3 s.\n"
    "  -list-devices   list the input devices norrik can read, for evdev:PATH, and the\n"
    "                  X10 USB interfaces; reading input devices needs the input group or\n"
    "                  a udev rule (see man norrik)\n"
    "\n"
    "MQTT (home automation, and servers that share their presses):\n"
    "  -mqtt URL       also publish every event on this broker: mqtt://HOST[:PORT]\n"
    "                  (default port 1883) or mqtts://HOST[:PORT] (TLS, default port 8883).\n"
    "                  User name and password come from NORRIK_MQTT_USER and\n"
    "                  NORRIK_MQTT_PASSWORD. An absent broker is tried again every 3 s.\n"
    "  -mqtt-ca FILE   trust the broker's certificate through this CA file (default: the\n"
    "                  system's CA store)\n"
    "  -mqtt-prefix P  first part of every topic (default telvorin)\n"
    "  -mqtt-node NAME this server's name in topics (letters, digits, _ and -;\n"
    "                  default: the host name)\n"
    "                  Topics: P/NAME/status (online, offline), P/NAME/event (JSON of\n"
    "                  each event), P/NAME/button/DEVICE/BUTTON (press, repeat)\n"
    "  -mqtt-discovery announce each remote to Home Assistant as a device of its own, with\n"
    "                  an event entity and triggers for its buttons' short presses, long\n"
    "                  presses and releases (on P/NAME/action/DEVICE/BUTTON)\n"
    "  -mqtt-discovery-prefix P\n"
    "                  Home Assistant's discovery prefix (default homeassistant)\n"
    "  -mqtt-forget    withdraw what the node announced to Home Assistant, tell a running\n"
    "                  norrik of the node to forget it too, then end\n"
    "\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "A client that sends 'x' stops the server, as do SIGTERM, SIGINT and SIGHUP.\n";

// What a usage error waits for its line to be written before the usage text follows.
constexpr std::chrono::seconds kUsagePatience{1};

// More descriptors than the default 1024 soft limit: each client costs one.
void raiseDescriptorLimit() {
    rlimit limit{};
    // The soft limit rises only to the hard limit, never above it. If either call fails, the
    // process keeps the limit it had.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// norrik -mqtt URL -mqtt-forget: withdraws what this node announced to Home Assistant.
int forgetDiscovery(const telvorin::MqttSettings& settings) {
    using namespace telvorin;
    KnownButtons known(settings);
    // Negative means the withdrawal failed, and zero means nothing was announced. Only failure
    // exits with status 1.
    const int withdrawn = withdrawDiscovery(settings, known, std::chrono::seconds(10));
    if (withdrawn < 0) {
        standardNotices().notice("could not withdraw the Home Assistant devices of node " +
                                 settings.node + " from " + settings.address() +
                                 "; nothing was forgotten");
        return 1;
    }
    if (withdrawn == 0) {
        std::printf("norrik: node %s has announced no buttons on %s\n", settings.node.c_str(),
                    settings.address().c_str());
        return 0;
    }
    // With 1 the text reads "1 button", and with 3 it reads "3 buttons".
    std::printf("norrik: withdrew the Home Assistant devices, entities and triggers of %d "
                "button%s of node %s\n",
                withdrawn, withdrawn == 1 ? "" : "s", settings.node.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    // secretArguments holds indices into argv. Their bytes are zeroed in place after parsing,
    // keeping the length, so the process list shows them blank.
    auto options = parseNorrikCommandLine(std::span<const char* const>(argv, argc));
    // Other users can read our command line from the process list; leave no password there.
    for (int index : options.secretArguments)
        std::memset(argv[index], 0, std::strlen(argv[index]));

    // Help and version end the program before the password, the broker or any source is looked at.
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("norrik (Telvorin) " TELVORIN_VERSION);
        return 0;
    }
    if (options.listDevices) {
        // Tests, and containers that mount the devices elsewhere, name another folder.
        const char* folder = std::getenv("NORRIK_INPUT_DIR");
        // An empty NORRIK_INPUT_DIR counts as unset.
        const int inputs =
            listInputDevices(folder && *folder ? folder : kInputDeviceFolder, stdout);
        const int interfaces = listX10UsbDevices(stdout);
        // The exit status is 0 when either listing returns zero, and 1 only when both return
        // nonzero.
        return inputs == 0 || interfaces == 0 ? 0 : 1;
    }

    StandardErrorNotices& notices = standardNotices();
    // A password problem exits with status 2 and no usage text.
    if (std::string error; !choosePassword(options, error)) {
        notices.notice(error);
        return 2;
    }

    // Used for every command-line error. It returns 2 so that each call site can return it
    // directly.
    const auto usageError = [&notices](const std::string& error) {
        notices.notice(error);
        // The usage text follows the line it explains.
        notices.flush(kUsagePatience);
        std::fprintf(stderr, "\n%s", kUsage);
        return 2;
    };
    // Read once and shared by the MQTT client and every source.
    const auto retryDelay = retryDelayFromEnvironment();

    std::unique_ptr<MqttClient> mqtt;
    if (!options.mqtt.url.empty()) {
        MqttSettings settings;
        std::string error;
        if (!resolveMqttSettings(options.mqtt, settings, error))
            return usageError(error);
        // Forgetting happens before any client, source or listener exists, and the process ends
        // with its status.
        if (options.mqtt.forget)
            return forgetDiscovery(settings);
        mqtt = std::make_unique<MqttClient>(std::move(settings),
                                            MqttClient::Options{.retryDelay = retryDelay});
    } else if (options.mqtt.forget || options.mqtt.discovery) {
        // Discovery or forgetting without a URL is a usage error.
        return usageError("-mqtt-discovery and -mqtt-forget need a broker: -mqtt URL");
    }

    // The autostart entry names no source: read the X10 USB interfaces plugged in, and
    // listen to the X10 and infrared daemons a Linux machine runs, whichever is there.
    const std::vector<std::string> specs =
        options.sources.empty() ? std::vector<std::string>{"x10usb", "mochad", "lirc"}
                                : options.sources;
    // One entry for each source spec. Members are destroyed in reverse order, so the source and
    // its thread go before the publishing sink they write to.
    struct Feed {
        std::string kind;
        std::unique_ptr<EventSink> publishing; // null: straight to the slot
        std::unique_ptr<EventSource> source;   // goes first, and with it its thread
    };
    std::vector<Feed> feeds;
    const SourceContext context{
        .retryDelay = retryDelay, .notices = &notices, .broker = mqtt.get()};
    for (const auto& spec : specs) {
        std::string error;
        auto source = makeEventSource(spec, error, context);
        // One bad spec stops start-up with status 2, before signals are blocked or anything
        // listens.
        if (!source)
            return usageError(error);
        // The kind is compared with "mqtt" below to keep broker-fed events from being published
        // again.
        feeds.push_back({std::string(sourceKind(spec)), nullptr, std::move(source)});
    }

    // This comes before every start() below. The returned descriptor is polled in the final wait.
    const UniqueFd stopFd = blockStopSignals();
    ::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    // The same slot is handed to the server below.
    EventSlot slot;
    CNotify sink(slot);
    // Each source's events are published under its name; those that came from the broker
    // are not published again, so that servers sharing their presses make no loop.
    std::unique_ptr<EventPublisher> publisher;
    if (mqtt) {
        // A KnownButtons exists only when discovery is on; otherwise the publisher gets null.
        auto known =
            mqtt->settings().discovery ? std::make_unique<KnownButtons>(mqtt->settings()) : nullptr;
        publisher = std::make_unique<EventPublisher>(*mqtt, std::move(known));
        for (auto& feed : feeds) {
            // Feeds of kind mqtt keep a null publishing sink, so their events go straight to sink.
            if (feed.kind != "mqtt")
                feed.publishing = std::make_unique<PublishingSink>(sink, *publisher, feed.kind);
        }
        // The client starts once the publisher exists and before any source starts.
        mqtt->start();
    }
    Server server(slot, options.password);
    // Failing to listen is only reported; start-up carries on.
    if (!server.listen(options.port)) {
        // The server still runs, as it always did, but someone should hear why no client
        // gets through.
        notices.notice("cannot listen on port " + std::to_string(options.port) + ": " +
                       std::strerror(errno));
    }
    // Each source gets its publishing sink when it has one, and otherwise the plain sink.
    for (auto& feed : feeds)
        feed.source->start(feed.publishing ? *feed.publishing : sink);
    // If serving fails, the sources already started are stopped and the status is 1.
    if (!server.start()) {
        notices.notice(std::string("cannot serve clients: ") + std::strerror(errno));
        for (auto& feed : feeds)
            feed.source->stop();
        return 1;
    }

    // Waits for the server's quit descriptor or a stop signal, with no timeout.
    std::array<pollfd, 2> waits{{{server.quitFd(), POLLIN, 0}, {stopFd.get(), POLLIN, 0}}};
    // EINTR restarts the wait. Any other poll error also falls through to shutdown.
    while (::poll(waits.data(), waits.size(), -1) < 0 && errno == EINTR) {
    }

    // The server goes first, then the sources, and the MQTT client last, so nothing is handed to
    // the client after it stops.
    server.shutdown();
    for (auto& feed : feeds)
        feed.source->stop();
    // Publishes what the sources left, then "offline".
    if (mqtt)
        mqtt->stop();
    // Reached only after a client's quit or a stop signal, and the status is then 0.
    return 0;
}
