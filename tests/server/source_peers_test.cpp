// The real sources against their peers, watched from where users meet them: a client of
// a real norrik. mochad and the CM11A are played by the test (a TCP server writing
// mochad's lines, a pseudo-terminal answering as the interface); lircd is the real one.

#include "support/norrik_server.h"
#include "support/process.h"
#include "support/tcp_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace telvorin {
namespace {

using test::kPatience;
using test::Process;
using test::TcpClient;
using namespace std::chrono_literals;

// Waits up to `patience` for `fd` to become readable.
bool readable(int fd, std::chrono::milliseconds patience) {
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, static_cast<int>(patience.count())) > 0;
}

// A norrik process with these sources, and clients of it (its password is empty).
class Norrik : public test::NorrikServer {
public:
    explicit Norrik(const std::vector<std::string>& sources)
        : NorrikServer(sourceArguments(sources)) {}

    bool running() { return process().running(); }
    void signal(int number) { process().signal(number); }
    std::optional<int> wait() { return process().wait(); }

private:
    static std::vector<std::string> sourceArguments(const std::vector<std::string>& sources) {
        std::vector<std::string> args;
        for (const auto& spec : sources) {
            args.push_back("-source");
            args.push_back(spec);
        }
        return args;
    }
};

// Makes the peer report an event again and again until the client sees its line: the
// client may still be on its way past the password check, and the source may still be
// connecting to its peer. Lines of other events on the way are passed over.
void syncOn(TcpClient& client, const std::function<void()>& report, const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        report();
        while (auto got = client.readLine(100ms)) {
            if (*got == line)
                return;
        }
    }
    FAIL() << "never received " << line;
}

// The next line that is not `skipped` (left over from syncOn).
std::optional<std::string> nextLineBut(TcpClient& client, const std::string& skipped) {
    while (auto line = client.readLine()) {
        if (*line != skipped)
            return line;
    }
    return std::nullopt;
}

// --- mochad -------------------------------------------------------------------------

// Plays mochad: a TCP server on 127.0.0.1 that writes every line to every client, as
// mochad does (on the default port, another test's norrik may be among them).
class MochadStandIn {
public:
    explicit MochadStandIn(std::uint16_t port = 0) { listen(port); }
    ~MochadStandIn() { closeAll(); }

    bool listening() const { return m_listener >= 0; }
    std::uint16_t port() const { return m_port; }

    // Waits for a client to connect.
    bool acceptPeer(std::chrono::milliseconds patience = kPatience) {
        if (!readable(m_listener, patience))
            return false;
        acceptPending();
        return !m_peers.empty();
    }

    void send(std::string_view text) {
        acceptPending();
        for (int peer : m_peers) {
            std::string_view rest = text;
            while (!rest.empty()) {
                const ssize_t sent = ::send(peer, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                rest.remove_prefix(static_cast<std::size_t>(sent));
            }
        }
    }

    // mochad stopped and started again on the same port.
    void restart() {
        const auto port = m_port;
        closeAll();
        listen(port);
    }

private:
    void listen(std::uint16_t port) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0) {
            ::close(m_listener);
            m_listener = -1;
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    void acceptPending() {
        while (readable(m_listener, 0ms)) {
            const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                return;
            m_peers.push_back(peer);
        }
    }

    void closeAll() {
        for (int peer : m_peers)
            ::close(peer);
        m_peers.clear();
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
    }

    int m_listener = -1;
    std::vector<int> m_peers;
    std::uint16_t m_port = 0;
};

const std::string kMochadSync = "12/07 20:49:00 Rx PL House: P Func: Status request\n";
const std::string kMochadSyncLine = "PLC2:\tP\tStatus request\r\n";

class MochadPeer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_mochad.listening());
        m_norrik = std::make_unique<Norrik>(
            std::vector<std::string>{"mochad:127.0.0.1:" + std::to_string(m_mochad.port())});
        m_client = m_norrik->connect();
        ASSERT_TRUE(m_client);
        ASSERT_TRUE(m_mochad.acceptPeer()) << "norrik never connected to mochad";
        syncOn(
            *m_client, [this] { m_mochad.send(kMochadSync); }, kMochadSyncLine);
    }

    std::optional<std::string> lineFor(std::string_view mochadLines) {
        m_mochad.send(mochadLines);
        return nextLineBut(*m_client, kMochadSyncLine);
    }

    MochadStandIn m_mochad;
    std::unique_ptr<Norrik> m_norrik;
    std::unique_ptr<TcpClient> m_client;
};

TEST_F(MochadPeer, RadioAndPowerLineEventsReachClients) {
    // mochad repeats a received radio command onto the power line and echoes it as Tx.
    EXPECT_EQ(lineFor("12/07 20:49:10 Rx RF HouseUnit: C3 Func: Off\n"
                      "12/07 20:49:10 Tx PL HouseUnit: C3\n"
                      "12/07 20:49:10 Tx PL House: C Func: Off\n"),
              "RFC4:\tC3\tOff\t0\t\r\n");
    EXPECT_EQ(lineFor("12/07 20:49:11 Rx PL HouseUnit: A1\n"
                      "12/07 20:49:11 Rx PL House: A Func: Dim(5)\n"),
              "PLC3:\tA1\tDim\t5\r\n");
    EXPECT_EQ(lineFor("12/07 20:49:12 Rx RFSEC Addr: C6:1B:00 Func: Motion_alert_MS10A\n"),
              "RFC4:\tC6:1B:00\tMotion_alert_MS10A\t0\t\r\n");
    EXPECT_EQ(lineFor("12/07 20:49:13 Rx RFCAM A CAMUP\n"), "RFC4:\tA\tCAMUP\t0\t\r\n");
    EXPECT_EQ(lineFor("12/07 20:49:14 Rx PL House: B Func: All units off\n"),
              "PLC2:\tB\tAll units off\r\n");
}

// Two addresses and one function are two events at once; neither may be lost.
TEST_F(MochadPeer, EveryUnitOfOneFunctionReachesClients) {
    for (int round = 0; round < 20; ++round) {
        m_mochad.send("12/07 20:49:11 Rx PL HouseUnit: A1\n"
                      "12/07 20:49:11 Rx PL HouseUnit: A2\n"
                      "12/07 20:49:11 Rx PL House: A Func: On\n");
        ASSERT_EQ(nextLineBut(*m_client, kMochadSyncLine), "PLC2:\tA1\tOn\r\n") << round;
        ASSERT_EQ(nextLineBut(*m_client, kMochadSyncLine), "PLC2:\tA2\tOn\r\n") << round;
    }
}

TEST_F(MochadPeer, AHeldButtonArrivesAsAPressAndItsRepeats) {
    // Sent at once, the three frames arrive well within the repeat window.
    m_mochad.send("12/07 20:49:10 Rx RF House: J Func: Bright\n"
                  "12/07 20:49:10 Rx RF House: J Func: Bright\n"
                  "12/07 20:49:10 Rx RF House: J Func: Bright\n");
    EXPECT_TRUE(m_client->readUntil("RFC4:\tJ\tBright\t2\t\r\n"));
}

TEST_F(MochadPeer, ReconnectsWhenMochadRestarts) {
    EXPECT_EQ(lineFor("12/07 20:49:10 Rx RF HouseUnit: C3 Func: On\n"), "RFC4:\tC3\tOn\t0\t\r\n");
    m_mochad.restart();
    ASSERT_TRUE(m_mochad.acceptPeer()) << "norrik never came back";
    syncOn(
        *m_client, [this] { m_mochad.send(kMochadSync); }, kMochadSyncLine);
    EXPECT_EQ(lineFor("12/07 20:50:10 Rx RF HouseUnit: C4 Func: On\n"), "RFC4:\tC4\tOn\t0\t\r\n");
    // Clients stayed connected all along.
    EXPECT_TRUE(m_norrik->running());
}

TEST_F(MochadPeer, GarbageOnTheLineIsSkipped) {
    std::mt19937 random(8);
    std::string garbage;
    for (int i = 0; i < 20000; ++i)
        garbage += static_cast<char>(random() & 0xFF);
    m_mochad.send(garbage);
    // A line far longer than any of mochad's is dropped whole, event-like tail and all.
    m_mochad.send("\n" + std::string(200000, 'x') + " Rx RF HouseUnit: C3 Func: On\n");
    const char binary[] = "Rx \0RF HouseUnit: C3 Func: On\n\xff\xfe\0\r\n";
    m_mochad.send(std::string_view(binary, sizeof binary - 1));
    EXPECT_EQ(lineFor("12/07 20:49:10 Rx RF HouseUnit: C5 Func: On\n"), "RFC4:\tC5\tOn\t0\t\r\n");
    EXPECT_TRUE(m_norrik->running());
}

// Without -source, norrik listens to mochad at localhost:1099 (and to lircd).
TEST(NorrikDefaults, ListensToMochadAtItsDefaultAddress) {
    MochadStandIn mochad(1099);
    if (!mochad.listening())
        GTEST_SKIP() << "port 1099 is taken here";
    Norrik norrik({});
    auto client = norrik.connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(mochad.acceptPeer()) << "norrik never connected to localhost:1099";
    syncOn(
        *client, [&] { mochad.send(kMochadSync); }, kMochadSyncLine);
    mochad.send("Rx RF HouseUnit: A1 Func: On\n");
    EXPECT_EQ(nextLineBut(*client, kMochadSyncLine), "RFC4:\tA1\tOn\t0\t\r\n");
}

TEST(NorrikDefaults, EndsCleanlyWhateverItsSourcesAreDoing) {
    MochadStandIn mochad;
    ASSERT_TRUE(mochad.listening());
    test::TempDir dir;
    // One source connected (by the name localhost), two whose peers are not there.
    Norrik norrik({"mochad:localhost:" + std::to_string(mochad.port()),
                   "lirc:" + dir.file("no-lircd"), "cm11a:" + dir.file("no-port")});
    auto client = norrik.connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(mochad.acceptPeer());
    norrik.signal(SIGTERM);
    EXPECT_EQ(norrik.wait(), 0);
}

TEST(NorrikDefaults, HelpListsTheSources) {
    Process help("norrik", {"--help"}, true);
    EXPECT_EQ(help.wait(), 0);
    const auto text = help.output();
    for (const char* form :
         {"mochad[:HOST[:PORT]]", "lirc[:SOCKET]", "cm11a:DEVICE", "script:PATH", "demo"})
        EXPECT_NE(text.find(form), std::string::npos) << form;
}

// --- CM11A --------------------------------------------------------------------------

// Plays the CM11A on the far side of a pseudo-terminal, reached by norrik through a
// symbolic link, as a udev link names a USB serial adapter.
class FakeCm11a {
public:
    explicit FakeCm11a(std::string link) : m_link(std::move(link)) { plugIn(); }
    ~FakeCm11a() { unplug(); }

    bool plugged() const { return m_master >= 0; }

    // A new port under the same name, as when the adapter is plugged in again.
    void plugIn() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        const std::string slave = ::ptsname(m_master);
        // Raw from the start, so that no byte waits for a line end before norrik sets
        // the port up.
        m_slave = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios settings{};
        ::tcgetattr(m_slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(m_slave, TCSANOW, &settings);
        const std::string temporary = m_link + ".new";
        ::unlink(temporary.c_str());
        if (::symlink(slave.c_str(), temporary.c_str()) == 0)
            ::rename(temporary.c_str(), m_link.c_str());
    }

    void unplug() {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        m_master = m_slave = -1;
    }

    void write(std::initializer_list<int> bytes) {
        std::string data;
        for (int b : bytes)
            data += static_cast<char>(b);
        writeRaw(data);
    }
    void writeRaw(std::string_view data) {
        while (!data.empty()) {
            const ssize_t written = ::write(m_master, data.data(), data.size());
            if (written <= 0)
                return;
            data.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // What norrik sent: exactly `count` bytes, or fewer when they do not come in time.
    std::string read(std::size_t count, std::chrono::milliseconds patience = kPatience) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readable(m_master, left))
                break;
            char chunk[64];
            const ssize_t n = ::read(m_master, chunk, std::min(sizeof chunk, count - got.size()));
            if (n <= 0)
                break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Drops whatever norrik sent so far.
    void drain() {
        while (readable(m_master, 0ms)) {
            char chunk[256];
            if (::read(m_master, chunk, sizeof chunk) <= 0)
                return;
        }
    }

    // One poll and upload: polls, as the interface does, until norrik answers 0xC3
    // (about once a second on the real one; faster here), then sends the upload.
    bool upload(std::initializer_list<int> bytes) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            drain();
            write({0x5A});
            if (read(1, 50ms) == "\xC3") {
                write(bytes);
                return true;
            }
        }
        return false;
    }

private:
    std::string m_link;
    int m_master = -1;
    int m_slave = -1;
};

const std::string kCm11aSyncLine = "PLC2:\tP\tStatus request\r\n";

class Cm11aPeer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_interface.plugged());
        m_norrik = std::make_unique<Norrik>(std::vector<std::string>{"cm11a:" + m_link});
        m_client = m_norrik->connect();
        ASSERT_TRUE(m_client);
        sync();
    }

    // "P Status request", with no unit addressed.
    void sync() {
        syncOn(
            *m_client,
            [this] {
                m_interface.upload({0x02, 0x01, 0xCF});
            },
            kCm11aSyncLine);
    }

    std::optional<std::string> lineFor(std::initializer_list<int> upload) {
        if (!m_interface.upload(upload))
            return std::nullopt;
        return nextLineBut(*m_client, kCm11aSyncLine);
    }

    test::TempDir m_dir;
    std::string m_link = m_dir.file("cm11a");
    FakeCm11a m_interface{m_link};
    std::unique_ptr<Norrik> m_norrik;
    std::unique_ptr<TcpClient> m_client;
};

TEST_F(Cm11aPeer, UploadsReachClientsAsPowerLineEvents) {
    EXPECT_EQ(lineFor({0x03, 0x02, 0x66, 0x62}), "PLC2:\tA1\tOn\r\n");
    // B6 and B7 addressed, then B Bright by 88/210, 9 of 22 dim steps: one event per unit.
    m_interface.upload({0x05, 0x04, 0xE9, 0xE5, 0xE5, 0x58});
    EXPECT_TRUE(m_client->readUntil("PLC3:\tB7\tBright\t9\r\n"));
}

TEST_F(Cm11aPeer, AnswersTheClockRequestAndKeepsWorking) {
    // After a power failure the interface asks for the time until it gets it. Answers to
    // polls that syncing repeated may still wait to be read.
    m_interface.drain();
    m_interface.write({0xA5});
    const std::string download = m_interface.read(7);
    ASSERT_EQ(download.size(), 7u);
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(download[i]); };
    EXPECT_EQ(byte(0), 0x9B);
    EXPECT_LT(byte(1), 60);  // seconds
    EXPECT_LT(byte(2), 120); // minutes, with the hour's lowest bit
    EXPECT_LT(byte(3), 12);  // hours / 2
    EXPECT_EQ(std::popcount(static_cast<unsigned>(byte(5) & 0x7F)), 1); // one weekday
    int checksum = 0;
    for (int i = 1; i < 7; ++i)
        checksum += byte(i);
    m_interface.write({checksum & 0xFF});
    EXPECT_EQ(m_interface.read(1), std::string(1, '\0'));
    m_interface.write({0x55});
    EXPECT_EQ(lineFor({0x03, 0x02, 0x2E, 0x23}), "PLC2:\tC2\tOff\r\n");
}

TEST_F(Cm11aPeer, OpensThePortAgainWhenItComesBack) {
    EXPECT_EQ(lineFor({0x03, 0x02, 0x66, 0x62}), "PLC2:\tA1\tOn\r\n");
    m_interface.unplug();
    m_interface.plugIn();
    ASSERT_TRUE(m_interface.plugged());
    sync();
    EXPECT_EQ(lineFor({0x03, 0x02, 0x6E, 0x63}), "PLC2:\tA2\tOff\r\n");
    EXPECT_TRUE(m_norrik->running());
}

TEST_F(Cm11aPeer, GarbageOnTheLineIsSurvived) {
    std::mt19937 random(11);
    std::string garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>(random() & 0xFF);
    m_interface.writeRaw(garbage);
    // Whatever state the garbage left the exchange in, the interface's polls bring it
    // back, and events flow again.
    sync();
    // Units the garbage happened to address may get the Off too; A1 must.
    ASSERT_TRUE(m_interface.upload({0x03, 0x02, 0x66, 0x63}));
    EXPECT_TRUE(m_client->readUntil("PLC2:\tA1\tOff\r\n"));
    EXPECT_TRUE(m_norrik->running());
}

// --- lircd --------------------------------------------------------------------------

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "") + ":/usr/sbin:/usr/bin:/sbin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        const auto candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// A real lircd without hardware: it reads no receiver and takes presses by SIMULATE.
class Lircd {
public:
    explicit Lircd(const test::TempDir& dir)
        : m_socket(dir.file("lircd")), m_options(dir.file("lirc_options.conf")),
          m_remote(dir.file("myremote.conf")), m_pid(dir.file("lircd.pid")),
          m_log(dir.file("lircd.log")) {
        std::ofstream(m_options) << "[lircd]\nnodaemon = True\n";
        std::ofstream(m_remote) << "begin remote\n"
                                   "  name  myremote\n"
                                   "  bits  16\n"
                                   "  eps   30\n"
                                   "  aeps  100\n"
                                   "  one   0 0\n"
                                   "  zero  0 0\n"
                                   "  gap   100000\n"
                                   "  begin codes\n"
                                   "    KEY_UP    0x0001\n"
                                   "    KEY_DOWN  0x0002\n"
                                   "  end codes\n"
                                   "end remote\n";
    }

    const std::string& socket() const { return m_socket; }

    bool start() {
        const auto lircd = findProgram("lircd");
        if (lircd.empty())
            return false;
        m_process = std::make_unique<Process>(
            lircd, std::vector<std::string>{"--nodaemon", "-O", m_options, "--driver=file",
                                            "--device=/dev/null", "--output=" + m_socket,
                                            "--pidfile=" + m_pid, "--allow-simulate",
                                            "--logfile=" + m_log, m_remote});
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (std::filesystem::exists(m_socket) && simulate("0000000000000000 00 KEY_UP none"))
                return true;
            if (!m_process->running())
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    void stop() {
        m_process->signal(SIGTERM);
        m_process->wait();
        std::filesystem::remove(m_socket);
    }

    // irsend, as a user injects a press.
    bool simulate(const std::string& press) const {
        static const auto irsend = findProgram("irsend");
        Process send(irsend, {"-d", m_socket, "SIMULATE", press}, true);
        return send.wait() == 0;
    }

private:
    std::string m_socket, m_options, m_remote, m_pid, m_log;
    std::unique_ptr<Process> m_process;
};

const std::string kLircSyncLine = "RFC4:\tmyremote\tKEY_DOWN\t0\t0000000000000002\r\n";

class LircPeer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(findProgram("lircd").empty() || findProgram("irsend").empty())
            << "lircd and irsend come with Debian's lirc package (tools/setup.sh installs it)";
        ASSERT_TRUE(m_lircd.start()) << "lircd did not start; see its log";
        m_norrik = std::make_unique<Norrik>(std::vector<std::string>{"lirc:" + m_lircd.socket()});
        m_client = m_norrik->connect();
        ASSERT_TRUE(m_client);
        sync();
    }

    void sync() {
        syncOn(
            *m_client, [this] { m_lircd.simulate("0000000000000002 00 KEY_DOWN myremote"); },
            kLircSyncLine);
    }

    std::optional<std::string> lineFor(const std::string& press) {
        EXPECT_TRUE(m_lircd.simulate(press));
        return nextLineBut(*m_client, kLircSyncLine);
    }

    test::TempDir m_dir;
    Lircd m_lircd{m_dir};
    std::unique_ptr<Norrik> m_norrik;
    std::unique_ptr<TcpClient> m_client;
};

TEST_F(LircPeer, PressesAndRepeatsReachClients) {
    EXPECT_EQ(lineFor("0000000000000001 00 KEY_UP myremote"),
              "RFC4:\tmyremote\tKEY_UP\t0\t0000000000000001\r\n");
    // lircd's repeat count is hexadecimal; clients get it in decimal.
    EXPECT_EQ(lineFor("0000000000000001 0a KEY_UP myremote"),
              "RFC4:\tmyremote\tKEY_UP\t10\t0000000000000001\r\n");
}

TEST_F(LircPeer, ReconnectsWhenLircdRestarts) {
    EXPECT_EQ(lineFor("0000000000000001 00 KEY_UP myremote"),
              "RFC4:\tmyremote\tKEY_UP\t0\t0000000000000001\r\n");
    m_lircd.stop();
    ASSERT_TRUE(m_lircd.start());
    sync();
    EXPECT_EQ(lineFor("0000000000000001 01 KEY_UP myremote"),
              "RFC4:\tmyremote\tKEY_UP\t1\t0000000000000001\r\n");
}

} // namespace
} // namespace telvorin
