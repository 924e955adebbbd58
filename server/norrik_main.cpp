// norrik: serves every X10 event as a line to every client that knows the password.

#include "base/stop_signals.h"
#include "command_line.h"
#include "event_slot.h"
#include "event_source.h"
#include "notify.h"
#include "password_file.h"
#include "server.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: norrik [-port N] [-password-file PATH | -password P] [-source SPEC]...\n"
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
    "                    mochad[:HOST[:PORT]]\n"
    "                                  X10 from a CM15A or CM19A through a mochad daemon\n"
    "                                  (default localhost:1099)\n"
    "                    lirc[:SOCKET] infrared remotes through lircd\n"
    "                                  (default /var/run/lirc/lircd)\n"
    "                    cm11a:DEVICE  X10 from a CM11A on a serial port (cm11a:/dev/ttyS0)\n"
    "                    script:PATH   lines of TAB-separated parameters, action text first,\n"
    "                                  from a file or FIFO (script:- reads standard input)\n"
    "                    demo          a fixed series of remote presses, one every 2 s\n"
    "                  Without -source: mochad and lirc at their defaults. A mochad, lircd\n"
    "                  or serial port that is missing or goes away is tried again every 3 s.\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "A client that sends 'x' stops the server, as do SIGTERM, SIGINT and SIGHUP.\n";

// More descriptors than the default 1024 soft limit: each client costs one.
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
    auto options = parseNorrikCommandLine(std::span<const char* const>(argv, argc));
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
    if (std::string error; !choosePassword(options, error)) {
        std::fprintf(stderr, "norrik: %s\n", error.c_str());
        return 2;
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
