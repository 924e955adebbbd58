#pragma once

// What the benchmarks share: starting and stopping the programs measured, finding and
// reaching their ports, reading their threads' figures from /proc, and percentiles.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace telvorin::bench {

// A program beside the running benchmark.
inline std::string siblingPath(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

inline std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A number field of /proc/PID[TASK]/status, 0 when missing.
inline long statusField(pid_t pid, const std::string& task, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + task + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return 0;
}

// Voluntary context switches of every thread of the process.
inline long voluntarySwitches(pid_t pid) {
    long total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        total += statusField(pid, "/task/" + task.path().filename().string(),
                             "voluntary_ctxt_switches:");
    return total;
}

// Starts a program, its standard error into `errorFile` when given; ends the benchmark
// when it cannot be started.
inline pid_t spawn(const std::vector<std::string>& args, const char* errorFile = nullptr) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errorFile)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile,
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    return pid;
}

inline void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// A socket connected to `port` on 127.0.0.1 (from the address `from` when given), or -1.
// A non-blocking one may still be connecting.
inline int connectTo(std::uint16_t port, const char* from = nullptr, bool blocking = true) {
    const int fd =
        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
        (!blocking && errno == EINPROGRESS))
        return fd;
    ::close(fd);
    return -1;
}

// Waits up to 5 s for a program just started to listen on `port`.
inline int connectWhenListening(std::uint16_t port) {
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = connectTo(port);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(10ms);
    }
    std::fprintf(stderr, "nothing listens on port %u\n", port);
    std::exit(1);
}

inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

} // namespace telvorin::bench
