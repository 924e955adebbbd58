// norrik: serves every X10 event as a line to every client that knows the password.

#include "base/stop_signals.h"
#include "command_line.h"
#include "event_slot.h"
#include "event_source.h"
#include "notify.h"
#include "server.h"
#include "sources/input_device_list.h"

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

constexpr const char* kUsage =
    "Usage: norrik [-port N] [-password P] [-source SPEC]...\n"
    "       norrik -list-devices\n"
    "Serves the events of X10 remotes over TCP to every Telvorin client that knows the\n"
    "password.\n"
    "\n"
    "  -port N         listen on port N (16 to 65535; otherwise 10002)\n"
    "  -password P     the password clients must send (default: empty)\n"
    "  -source SPEC    where events come from; may be given several times:\n"
    "                    mochad[:HOST[:PORT]]\n"
    "                                  X10 from a CM15A or CM19A through a mochad daemon\n"
    "                                  (default localhost:1099)\n"
    "                    lirc[:SOCKET] infrared remotes through lircd\n"
    "                                  (default /var/run/lirc/lircd)\n"
    "                    cm11a:DEVICE  X10 from a CM11A on a serial port (cm11a:/dev/ttyS0)\n"
    "                    evdev:PATH    a remote the kernel knows as an input device, taken\n"
    "                                  from the desktop while norrik reads it\n"
    "                                  (evdev:/dev/input/by-id/...-event-kbd)\n"
    "                    script:PATH   lines of TAB-separated parameters, action text first,\n"
    "                                  from a file or FIFO (script:- reads standard input)\n"
    "                    demo          a fixed series of remote presses, one every 2 s\n"
    "                  Without -source: mochad and lirc at their defaults. A mochad, lircd,\n"
    "                  serial port or input device that is missing or goes away is tried\n"
    "                  again every 3 s.\n"
    "  -list-devices   list the input devices norrik can read, for evdev:PATH; reading\n"
    "                  them needs the input group or a udev rule (see man norrik)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "A client that sends 'x' stops the server, as do SIGTERM, SIGINT and SIGHUP.\n";

// More descriptors than the default 1024 soft limit: each client costs two.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    const auto options = parseNorrikCommandLine(std::span<const char* const>(argv, argc));
    // Other users can read our command line from the process list; leave no password there.
    for (int index : options.secretArguments)
        std::memset(argv[index], 0, std::strlen(argv[index]));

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
        return listInputDevices(folder && *folder ? folder : kInputDeviceFolder, stdout);
    }

    // The autostart entry names no source: listen to the X10 and infrared daemons that
    // a Linux machine runs, whichever of them is there.
    const std::vector<std::string> specs =
        options.sources.empty() ? std::vector<std::string>{"mochad", "lirc"} : options.sources;
    std::vector<std::unique_ptr<EventSource>> sources;
    for (const auto& spec : specs) {
        std::string error;
        auto source = makeEventSource(spec, error);
        if (!source) {
            std::fprintf(stderr, "norrik: %s\n\n%s", error.c_str(), kUsage);
            return 2;
        }
        sources.push_back(std::move(source));
    }

    const UniqueFd stopFd = blockStopSignals();
    ::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    EventSlot slot;
    CNotify sink(slot);
    Server server(slot, options.password);
    if (!server.listen(options.port)) {
        // The server still runs, as it always did, but someone should hear why no client
        // gets through.
        std::fprintf(stderr, "norrik: cannot listen on port %u: %s\n", options.port,
                     std::strerror(errno));
    }
    for (auto& source : sources)
        source->start(sink);
    server.start();

    std::array<pollfd, 2> waits{{{server.quitFd(), POLLIN, 0}, {stopFd.get(), POLLIN, 0}}};
    while (::poll(waits.data(), waits.size(), -1) < 0 && errno == EINTR) {
    }

    server.shutdown();
    for (auto& source : sources)
        source->stop();
    return 0;
}
