// The way of an X10 press into norrik, read directly from the USB interface beside the
// same press read through mochad: from the moment the report (or mochad's line) is handed
// over until its line arrives at a TCP client, p50 and p99. The interface is the stand-in
// libusb of the tests (tests/support/fake_libusb) playing a CM19A; mochad is a TCP peer
// of the benchmark's own writing the lines mochad writes. The two norriks take turns,
// press by press, so that both meet the same load on the machine.
//
//   norrik-x10usb-bench [--presses 1000]

#include "bench_support.h"

#include "protocol/wire.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace telvorin::bench;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPassword = "bench";

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A client of one norrik: greeting and password done, then lines.
class Client {
public:
    explicit Client(std::uint16_t port) : m_fd(connectWhenListening(port)) {
        const auto block = telvorin::wire::makePasswordBlock(kPassword);
        ::send(m_fd, block.data(), block.size(), MSG_NOSIGNAL);
    }
    ~Client() { ::close(m_fd); }
    // The next event line (the greeting passed over), or "" when none came in 5 s.
    std::string line() {
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            const auto end = m_buffer.find("\r\n");
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 2);
                if (line.starts_with(telvorin::wire::kGreetingPrefix))
                    continue;
                return line;
            }
            char chunk[4096];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return {};
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
        return {};
    }

private:
    int m_fd;
    std::string m_buffer;
};

// norrik reading a CM19A through the stand-in libusb, fed through a FIFO.
class DirectNorrik {
public:
    explicit DirectNorrik(const std::string& dir) {
        const std::string fifo = dir + "/usb";
        const std::string setup = dir + "/usb.setup";
        ::mkfifo(fifo.c_str(), 0600);
        std::ofstream(setup) << "plug 1 2 cm19a\n";
        ::setenv("LD_LIBRARY_PATH", TELVORIN_FAKE_LIBUSB_DIR, 1);
        ::setenv("TELVORIN_FAKE_USB", fifo.c_str(), 1);
        ::setenv("TELVORIN_FAKE_USB_SETUP", setup.c_str(), 1);
        m_port = freePort();
        m_pid = spawn({siblingPath("norrik"), "-port", std::to_string(m_port), "-password",
                       kPassword, "-source", "cm19a"});
        ::unsetenv("LD_LIBRARY_PATH");
        m_writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    }
    ~DirectNorrik() {
        ::close(m_writer);
        stop(m_pid);
    }
    std::uint16_t port() const { return m_port; }
    // One copy of A1 On or A1 Off: each a new press, as the key changes.
    void press(bool on) {
        writeAll(m_writer, on ? "report 1 2 20 60 9F 00 FF\n" : "report 1 2 20 60 9F 20 DF\n");
    }

private:
    std::uint16_t m_port = 0;
    pid_t m_pid = 0;
    int m_writer = -1;
};

// norrik reading mochad's lines from a peer of ours.
class MochadNorrik {
public:
    MochadNorrik() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = freePort();
        m_pid =
            spawn({siblingPath("norrik"), "-port", std::to_string(m_port), "-password", kPassword,
                   "-source", "mochad:127.0.0.1:" + std::to_string(ntohs(address.sin_port))});
        m_peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    ~MochadNorrik() {
        ::close(m_peer);
        ::close(m_listener);
        stop(m_pid);
    }
    std::uint16_t port() const { return m_port; }
    void press(bool on) {
        writeAll(m_peer, on ? "12/14 02:00:00 Rx RF HouseUnit: A1 Func: On\n"
                            : "12/14 02:00:00 Rx RF HouseUnit: A1 Func: Off\n");
    }

private:
    int m_listener = -1;
    int m_peer = -1;
    std::uint16_t m_port = 0;
    pid_t m_pid = 0;
};

template <typename Norrik>
bool measure(Norrik& norrik, Client& client, bool on, std::vector<double>& micros) {
    const auto before = Clock::now();
    norrik.press(on);
    const std::string expected = on ? "RFC4:\tA1\tOn\t0\t" : "RFC4:\tA1\tOff\t0\t";
    const std::string got = client.line();
    if (got != expected) {
        std::fprintf(stderr, "expected %s, got %s\n", expected.c_str(), got.c_str());
        return false;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    return true;
}

// Each client waits until its norrik delivers: pressed until the first line comes.
template <typename Norrik> bool warmUp(Norrik& norrik, Client& client) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        norrik.press(true);
        const std::string line = client.line();
        if (line == "RFC4:\tA1\tOn\t0\t") {
            norrik.press(false);
            return client.line() == "RFC4:\tA1\tOff\t0\t";
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    long presses = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--presses")
            presses = std::strtol(argv[i + 1], nullptr, 10);
    }
    char dirTemplate[] = "/tmp/norrik-x10usb-bench-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);

    DirectNorrik direct(dir);
    MochadNorrik mochad;
    Client directClient(direct.port());
    Client mochadClient(mochad.port());
    if (!warmUp(direct, directClient) || !warmUp(mochad, mochadClient)) {
        std::fprintf(stderr, "a norrik never delivered\n");
        std::filesystem::remove_all(dir);
        return 1;
    }

    std::vector<double> directMicros, mochadMicros;
    bool on = true;
    for (long i = 0; i < presses; ++i, on = !on) {
        if (!measure(direct, directClient, on, directMicros) ||
            !measure(mochad, mochadClient, on, mochadMicros)) {
            std::filesystem::remove_all(dir);
            return 1;
        }
    }
    std::filesystem::remove_all(dir);

    std::printf("X10 press to TCP client, %ld presses each (microseconds)\n", presses);
    std::printf("  %-28s %8s %8s\n", "path", "p50", "p99");
    std::printf("  %-28s %8.0f %8.0f\n", "CM19A read directly", percentile(directMicros, 0.5),
                percentile(directMicros, 0.99));
    std::printf("  %-28s %8.0f %8.0f\n", "mochad's line", percentile(mochadMicros, 0.5),
                percentile(mochadMicros, 0.99));
    return 0;
}
