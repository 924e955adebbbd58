#include "norrik_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace telvorin::test {

using namespace std::chrono_literals;

TempDir::TempDir() {
    char name[] = "/tmp/telvorin-test-XXXXXX";
    if (::mkdtemp(name))
        m_path = name;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

NorrikServer::NorrikServer(std::vector<std::string> args, const std::string& errorFile)
    : m_port(freePort()) {
    args.insert(args.begin(), {"-port", std::to_string(m_port)});
    m_process = std::make_unique<Process>("norrik", args, false, false, errorFile);
}

std::unique_ptr<TcpClient> NorrikServer::connect(std::string_view password) {
    for (int attempt = 0; attempt < 500 && m_process->running(); ++attempt) {
        auto client = std::make_unique<TcpClient>(m_port);
        if (client->connected()) {
            client->readGreeting();
            client->sendPasswordBlock(password);
            return client;
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "norrik does not listen on port " << m_port;
    return nullptr;
}

int openFifoWriter(const std::string& fifo, Process& reader) {
    for (int attempt = 0; attempt < 1000 && reader.running(); ++attempt) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, 0);
            return fd;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

FedNorrik::FedNorrik(std::string fifo, std::vector<std::string> args, std::string source) {
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        ADD_FAILURE() << "cannot make the FIFO " << fifo;
        return;
    }
    args.insert(args.end(), {"-source", source.empty() ? "script:" + fifo : source});
    m_server = std::make_unique<NorrikServer>(std::move(args));
    m_writer = openFifoWriter(fifo, m_server->process());
}

FedNorrik::~FedNorrik() {
    m_server.reset();
    if (m_writer >= 0)
        ::close(m_writer);
}

bool FedNorrik::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_writer, bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace telvorin::test
