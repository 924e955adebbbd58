// norrik-watch: prints every line a norrik server sends, to see what a remote produces.

#include "protocol/codepage.h"
#include "protocol/wire.h"
#include "base/unique_fd.h"

#include <netdb.h>
#include <sys/socket.h>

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

telvorin::UniqueFd connectTo(const char* host, const char* port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, port, &hints, &found) != 0)
        return {};
    telvorin::UniqueFd socket;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        socket.reset(::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, 0));
        if (socket && ::connect(socket.get(), entry->ai_addr, entry->ai_addrlen) == 0)
            break;
        socket.reset();
    }
    ::freeaddrinfo(found);
    return socket;
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    std::vector<const char*> positional;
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
        if (arg == "-n" && i + 1 < argc) {
            limit = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        positional.push_back(argv[i]);
    }
    if (positional.size() < 2 || positional.size() > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string password = positional.size() == 3 ? utf8ToCp1250(positional[2]) : "";
    if (positional.size() == 3)
        std::memset(argv[argc - 1], 0, std::strlen(argv[argc - 1]));

    UniqueFd socket = connectTo(positional[0], positional[1]);
    if (!socket) {
        std::fprintf(stderr, "norrik-watch: cannot connect to %s port %s\n", positional[0],
                     positional[1]);
        return 2;
    }
    const auto block = wire::makePasswordBlock(password);
    if (::send(socket.get(), block.data(), block.size(), MSG_NOSIGNAL) != 64) {
        std::fputs("norrik-watch: the connection failed\n", stderr);
        return 2;
    }

    long events = 0;
    std::string line;
    char chunk[4096];
    while (limit < 0 || events < limit) {
        const ssize_t got = ::recv(socket.get(), chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got && (limit < 0 || events < limit); ++i) {
            if (chunk[i] != '\n') {
                // A line longer than the protocol allows is not ours to keep in full.
                if (line.size() < 4 * wire::kMaxLineBytes)
                    line += chunk[i];
                continue;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.starts_with(wire::kGreetingMark))
                ++events;
            std::printf("%s\n", cp1250ToUtf8(line).c_str());
            std::fflush(stdout);
            line.clear();
        }
    }
    if (limit >= 0 && events >= limit) {
        const char quit = static_cast<char>(wire::Command::Quit);
        ::send(socket.get(), &quit, 1, MSG_NOSIGNAL);
        return 0;
    }
    if (events == 0) {
        std::fputs("norrik-watch: the server ended the connection after its greeting "
                   "(wrong password?)\n",
                   stderr);
        return 1;
    }
    return 0;
}
