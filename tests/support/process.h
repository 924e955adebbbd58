#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace telvorin::test {

// A child process of the test, killed when the object goes away if still running.
class Process {
public:
    // `program` is looked up in TELVORIN_BIN_DIR when it has no slash. With `errorFile`,
    // standard error goes to that file.
    explicit Process(const std::string& program, std::vector<std::string> args = {},
                     bool captureOutput = false, const std::string& errorFile = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    void signal(int number) const;
    // The exit status, or nullopt while it still runs after `patience`.
    std::optional<int> wait(std::chrono::milliseconds patience = std::chrono::seconds(10));
    bool running();
    // Everything it wrote to standard output, once it has ended.
    std::string output();
    // The next line it writes to standard output (without the newline), as it comes.
    std::optional<std::string>
    readLine(std::chrono::milliseconds patience = std::chrono::seconds(10));

private:
    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_outputFd = -1;
    std::optional<int> m_status;
    std::string m_output;
    std::string m_pending;
};

std::string binaryPath(const std::string& program);

} // namespace telvorin::test
