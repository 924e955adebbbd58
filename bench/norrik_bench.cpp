// Measures norrik as its users meet it: N clients on 127.0.0.1, events fed to it through a
// script source, and for each N the delivery latency from the moment an event is written
// to the source until it arrives at each client, the server's wake-ups while idle, and its
// peak memory. Where lircd is installed it runs beside norrik in the same run, its TCP
// clients fed by SIMULATE on its socket, the two servers taking turns event by event so
// that both meet the same load on the machine.
//
// Then a good client's delivery with the server left in peace, and again while 2,000
// connections that never send a password keep coming back and another address guesses
// passwords as fast as it can (the attackers at a lower priority, as they stand for other
// machines).
//
//   norrik-bench [--clients 1,22,100,1000] [--events 1000] [--idle-seconds 10]
//                [--only delivery|hostile]

#include "bench_support.h"

#include "protocol/wire.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace telvorin::bench;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPassword = "bench";

std::string findProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin"}) {
        const std::string candidate = std::string(dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// CPU time the process has used, all its threads, in ms.
double cpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index >= 14) // utime, stime
            ticks += std::stol(field);
    }
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A server under test: started, fed events by number, and its clients' lines read back.
class ServerUnderTest {
public:
    virtual ~ServerUnderTest() = default;
    virtual const char* name() const = 0;
    virtual pid_t pid() const = 0;
    virtual std::uint16_t port() const = 0;
    // A client's socket, connected and past any password.
    virtual int connectClient() = 0;
    virtual void trigger(long number) = 0;
    // The event number a line carries, -1 for other lines.
    virtual long numberIn(const std::string& line) const = 0;
    // A descriptor to be read and thrown away (lircd's answers to SIMULATE), or -1.
    virtual int chatter() const { return -1; }
};

class Norrik : public ServerUnderTest {
public:
    explicit Norrik(const char* errorFile = nullptr) {
        char dirTemplate[] = "/tmp/norrik-bench-XXXXXX";
        m_dir = ::mkdtemp(dirTemplate);
        m_fifo = m_dir + "/events";
        ::mkfifo(m_fifo.c_str(), 0600);
        m_port = freePort();
        m_pid = spawn({siblingPath("norrik"), "-port", std::to_string(m_port), "-password",
                       kPassword, "-source", "script:" + m_fifo},
                      errorFile);
        m_writer = ::open(m_fifo.c_str(), O_WRONLY | O_CLOEXEC);
    }
    ~Norrik() override {
        ::close(m_writer);
        stop(m_pid);
        std::filesystem::remove_all(m_dir);
    }
    const char* name() const override { return "norrik"; }
    pid_t pid() const override { return m_pid; }
    std::uint16_t port() const override { return m_port; }
    int connectClient() override {
        const int fd = connectWhenListening(m_port);
        const auto block = telvorin::wire::makePasswordBlock(kPassword);
        ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
        return fd;
    }
    void trigger(long number) override {
        const std::string line = "recvrf\tbench\tkey\t0\t" + std::to_string(number) + "\n";
        [[maybe_unused]] auto written = ::write(m_writer, line.data(), line.size());
    }
    long numberIn(const std::string& line) const override {
        if (!line.starts_with("RFC4:"))
            return -1;
        return std::strtol(line.c_str() + line.rfind('\t', line.size() - 2) + 1, nullptr, 10);
    }

private:
    std::string m_dir, m_fifo;
    std::uint16_t m_port = 0;
    pid_t m_pid = 0;
    int m_writer = -1;
};

// lircd without hardware, its network clients on a TCP port of their own.
class Lircd : public ServerUnderTest {
public:
    static bool available() { return !findProgram("lircd").empty(); }

    Lircd() {
        char dirTemplate[] = "/tmp/lircd-bench-XXXXXX";
        m_dir = ::mkdtemp(dirTemplate);
        std::ofstream(m_dir + "/options.conf") << "[lircd]\nnodaemon = True\n";
        std::ofstream(m_dir + "/bench.conf") << "begin remote\n  name bench\n  bits 16\n"
                                                "  eps 30\n  aeps 100\n  one 0 0\n  zero 0 0\n"
                                                "  gap 100000\n  begin codes\n"
                                                "    KEY_UP 0x0001\n  end codes\nend remote\n";
        const std::string socket = m_dir + "/lircd";
        m_port = freePort();
        m_pid = spawn({findProgram("lircd"), "--nodaemon", "-O", m_dir + "/options.conf",
                       "--driver=file", "--device=/dev/null", "--output=" + socket,
                       "--pidfile=" + m_dir + "/lircd.pid", "--allow-simulate", "--loglevel=error",
                       "--logfile=" + m_dir + "/lircd.log",
                       "--listen=127.0.0.1:" + std::to_string(m_port), m_dir + "/bench.conf"});
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        for (int attempt = 0; attempt < 500 && m_simulate < 0; ++attempt) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                m_simulate = fd;
            } else {
                ::close(fd);
                std::this_thread::sleep_for(10ms);
            }
        }
        if (m_simulate < 0) {
            std::fprintf(stderr, "lircd did not start; see %s/lircd.log\n", m_dir.c_str());
            std::exit(1);
        }
        ::fcntl(m_simulate, F_SETFL, O_NONBLOCK);
    }
    ~Lircd() override {
        ::close(m_simulate);
        stop(m_pid);
        std::filesystem::remove_all(m_dir);
    }
    const char* name() const override { return "lircd"; }
    pid_t pid() const override { return m_pid; }
    std::uint16_t port() const override { return m_port; }
    // lircd listens with a short queue, so some connections get in only when their SYN is
    // sent again a second later; past its limit it leaves them hanging: given up at 3 s.
    int connectClient() override {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int attempt = 0; attempt < 500; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const timeval patience{3, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return fd;
            ::close(fd);
            if (errno != ECONNREFUSED) // not yet listening: it will be in a moment
                return -1;
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    // What irsend SIMULATE sends; the code carries the event's number.
    void trigger(long number) override {
        char command[96];
        const int length =
            std::snprintf(command, sizeof command, "SIMULATE %016lx 00 KEY_UP bench\n",
                          static_cast<unsigned long>(number));
        [[maybe_unused]] auto written =
            ::write(m_simulate, command, static_cast<std::size_t>(length));
    }
    long numberIn(const std::string& line) const override {
        if (line.size() < 17 || line[16] != ' ')
            return -1;
        return static_cast<long>(std::strtoul(line.substr(0, 16).c_str(), nullptr, 16));
    }
    int chatter() const override { return m_simulate; }

private:
    std::string m_dir;
    std::uint16_t m_port = 0;
    pid_t m_pid = 0;
    int m_simulate = -1;
};

struct Client {
    int fd;
    ServerUnderTest* server;
    bool chatter = false; // read only to be thrown away
    std::string pending;
    long lastSeen = -1;
};

// Every client of every server under test, read through one epoll.
class Receiver {
public:
    Receiver() : m_poller(::epoll_create1(EPOLL_CLOEXEC)) {}
    ~Receiver() {
        for (auto& client : m_clients)
            ::close(client->fd);
        ::close(m_poller);
    }

    // Returns how many clients could connect.
    std::size_t add(ServerUnderTest& server, std::size_t count) {
        std::size_t added = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (const int fd = server.connectClient(); fd >= 0) {
                watch(std::make_unique<Client>(Client{fd, &server, false, {}, -1}));
                ++added;
            }
        }
        if (server.chatter() >= 0 && !m_chattering.contains(&server)) {
            m_chattering.insert(&server);
            watch(std::make_unique<Client>(Client{::dup(server.chatter()), &server, true, {}, -1}));
        }
        return added;
    }
    void drop(ServerUnderTest& server) {
        m_chattering.erase(&server);
        std::erase_if(m_clients, [&](const std::unique_ptr<Client>& client) {
            if (client->server != &server)
                return false;
            ::close(client->fd);
            return true;
        });
    }

    // Feeds event `number` to `server` and waits until all of its `count` clients have it
    // (or `patience` is over); returns each client's latency in ms.
    std::vector<double> deliver(ServerUnderTest& server, long number, std::size_t count,
                                Clock::duration patience = 2s) {
        std::vector<double> latencies;
        for (auto& client : m_clients)
            client->lastSeen = client->server == &server ? -1 : client->lastSeen;
        const auto written = Clock::now();
        server.trigger(number);
        const auto deadline = written + patience;
        std::vector<epoll_event> ready(256);
        while (latencies.size() < count && Clock::now() < deadline) {
            const int got =
                ::epoll_wait(m_poller, ready.data(), static_cast<int>(ready.size()), 50);
            const auto now = Clock::now();
            for (int r = 0; r < got; ++r) {
                Client& client = *static_cast<Client*>(ready[r].data.ptr);
                // One read each: whatever is left is reported again, and the bench spends
                // as little of the machine as it can.
                char chunk[4096];
                const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0)
                    client.pending.append(chunk, static_cast<std::size_t>(n));
                else if (n == 0) // gone: nothing more from it
                    ::epoll_ctl(m_poller, EPOLL_CTL_DEL, client.fd, nullptr);
                std::size_t end;
                while ((end = client.pending.find('\n')) != std::string::npos) {
                    const std::string line = client.pending.substr(0, end);
                    client.pending.erase(0, end + 1);
                    if (client.chatter)
                        continue;
                    const long seen = client.server->numberIn(line);
                    if (client.server == &server && seen == number && client.lastSeen != number)
                        latencies.push_back(
                            std::chrono::duration<double, std::milli>(now - written).count());
                    if (seen >= 0)
                        client.lastSeen = seen;
                }
            }
        }
        return latencies;
    }

private:
    void watch(std::unique_ptr<Client> client) {
        ::fcntl(client->fd, F_SETFL, O_NONBLOCK);
        epoll_event interest{};
        interest.events = EPOLLIN;
        interest.data.ptr = client.get();
        ::epoll_ctl(m_poller, EPOLL_CTL_ADD, client->fd, &interest);
        m_clients.push_back(std::move(client));
    }

    int m_poller;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::set<ServerUnderTest*> m_chattering;
};

struct Figures {
    std::vector<double> latencies;
    long expected = 0;
    double cpuPerEvent = -1; // ms
    double idleWakeups = -1;
    long peakKb = 0;
};

void printFigures(const char* name, const Figures& figures) {
    std::printf("  %-7s p50 %6.3f  p99 %6.3f  max %7.3f ms  (%zu/%ld delivered)", name,
                percentile(figures.latencies, 0.50), percentile(figures.latencies, 0.99),
                percentile(figures.latencies, 1.0), figures.latencies.size(), figures.expected);
    if (figures.cpuPerEvent >= 0)
        std::printf("  CPU/event %.3f ms", figures.cpuPerEvent);
    if (figures.idleWakeups >= 0)
        std::printf("  idle wake-ups/s %.2f", figures.idleWakeups);
    std::printf("  peak RSS %.1f MB\n", figures.peakKb / 1024.0);
}

void runDelivery(int clientCount, int events, int idleSeconds) {
    std::vector<std::unique_ptr<ServerUnderTest>> servers;
    servers.push_back(std::make_unique<Norrik>());
    if (Lircd::available())
        servers.push_back(std::make_unique<Lircd>());
    Receiver receiver;
    std::printf("%d clients\n", clientCount);

    // Until every client is past its password check an event may not reach all of them.
    // lircd turns away clients past a limit of its own, and takes its time over those it
    // turns away: clients are added a few at a time, and no more once some go unserved.
    constexpr int kClientsAtOnce = 10;
    for (auto it = servers.begin(); it != servers.end();) {
        ServerUnderTest& server = **it;
        std::size_t tried = 0, added = 0, reached = 0;
        while (tried < static_cast<std::size_t>(clientCount) && reached == tried) {
            const auto more = std::min<std::size_t>(kClientsAtOnce, clientCount - tried);
            tried += more;
            added += receiver.add(server, more);
            reached = 0;
            for (int attempt = 0; attempt < 20 && reached < added; ++attempt)
                reached = receiver.deliver(server, 0, added, 500ms).size();
        }
        if (reached < static_cast<std::size_t>(clientCount)) {
            std::printf("  %-7s serves only %zu of the first %zu clients: not measured\n",
                        server.name(), reached, tried);
            receiver.drop(server);
            it = servers.erase(it);
        } else {
            ++it;
        }
    }

    std::vector<Figures> figures(servers.size());
    std::vector<double> cpuBefore;
    for (const auto& server : servers)
        cpuBefore.push_back(cpuMilliseconds(server->pid()));
    // The clients' side runs on the same machine and takes its share of it.
    const double readingBefore = cpuMilliseconds(::getpid());
    for (long number = 1; number <= events; ++number) {
        for (std::size_t s = 0; s < servers.size(); ++s) {
            const auto latencies = receiver.deliver(*servers[s], number, clientCount);
            figures[s].latencies.insert(figures[s].latencies.end(), latencies.begin(),
                                        latencies.end());
            figures[s].expected += clientCount;
            std::this_thread::sleep_for(2ms);
        }
    }
    for (std::size_t s = 0; s < servers.size(); ++s)
        figures[s].cpuPerEvent = (cpuMilliseconds(servers[s]->pid()) - cpuBefore[s]) / events;
    const double readingPerEvent = (cpuMilliseconds(::getpid()) - readingBefore) /
                                   (events * static_cast<double>(servers.size()));
    if (idleSeconds > 0) {
        std::vector<long> before;
        for (const auto& server : servers)
            before.push_back(voluntarySwitches(server->pid()));
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        for (std::size_t s = 0; s < servers.size(); ++s)
            figures[s].idleWakeups =
                static_cast<double>(voluntarySwitches(servers[s]->pid()) - before[s]) / idleSeconds;
    }
    for (std::size_t s = 0; s < servers.size(); ++s) {
        figures[s].peakKb = statusField(servers[s]->pid(), "", "VmHWM:");
        printFigures(servers[s]->name(), figures[s]);
    }
    if (figures.size() == 2) {
        auto ratio = [&](double p) {
            const double theirs = percentile(figures[1].latencies, p);
            return theirs > 0 ? percentile(figures[0].latencies, p) / theirs : 0;
        };
        std::printf("  norrik/lircd  p50 %.2f  p99 %.2f\n", ratio(0.50), ratio(0.99));
    }
    std::printf("  (the clients' reading, in this bench: CPU/event %.3f ms)\n", readingPerEvent);
    std::fflush(stdout);
}

// Connections that never send a password: whenever the server closes one, it is opened
// again at once.
void holdIdleConnections(std::uint16_t port, int count, const std::atomic<bool>& running,
                         std::atomic<long>& reopened) {
    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    auto openOne = [&] {
        const int fd = connectTo(port, nullptr, false);
        if (fd < 0)
            return false;
        epoll_event interest{};
        interest.events = EPOLLIN | EPOLLRDHUP;
        interest.data.fd = fd;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &interest);
        return true;
    };
    for (int i = 0; i < count; ++i)
        openOne();
    std::vector<epoll_event> ready(256);
    while (running.load()) {
        const int got = ::epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), 50);
        for (int r = 0; r < got; ++r) {
            const int fd = ready[r].data.fd;
            char greeting[64];
            const ssize_t n = ::recv(fd, greeting, sizeof greeting, 0);
            if (n > 0 && (ready[r].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == 0)
                continue;
            ::close(fd);
            if (openOne())
                ++reopened;
        }
    }
    ::close(poller);
}

// Another machine trying passwords one after another.
void guessPasswords(std::uint16_t port, const std::atomic<bool>& running,
                    std::atomic<long>& guesses) {
    for (long i = 0; running.load(); ++i) {
        const int fd = connectTo(port, "127.0.0.2");
        if (fd < 0)
            continue;
        const auto block = telvorin::wire::makePasswordBlock("guess" + std::to_string(i));
        char greeting[64];
        [[maybe_unused]] auto got = ::recv(fd, greeting, sizeof greeting, 0);
        ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
        while (::recv(fd, greeting, sizeof greeting, 0) > 0) {
        }
        ::close(fd);
        ++guesses;
    }
}

void runHostile(int events) {
    constexpr int kIdle = 2000;
    char errorTemplate[] = "/tmp/norrik-bench-stderr-XXXXXX";
    const int errorFd = ::mkstemp(errorTemplate);
    ::close(errorFd);
    Norrik norrik(errorTemplate);
    Receiver receiver;
    receiver.add(norrik, 1);
    while (receiver.deliver(norrik, 0, 1, 200ms).empty()) {
    }

    auto measure = [&](long from) {
        Figures figures;
        for (long number = from; number < from + events; ++number) {
            const auto latencies = receiver.deliver(norrik, number, 1);
            figures.latencies.insert(figures.latencies.end(), latencies.begin(), latencies.end());
            ++figures.expected;
            std::this_thread::sleep_for(5ms);
        }
        figures.peakKb = statusField(norrik.pid(), "", "VmHWM:");
        return figures;
    };

    std::printf("one good client, %d events\n", events);
    printFigures("quiet", measure(1));

    std::atomic<bool> running{true};
    std::atomic<long> reopened{0}, guesses{0};
    // The attackers stand for other machines: they take what CPU norrik leaves, rather
    // than a share of its own.
    auto asAttacker = [](auto work) {
        return std::thread([work] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
            work();
        });
    };
    std::thread idle =
        asAttacker([&] { holdIdleConnections(norrik.port(), kIdle, running, reopened); });
    std::thread guesser = asAttacker([&] { guessPasswords(norrik.port(), running, guesses); });
    const auto attackStart = Clock::now();
    std::this_thread::sleep_for(1s);
    const Figures attacked = measure(events + 1);
    running.store(false);
    const double attackSeconds = std::chrono::duration<double>(Clock::now() - attackStart).count();
    idle.join();
    guesser.join();
    std::printf("  while %d connections sent no password and another address guessed:\n", kIdle);
    printFigures("hostile", attacked);
    std::ifstream errors(errorTemplate);
    std::string line;
    long lines = 0;
    while (std::getline(errors, line))
        ++lines;
    std::printf("  (%ld connections closed and opened again, %ld passwords guessed, in %.1f s; "
                "%ld lines on norrik's standard error)\n",
                reopened.load(), guesses.load(), attackSeconds, lines);
    ::unlink(errorTemplate);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts{1, 22, 100, 1000};
    int events = 1000;
    int idleSeconds = 10;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--clients") {
            counts.clear();
            std::stringstream list(argv[i + 1]);
            std::string item;
            while (std::getline(list, item, ','))
                counts.push_back(std::atoi(item.c_str()));
        } else if (option == "--events") {
            events = std::atoi(argv[i + 1]);
        } else if (option == "--idle-seconds") {
            idleSeconds = std::atoi(argv[i + 1]);
        } else if (option == "--only") {
            only = argv[i + 1];
        }
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::signal(SIGPIPE, SIG_IGN);

    if (only.empty() || only == "delivery") {
        std::printf("delivery: %d events per run, idle %d s%s\n", events, idleSeconds,
                    Lircd::available() ? "; norrik and lircd take turns"
                                       : "; lircd is not installed");
        for (int count : counts)
            runDelivery(count, events, idleSeconds);
    }
    if (only.empty() || only == "hostile")
        runHostile(events);
    return 0;
}
