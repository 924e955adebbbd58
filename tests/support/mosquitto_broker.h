#pragma once

#include "norrik_server.h"
#include "process.h"

#include <cstdint>
#include <memory>
#include <string>

namespace telvorin::test {

// A real mosquitto on a free 127.0.0.1 port, with a configuration file of its own in a
// temporary folder; stopped with the object.
class MosquittoBroker {
public:
    struct Options {
        // A user the broker knows (by its password file); anonymous clients are refused.
        std::string user;
        std::string password;
        // TLS with a certificate for 127.0.0.1 from a CA of the test's own (caFile()).
        bool tls = false;
    };

    MosquittoBroker() : MosquittoBroker(Options{}) {}
    explicit MosquittoBroker(Options options);
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    std::uint16_t port() const { return m_port; }
    // mqtt://127.0.0.1:PORT, or mqtts:// with TLS.
    std::string url() const;
    std::string caFile() const { return m_dir.file("ca.crt"); }
    const TempDir& dir() const { return m_dir; }

    // Starts it (again, on the same port, with nothing retained) and waits until it takes
    // connections; false when it does not.
    bool start();
    void stop();
    // Freezes and thaws it, as a broker that does not keep up.
    void pause();
    void resume();

private:
    bool makeCertificates();

    Options m_options;
    TempDir m_dir;
    std::uint16_t m_port;
    std::unique_ptr<Process> m_process;
};

} // namespace telvorin::test
