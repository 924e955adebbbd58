#include "mosquitto_broker.h"

#include "tcp_client.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace telvorin::test {
namespace {

constexpr const char* kMosquitto = "/usr/sbin/mosquitto";

bool run(const std::string& program, std::vector<std::string> args) {
    Process process(program, std::move(args), true);
    process.output();
    return process.wait() == 0;
}

} // namespace

MosquittoBroker::MosquittoBroker(Options options)
    : m_options(std::move(options)), m_port(freePort()) {
    std::ofstream config(m_dir.file("mosquitto.conf"));
    config << "listener " << m_port << " 127.0.0.1\n"
           << "persistence false\n"
           << "log_dest file " << m_dir.file("broker.log") << "\n";
    // Run as root, mosquitto would become the user "mosquitto", who cannot read our files.
    if (const passwd* self = ::getpwuid(::geteuid()))
        config << "user " << self->pw_name << "\n";
    if (m_options.user.empty()) {
        config << "allow_anonymous true\n";
    } else {
        const std::string passwords = m_dir.file("passwords");
        EXPECT_TRUE(run("/usr/bin/mosquitto_passwd",
                        {"-c", "-b", passwords, m_options.user, m_options.password}));
        std::filesystem::permissions(passwords, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
        config << "allow_anonymous false\npassword_file " << passwords << "\n";
    }
    if (m_options.tls) {
        EXPECT_TRUE(makeCertificates());
        config << "cafile " << caFile() << "\ncertfile " << m_dir.file("server.crt") << "\nkeyfile "
               << m_dir.file("server.key") << "\n";
    }
    config.close();
    EXPECT_TRUE(start()) << "mosquitto did not start on port " << m_port;
}

MosquittoBroker::~MosquittoBroker() {
    stop();
}

std::string MosquittoBroker::url() const {
    return std::string(m_options.tls ? "mqtts" : "mqtt") + "://127.0.0.1:" + std::to_string(m_port);
}

bool MosquittoBroker::makeCertificates() {
    const std::string dir = m_dir.path().string() + "/";
    const std::vector<std::string> curve{"-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes"};
    auto ca = curve;
    ca.insert(ca.begin(), {"req", "-x509"});
    ca.insert(ca.end(), {"-keyout", dir + "ca.key", "-out", dir + "ca.crt", "-days", "2", "-subj",
                         "/CN=Telvorin test CA"});
    auto request = curve;
    request.insert(request.begin(), "req");
    request.insert(request.end(), {"-keyout", dir + "server.key", "-out", dir + "server.csr",
                                   "-subj", "/CN=127.0.0.1"});
    std::ofstream(dir + "server.ext") << "subjectAltName=IP:127.0.0.1\n";
    return run("/usr/bin/openssl", ca) && run("/usr/bin/openssl", request) &&
           run("/usr/bin/openssl",
               {"x509", "-req", "-in", dir + "server.csr", "-CA", dir + "ca.crt", "-CAkey",
                dir + "ca.key", "-CAcreateserial", "-out", dir + "server.crt", "-days", "2",
                "-extfile", dir + "server.ext"});
}

bool MosquittoBroker::start() {
    stop();
    m_process = std::make_unique<Process>(
        kMosquitto, std::vector<std::string>{"-c", m_dir.file("mosquitto.conf")}, false, false,
        m_dir.file("broker.stderr"));
    for (int attempt = 0; attempt < 500 && m_process->running(); ++attempt) {
        if (TcpClient(m_port).connected())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void MosquittoBroker::stop() {
    if (!m_process)
        return;
    resume();
    m_process->signal(SIGTERM);
    m_process->wait();
    m_process.reset();
}

void MosquittoBroker::pause() {
    if (m_process)
        m_process->signal(SIGSTOP);
}

void MosquittoBroker::resume() {
    if (m_process)
        m_process->signal(SIGCONT);
}

} // namespace telvorin::test
