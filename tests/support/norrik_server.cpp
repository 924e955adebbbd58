#include "norrik_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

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
    m_process = std::make_unique<Process>("norrik", args, false, errorFile);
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

} // namespace telvorin::test
