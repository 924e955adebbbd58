// norrik's handling of what a client sends, through a real socket: the password block,
// then command bytes. A client is served events only with the right password; 'q' ends
// its connection and 'x' the server; every other byte is ignored, and nothing a client
// sends may harm the server.

#include "fuzz_check.h"

#include "base/unique_fd.h"
#include "server/event_slot.h"
#include "server/server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telvorin;

namespace {

constexpr std::string_view kPassword = "tajne";
constexpr std::string_view kEventLine = "RFC4:\tfuzz\tOn\t0\t\r\n";
// Within one loopback segment, so that the server's first read takes the whole block.
constexpr std::size_t kLongestInput = 4096;
constexpr int kPatienceMs = 5000;

class Harness {
public:
    Harness() { start(); }

    void start() {
        m_server.reset();
        ConnectionLimits limits;
        // One address sends every guess here: no block may last, or the fuzzing would end.
        limits.firstBlock = limits.longestBlock = ConnectionLimits::Duration(0);
        m_server = std::make_unique<Server>(m_slot, std::string(kPassword), limits, m_quiet);
        FUZZ_CHECK(m_server->listen(0));
        m_server->start();
    }

    UniqueFd connect() const {
        UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        FUZZ_CHECK(socket);
        // Closed with a reset, so that a long run leaves no ports waiting.
        const linger reset{1, 0};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_server->boundPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0) {
            // Interrupted, the connect goes on by itself.
            FUZZ_CHECK(errno == EINTR);
            pollfd ready{socket.get(), POLLOUT, 0};
            while (::poll(&ready, 1, kPatienceMs) < 0 && errno == EINTR) {
            }
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length);
            FUZZ_CHECK((ready.revents & POLLOUT) != 0 && error == 0);
        }
        return socket;
    }

    EventSlot& slot() { return m_slot; }
    Server& server() { return *m_server; }

private:
    EventSlot m_slot;
    // What one address guessing all day is told goes nowhere.
    struct Quiet final : NoticeSink {
        void notice(std::string_view) override {}
    } m_quiet;
    std::unique_ptr<Server> m_server;
};

// Reads until `enough` holds for what arrived or the server closes; false when neither
// comes in time. libFuzzer's own alarm signal interrupts the waits now and then.
template <typename Enough> bool readUntil(int socket, std::string& received, Enough enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!enough(received)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{socket, POLLIN, 0};
        const int woken = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (woken < 0 && errno == EINTR)
            continue;
        if (woken != 1)
            return false;
        char chunk[1024];
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // A close with bytes left unread arrives as a reset.
        if (got <= 0)
            return got == 0 || errno == ECONNRESET;
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool ended(int socket, std::string& received) {
    return readUntil(socket, received, [](const std::string&) { return false; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Nothing sent waits for the password timeout, which the server tests cover.
    if (size == 0 || size > kLongestInput)
        return 0;
    static Harness harness;
    const std::string_view sent = fuzz::bytesOf(data, size);

    // The server reads the block in one read of at most 63 bytes and compares the text up
    // to its first NUL; what follows is command bytes.
    const std::string_view block = sent.substr(0, wire::kMaxPasswordBytes);
    const bool admitted = block.substr(0, block.find('\0')) == kPassword;
    const std::string_view commands = admitted ? sent.substr(block.size()) : std::string_view();
    const auto command = commands.find_first_of("qx");
    const bool exits = command != std::string_view::npos && commands[command] == 'x';

    const UniqueFd client = harness.connect();
    std::string received;
    FUZZ_CHECK(readUntil(client.get(), received,
                         [](const std::string& r) { return r.size() >= wire::kGreetingSize; }));
    FUZZ_CHECK(received == wire::kGreeting);
    FUZZ_CHECK(sendAll(client.get(), sent));

    if (admitted && command == std::string_view::npos) {
        harness.slot().store(kEventLine);
        FUZZ_CHECK(readUntil(client.get(), received, [](const std::string& r) {
            return r.find(kEventLine) != std::string::npos;
        }));
        FUZZ_CHECK(!harness.server().quitRequested());
        return 0;
    }
    // Turned away, or gone at its own word: the connection ends with no event sent.
    FUZZ_CHECK(ended(client.get(), received));
    FUZZ_CHECK(received == wire::kGreeting);
    FUZZ_CHECK(harness.server().quitRequested() == exits);
    if (exits)
        harness.start();
    return 0;
}
