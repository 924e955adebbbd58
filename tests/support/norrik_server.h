#pragma once

#include "process.h"
#include "tcp_client.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin::test {

// A folder of the test's own under /tmp, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const char* name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A norrik process on a port of its own (`args` without "-port"), and clients of it; its
// standard error goes to `errorFile` when one is named.
class NorrikServer {
public:
    explicit NorrikServer(std::vector<std::string> args = {}, const std::string& errorFile = {});

    std::uint16_t port() const { return m_port; }
    Process& process() { return *m_process; }

    // A client that has read the greeting and sent its password block.
    std::unique_ptr<TcpClient> connect(std::string_view password = "");

private:
    std::uint16_t m_port;
    std::unique_ptr<Process> m_process;
};

// Opens `fifo` for writing once `reader` has it open for reading (a blocking write end);
// -1 when the reader ended first, so that a dead server fails a test instead of hanging it.
int openFifoWriter(const std::string& fifo, Process& reader);

// norrik fed through a FIFO: `fifo` is made, norrik reads it as `source` ("script:" and
// the FIFO when empty) with `args` besides, and write() feeds it.
class FedNorrik {
public:
    FedNorrik(std::string fifo, std::vector<std::string> args, std::string source = {});
    ~FedNorrik();
    FedNorrik(const FedNorrik&) = delete;
    FedNorrik& operator=(const FedNorrik&) = delete;

    // norrik runs and has opened the FIFO.
    bool ready() const { return m_writer >= 0; }
    std::uint16_t port() const { return m_server->port(); }
    std::unique_ptr<TcpClient> connect(std::string_view password = "") {
        return m_server->connect(password);
    }
    // All of `bytes` into the FIFO; false when that could not be.
    bool write(std::string_view bytes);

private:
    std::unique_ptr<NorrikServer> m_server;
    int m_writer = -1;
};

} // namespace telvorin::test
