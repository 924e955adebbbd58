// norrik-watch: prints every line a norrik server sends, to see what a remote produces.

#include "base/host_lookup.h"
#include "base/line_reader.h"
#include "base/tcp_connect.h"
#include "base/wakeup.h"
#include "protocol/codepage.h"
#include "protocol/wire.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: norrik-watch [-n COUNT] HOST PORT [PASSWORD]\n"
    "Connects to a norrik server and prints every line it sends.\n"
    "\n"
    "  -n COUNT    leave after COUNT event lines\n"
    "\n"
    "Exit status: 0 when done, 1 when the server ended the connection right after its\n"
    "greeting (a wrong password), 2 when it could not be reached.\n";

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    // Indices into argv are kept instead of copies, so the password's own argv storage can be
    // cleared in place further down.
    std::vector<int> positional;
    // -1 means no limit; "-n" text that strtol cannot read gives 0, which skips the read loop and
    // sends Quit at once.
    long limit = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("norrik-watch (Telvorin) " TELVORIN_VERSION);
            return 0;
        }
        // A trailing "-n" with no count after it is taken as a positional argument.
        if (arg == "-n" && i + 1 < argc) {
            limit = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        positional.push_back(i);
    }
    // Exactly HOST and PORT, and optionally PASSWORD, must remain after options; anything else
    // prints the usage to stderr and exits with status 2.
    if (positional.size() < 2 || positional.size() > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* host = argv[positional[0]];
    const char* portText = argv[positional[1]];
    const auto port = parsePort(portText);
    std::string password;
    if (positional.size() == 3) {
        // Other users can read our command line from the process list.
        char* secret = argv[positional[2]];
        // The password is converted to Windows-1250 before its argv text is wiped, since the wipe
        // destroys the source.
        password = utf8ToCp1250(secret);
        std::memset(secret, 0, std::strlen(secret));
    }

    HostLookup lookup(host, port.value_or(0));
    // An unreadable port skips the connection attempt, so it ends in the same "cannot connect"
    // message and exit status 2.
    const UniqueFd socket = port ? connectToHost(lookup, -1) : UniqueFd();
    if (!socket) {
        std::fprintf(stderr, "norrik-watch: cannot connect to %s port %s\n", host, portText);
        return 2;
    }
    const auto block = wire::makePasswordBlock(password);
    // The password block must go out whole in one send; a short or failed send exits with status
    // 2.
    if (::send(socket.get(), block.data(), block.size(), MSG_NOSIGNAL) != 64) {
        std::fputs("norrik-watch: the connection failed\n", stderr);
        return 2;
    }

    // The moment the block left is the start of the two-second window used below to tell a refused
    // password from a server shutdown.
    const auto sent = std::chrono::steady_clock::now();
    long events = 0;
    LineReader reader(4 * wire::kMaxLineBytes);
    // Once the limit is reached, the remaining lines of the same chunk are dropped. Greeting lines
    // are printed but not counted, so with -n 2 a chunk holding the greeting and three events
    // prints the greeting and two events.
    const auto print = [&](std::string_view line) {
        if (limit >= 0 && events >= limit)
            return;
        if (!line.starts_with(wire::kGreetingMark))
            ++events;
        std::printf("%s\n", cp1250ToUtf8(line).c_str());
        std::fflush(stdout);
    };
    char chunk[4096];
    // The loop ends on reaching the limit, when the wait gives up, or when recv reports the
    // connection closed or failed.
    while ((limit < 0 || events < limit) && waitUnlessStopped(socket.get(), POLLIN, -1)) {
        const ssize_t got = ::recv(socket.get(), chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        reader.feed(std::string_view(chunk, static_cast<std::size_t>(got)), print);
    }
    // Leaving on the count sends the one-byte Quit command; its send result is not checked, and
    // the exit status is 0.
    if (limit >= 0 && events >= limit) {
        const char quit = static_cast<char>(wire::Command::Quit);
        ::send(socket.get(), &quit, 1, MSG_NOSIGNAL);
        return 0;
    }
    // The server closes a connection whose password it refuses as soon as it has read
    // the block; an end that comes later is the server stopping.
    if (events == 0 && std::chrono::steady_clock::now() - sent < std::chrono::seconds(2)) {
        std::fputs("norrik-watch: the server ended the connection right after its greeting "
                   "(wrong password?)\n",
                   stderr);
        return 1;
    }
    return 0;
}
