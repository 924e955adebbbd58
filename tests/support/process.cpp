#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace telvorin::test {

std::string binaryPath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return program;
    const char* dir = std::getenv("TELVORIN_BIN_DIR");
    return std::string(dir ? dir : ".") + "/" + program;
}

Process::Process(const std::string& program, std::vector<std::string> args, bool captureOutput,
                 bool captureErrors, const std::string& errorFile) {
    const std::string path = binaryPath(program);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // The child writes why it could not start here; a successful exec closes it.
    int startFds[2] = {-1, -1};
    if (::pipe2(startFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only calls that are safe between fork and exec in a threaded program. The child
        // ends with the test even when the test dies, as on a sanitizer's finding: else it
        // would live on and keep the test's output open, and ctest would wait for it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (captureOutput) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            if (captureErrors)
                ::dup2(pipeFds[1], STDERR_FILENO);
        }
        if (!errorFile.empty() && !(captureOutput && captureErrors)) {
            const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0)
                ::dup2(fd, STDERR_FILENO);
        }
        ::execve(path.c_str(), argv.data(), environ);
        const int error = errno;
        [[maybe_unused]] const auto written = ::write(startFds[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(startFds[1]);
    if (captureOutput) {
        ::close(pipeFds[1]);
        m_outputFd = pipeFds[0];
    }
    int error = 0;
    const bool failed = m_pid < 0 || ::read(startFds[0], &error, sizeof error) > 0;
    ::close(startFds[0]);
    if (failed) {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
    }
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

Process::~Process() {
    if (running()) {
        signal(SIGKILL);
        wait();
    }
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    if (m_outputFd >= 0)
        ::close(m_outputFd);
}

void Process::signal(int number) const {
    ::kill(m_pid, number);
}

std::optional<int> Process::wait(std::chrono::milliseconds patience) {
    if (m_status)
        return m_status;
    pollfd exited{m_pidFd, POLLIN, 0};
    if (::poll(&exited, 1, static_cast<int>(patience.count())) <= 0)
        return std::nullopt;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
}

bool Process::running() {
    return !wait(std::chrono::milliseconds(0)).has_value();
}

std::optional<std::string> Process::readLine(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        const auto end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            m_output += line + "\n";
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (m_outputFd < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd ready{m_outputFd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(m_outputFd, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string Process::output() {
    if (m_outputFd >= 0) {
        char chunk[4096];
        ssize_t got;
        while ((got = ::read(m_outputFd, chunk, sizeof chunk)) > 0)
            m_output.append(chunk, static_cast<std::size_t>(got));
        ::close(m_outputFd);
        m_outputFd = -1;
    }
    m_output += m_pending;
    m_pending.clear();
    return m_output;
}

} // namespace telvorin::test
