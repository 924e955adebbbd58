// Measures norrik as its users meet it: N authenticated clients on 127.0.0.1, events stored
// through a script source, and for each N the delivery latency from the moment the event is
// written to the source until it arrives at each client, the server's wake-ups while idle,
// and its peak memory.
//
//   norrik-bench [--clients 1,100,1000] [--events 200] [--idle-seconds 10]

#include "protocol/wire.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string siblingPath(const char* name) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

long statusField(pid_t pid, const std::string& task, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + task + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return 0;
}

// Voluntary context switches of every thread of the process.
long voluntarySwitches(pid_t pid) {
    long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* tasks = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.')
                total += statusField(pid, std::string("/task/") + entry->d_name,
                                     "voluntary_ctxt_switches:");
        }
        ::closedir(tasks);
    }
    return total;
}

int connectClient(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        std::this_thread::sleep_for(10ms);
    }
    std::fprintf(stderr, "cannot connect to norrik\n");
    std::exit(1);
}

struct Client {
    int fd;
    std::string pending;
    long lastSeen = -1;
};

double percentile(std::vector<double>& values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * (values.size() - 1));
    return values[index];
}

void runOnce(int clientCount, int events, int idleSeconds) {
    char dirTemplate[] = "/tmp/norrik-bench-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    const std::string fifo = dir + "/events";
    ::mkfifo(fifo.c_str(), 0600);
    const std::uint16_t port = freePort();

    const std::string norrik = siblingPath("norrik");
    std::vector<std::string> args{norrik,  "-port",   std::to_string(port), "-password",
                                  "bench", "-source", "script:" + fifo};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, norrik.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", norrik.c_str());
        std::exit(1);
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);

    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Client> clients;
    clients.reserve(clientCount);
    const auto block = telvorin::wire::makePasswordBlock("bench");
    for (int i = 0; i < clientCount; ++i) {
        const int fd = connectClient(port);
        ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        clients.push_back({fd, {}, -1});
        epoll_event interest{};
        interest.events = EPOLLIN;
        interest.data.u32 = static_cast<std::uint32_t>(i);
        ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &interest);
    }

    std::vector<Clock::time_point> written(events + 1);
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(clientCount) * events);
    std::vector<epoll_event> ready(1024);

    // Reads whatever arrived; returns how many clients have now seen event `number`.
    auto receive = [&](long number, int& seenCount, bool record) {
        const int count = ::epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), 100);
        const auto now = Clock::now();
        for (int r = 0; r < count; ++r) {
            Client& client = clients[ready[r].data.u32];
            char chunk[4096];
            ssize_t got;
            while ((got = ::recv(client.fd, chunk, sizeof chunk, 0)) > 0)
                client.pending.append(chunk, static_cast<std::size_t>(got));
            std::size_t end;
            while ((end = client.pending.find("\r\n")) != std::string::npos) {
                const std::string line = client.pending.substr(0, end);
                client.pending.erase(0, end + 2);
                if (!line.starts_with("RFC4:"))
                    continue;
                const long seen =
                    std::strtol(line.c_str() + line.rfind('\t', line.size() - 2) + 1, nullptr, 10);
                if (seen == number && client.lastSeen != number) {
                    ++seenCount;
                    if (record)
                        latencies.push_back(
                            std::chrono::duration<double, std::milli>(now - written[number])
                                .count());
                }
                client.lastSeen = seen;
            }
        }
    };
    auto store = [&](long number) {
        const std::string line = "recvrf\tbench\tkey\t0\t" + std::to_string(number) + "\n";
        written[number] = Clock::now();
        [[maybe_unused]] auto w = ::write(writer, line.data(), line.size());
    };

    // Until every client is past its password check, an event may not reach all of them.
    for (long warmup = 0;; ++warmup) {
        const long number = 0;
        int seen = 0;
        for (auto& client : clients)
            client.lastSeen = -1;
        store(number);
        const auto deadline = Clock::now() + 200ms;
        while (seen < clientCount && Clock::now() < deadline)
            receive(number, seen, false);
        if (seen == clientCount)
            break;
        if (warmup > 100) {
            std::fprintf(stderr, "clients never all authenticated\n");
            std::exit(1);
        }
    }

    for (long number = 1; number <= events; ++number) {
        int seen = 0;
        store(number);
        const auto deadline = Clock::now() + 2s;
        while (seen < clientCount && Clock::now() < deadline)
            receive(number, seen, true);
        std::this_thread::sleep_for(2ms);
    }
    const auto delivered = latencies.size();

    long idleSwitches = -1;
    if (idleSeconds > 0) {
        const long before = voluntarySwitches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        idleSwitches = voluntarySwitches(pid) - before;
    }
    const long peakKb = statusField(pid, "", "VmHWM:");

    std::printf("%6d clients: latency ms p50 %.3f  p99 %.3f  max %.3f  (%zu/%ld delivered)",
                clientCount, percentile(latencies, 0.50), percentile(latencies, 0.99),
                percentile(latencies, 1.0), delivered, static_cast<long>(clientCount) * events);
    if (idleSeconds > 0)
        std::printf("  idle wake-ups/s %.2f", static_cast<double>(idleSwitches) / idleSeconds);
    std::printf("  peak RSS %.1f MB\n", peakKb / 1024.0);
    std::fflush(stdout);

    for (auto& client : clients)
        ::close(client.fd);
    ::close(poller);
    ::close(writer);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::unlink(fifo.c_str());
    ::rmdir(dir.c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts{1, 100, 1000};
    int events = 200;
    int idleSeconds = 10;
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
        }
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::signal(SIGPIPE, SIG_IGN);

    std::printf("norrik delivery benchmark: %d events per run, idle %d s\n", events, idleSeconds);
    for (int count : counts)
        runOnce(count, events, idleSeconds);
    return 0;
}
