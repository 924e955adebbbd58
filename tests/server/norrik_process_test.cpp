/*
 * Starts the norrik server and the norrik-watch client as real child processes, and checks them
 * through TCP connections, exit statuses and captured output. The NorrikProcess fixture makes a
 * FIFO in its own temporary directory. start() passes that FIFO to norrik as a "script:" source
 * and then opens its write end, so a test injects event lines by writing to it and reads the
 * formatted lines back through TcpClient connections. A connection must pass through sync() before
 * its lines are compared exactly, because events written before its password is accepted never
 * reach it. Other tests launch norrik directly: through /bin/sh to read its standard error, or
 * through prlimit to cap its descriptors.
 */
#include "support/norrik_server.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/tcp_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace telvorin {
namespace {

using test::Process;
using test::TcpClient;
using namespace std::chrono_literals;

// A norrik process on a port of its own, fed through a FIFO.
class NorrikProcess : public testing::Test {
protected:
    void SetUp() override {
        m_fifo = m_dir.file("events");
        // The FIFO path lies inside m_dir, so each test has its own; mkfifo fails if the path
        // already exists.
        ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    }
    void TearDown() override {
        m_norrik.reset();
        closeWriter();
    }

    void start(std::vector<std::string> extra = {}) {
        // Closing any earlier writer first lets a test call start() several times without leaking
        // descriptors.
        closeWriter();
        // The source goes ahead of the caller's options, e.g. start({"-password", "K4m"}) runs
        // norrik with "-source script:<fifo> -password K4m".
        extra.insert(extra.begin(), {"-source", "script:" + m_fifo});
        m_norrik = std::make_unique<test::NorrikServer>(extra);
        // The writer is opened only once the server process exists, since a FIFO's writer needs a
        // reader; a negative descriptor fails the test below.
        m_writer = test::openFifoWriter(m_fifo, m_norrik->process());
        ASSERT_GE(m_writer, 0) << "norrik never opened its FIFO";
    }
    void closeWriter() {
        if (m_writer >= 0)
            ::close(m_writer);
        // -1 means no writer is open, so closeWriter can run from both start() and TearDown
        // without closing a descriptor twice.
        m_writer = -1;
    }

    std::unique_ptr<TcpClient> connect(std::string_view password = "") {
        return m_norrik->connect(password);
    }
    std::uint16_t port() const { return m_norrik->port(); }

    void write(const std::string& script) {
        // The whole script must go out in one write call; a short write fails the test instead of
        // being retried, so lines written together arrive as one chunk.
        ASSERT_EQ(::write(m_writer, script.data(), script.size()),
                  static_cast<ssize_t>(script.size()));
    }

    // Until the connection is past its password check, stored events do not reach it; so
    // events are written until one arrives, then one last marker is waited for, after
    // which no stray copy of the earlier ones can follow.
    bool sync(TcpClient& client) {
        bool streaming = false;
        // Each try writes one event and waits 100 ms for any line, so about 10 s in all before
        // giving up.
        for (int attempt = 0; attempt < 100 && !streaming; ++attempt) {
            write("recvrf\tsync\tOn\n");
            streaming = client.readLine(100ms).has_value();
        }
        if (!streaming)
            return false;
        write("recvrf\tmarker\tOn\n");
        // Fields not given come out empty: "recvrf\tmarker\tOn" is expected as
        // "RFC4:\tmarker\tOn\t\t\r\n".
        return client.readUntil("RFC4:\tmarker\tOn\t\t\r\n");
    }

    test::TempDir m_dir;
    std::string m_fifo;
    int m_writer = -1;
    std::unique_ptr<test::NorrikServer> m_norrik;
};

TEST_F(NorrikProcess, EachActionTextGivesItsTag) {
    start({"-password", "K4m"});
    auto client = connect("K4m");
    ASSERT_TRUE(client);
    ASSERT_TRUE(sync(*client));
    // Each pair is a script line and the one line clients should get: the sixth recvrf field and
    // the sixth status field are dropped, and the non-ASCII letter is sent on as a single byte.
    // \x65 is a plain 'e', split off because a hex escape would otherwise swallow it.
    const std::pair<const char*, const char*> cases[] = {
        {"recvrf\tA1\tOn\t0\tcode\tfive\n", "RFC4:\tA1\tOn\t0\tcode\r\n"},
        {"recvplc\tA1\tOn\n", "PLC2:\tA1\tOn\r\n"},
        {"recvplc\tA1\tDim\t40\n", "PLC3:\tA1\tDim\t40\r\n"},
        {"recvplc\tB\tBright\t3\n", "PLC3:\tB\tBright\t3\r\n"},
        {"status\t1\t2\t3\t4\t5\t6\n", "ERR5:\t1\t2\t3\t4\t5\r\n"},
        {"recvrf\tPilot\tWyżej\t2\n", "RFC4:\tPilot\tWy\xBF\x65j\t2\t\r\n"},
    };
    for (const auto& [script, line] : cases) {
        write(script);
        EXPECT_EQ(client->readLine(), line) << script;
    }
}

TEST_F(NorrikProcess, LinesWrittenTogetherAllReachEveryClientInOrder) {
    start();
    auto first = connect();
    auto second = connect();
    ASSERT_TRUE(sync(*first));
    ASSERT_TRUE(sync(*second));
    // Both past every line of the syncs.
    write("recvrf\tboth\tsynced\n");
    // The second client's sync events also reach the first client, so both read up to this shared
    // line before any exact comparison.
    for (auto* client : {first.get(), second.get()})
        ASSERT_TRUE(client->readUntil("RFC4:\tboth\tsynced\t\t\r\n"));
    for (int round = 0; round < 20; ++round) {
        std::string script;
        for (int i = 0; i < 3; ++i)
            script += "recvrf\tA" + std::to_string(i) + "\tOn\t" + std::to_string(round) + "\n";
        write(script);
        for (auto* client : {first.get(), second.get()}) {
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(client->readLine(), "RFC4:\tA" + std::to_string(i) + "\tOn\t" +
                                                  std::to_string(round) + "\t\r\n")
                    << round;
            }
        }
    }
}

TEST_F(NorrikProcess, ExitCommandEndsTheProcessAndCutsEveryone) {
    start();
    auto other = connect();
    auto stopper = connect();
    ASSERT_TRUE(sync(*other));
    ASSERT_TRUE(sync(*stopper));
    // A lone "x" from an accepted client stops the whole server with status 0.
    stopper->send("x");
    EXPECT_EQ(m_norrik->process().wait(), 0);
    EXPECT_TRUE(other->waitClosed());
}

TEST_F(NorrikProcess, StopSignalsEndItCleanly) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        // Each signal gets a fresh server; start() replaces m_norrik.
        start();
        auto client = connect();
        ASSERT_TRUE(sync(*client));
        m_norrik->process().signal(number);
        EXPECT_EQ(m_norrik->process().wait(), 0) << "signal " << number;
        EXPECT_TRUE(client->waitClosed());
        closeWriter();
    }
}

TEST_F(NorrikProcess, PasswordDoesNotShowInTheProcessList) {
    start({"-password", "TopSecret"});
    // Connecting first makes sure the server is up and takes the password before its command line
    // is read.
    ASSERT_TRUE(connect("TopSecret"));
    std::ifstream cmdline("/proc/" + std::to_string(m_norrik->process().pid()) + "/cmdline");
    std::stringstream text;
    text << cmdline.rdbuf();
    // /proc cmdline separates arguments with NUL bytes; find searches across them.
    EXPECT_EQ(text.str().find("TopSecret"), std::string::npos);
    EXPECT_NE(text.str().find("-password"), std::string::npos);
}

std::string commandLineOf(Process& process) {
    std::ifstream cmdline("/proc/" + std::to_string(process.pid()) + "/cmdline");
    std::stringstream text;
    text << cmdline.rdbuf();
    return text.str();
}

// norrik with what it writes to standard error readable by line.
std::unique_ptr<Process> norrikWithErrors(std::vector<std::string> args) {
    // sh runs the binary as $0 with the caller's arguments as $@; exec keeps the shell's pid for
    // norrik, and 2>&1 routes its standard error into the captured output (third argument true).
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", test::binaryPath("norrik")});
    return std::make_unique<Process>("/bin/sh", args, true);
}

TEST_F(NorrikProcess, PasswordFromAPrivateFileWithATrailingNonBreakingSpace) {
    const std::string file = m_dir.file("password");
    // The first line ends in U+00A0 written as UTF-8; the second line must not become part of the
    // password.
    std::ofstream(file) << "ala ma kota\u00a0\nsecond line\n";
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    start({"-password-file", file});
    auto refused = connect("ala ma kota");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->waitClosed());
    // The trailing non-breaking space belongs to the password, so the shorter form above is
    // refused.
    auto client = connect("ala ma kota\xA0"); // the line in Windows-1250
    ASSERT_TRUE(client);
    EXPECT_TRUE(sync(*client));
}

TEST_F(NorrikProcess, PasswordFileOthersMayReadIsRefusedClearly) {
    const std::string file = m_dir.file("password");
    std::ofstream(file) << "K4m\n";
    // 0644 lets other users read the file, which makes norrik exit with status 2 and the message
    // below.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    auto norrik = norrikWithErrors(
        {"-port", std::to_string(test::freePort()), "-password-file", file, "-source", "demo"});
    EXPECT_EQ(norrik->wait(), 2);
    EXPECT_EQ(norrik->output(), "norrik: other users may read or change the password file " + file +
                                    "; make it yours alone with: chmod 600 '" + file + "'\n");
}

TEST_F(NorrikProcess, PasswordFromTheEnvironmentComesBeforeTheCommandLine) {
    {
        // The variable is set only while start() runs; norrik must read it at startup.
        test::ScopedEnv password("NORRIK_PASSWORD", "TopSecret");
        start({"-password", "older"});
    }
    EXPECT_EQ(commandLineOf(m_norrik->process()).find("TopSecret"), std::string::npos);
    // The refused client still connects; the server closes it after the wrong password.
    auto refused = connect("older");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->waitClosed());
    auto client = connect("TopSecret");
    ASSERT_TRUE(client);
    EXPECT_TRUE(sync(*client));
}

// One line on standard error names the address; the passwords tried appear nowhere.
TEST(NorrikGuessing, ReportedOnStandardErrorWithoutThePasswordsTried) {
    const auto port = test::freePort();
    auto norrik =
        norrikWithErrors({"-port", std::to_string(port), "-password", "pw", "-source", "demo"});
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<TcpClient> guess;
        for (int attempt = 0; attempt < 500 && !(guess && guess->connected()); ++attempt) {
            guess = std::make_unique<TcpClient>(port, "127.0.0.2");
            if (!guess->connected())
                std::this_thread::sleep_for(20ms);
        }
        // The greeting is 49 bytes, read before the password block is sent.
        ASSERT_EQ(guess->readGreeting().size(), 49u);
        guess->sendPasswordBlock("Guess" + std::to_string(i));
        EXPECT_TRUE(guess->waitClosed());
    }
    // readLine reads norrik's merged standard error.
    EXPECT_EQ(norrik->readLine(), "norrik: 127.0.0.2: 5 wrong passwords within 1 min: its "
                                  "connections are closed for 1 min");
    TcpClient client(port);
    ASSERT_EQ(client.readGreeting().size(), 49u);
    client.sendPasswordBlock("pw");
    EXPECT_TRUE(client.readLine().has_value()); // the demo remote presses every two seconds
    norrik->signal(SIGTERM);
    EXPECT_EQ(norrik->wait(), 0);
    // The full output is read only after norrik exits.
    EXPECT_EQ(norrik->output().find("Guess"), std::string::npos);
}

TEST_F(NorrikProcess, TakenPortLeavesItRunningWithoutListening) {
    // SOCK_CLOEXEC keeps this socket out of the norrik child; otherwise the port would stay bound
    // after it is closed here.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto port = test::freePort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    Process norrik("norrik", {"-port", std::to_string(port)});
    // wait(500ms) returns no status while the process still runs.
    EXPECT_FALSE(norrik.wait(500ms).has_value()) << "it must keep running";
    ::close(holder);
    // Once the holder closes, nobody listens, since norrik bound nothing.
    EXPECT_FALSE(TcpClient(port).connected());
}

// Connections that never send a password, more than the server has descriptors for, must
// cost those connections only.
TEST(NorrikLimits, RunningOutOfDescriptorsRefusesConnectionsButKeepsServing) {
#ifdef TELVORIN_SANITIZE_UNDEFINED
    // UndefinedBehaviorSanitizer checks the object of a virtual call through a pipe of its
    // own (to learn whether its memory can be read); in a process out of descriptors that
    // fails, and it takes the call for one on a wrong object.
    GTEST_SKIP() << "UndefinedBehaviorSanitizer needs descriptors of its own";
#endif
    const auto port = test::freePort();
    // prlimit caps norrik at 48 descriptors, soft and hard, fewer than the 61 connections opened
    // below.
    Process norrik("/usr/bin/prlimit", {"--nofile=48:48", test::binaryPath("norrik"), "-port",
                                        std::to_string(port), "-source", "demo"});
    std::vector<std::unique_ptr<TcpClient>> idle;
    for (int attempt = 0; attempt < 500 && idle.empty(); ++attempt) {
        auto client = std::make_unique<TcpClient>(port);
        if (client->connected())
            idle.push_back(std::move(client));
        else
            std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(idle.empty()) << "norrik does not listen";
    // These 60 connections exceed the cap; some may never be accepted.
    for (int i = 0; i < 60; ++i)
        idle.push_back(std::make_unique<TcpClient>(port));
    for (auto& client : idle)
        client->readBytes(49, 50ms);
    EXPECT_TRUE(norrik.running());
    // Closing every idle connection hands the server its descriptors back.
    idle.clear();

    // With the descriptors back, a client is served as before.
    std::unique_ptr<TcpClient> client;
    std::optional<std::string> line;
    for (int attempt = 0; attempt < 100 && !line && norrik.running(); ++attempt) {
        client = std::make_unique<TcpClient>(port);
        if (!client->connected() || client->readGreeting().size() != 49)
            continue;
        // No -password was given, so an empty password is sent.
        client->sendPasswordBlock("");
        line = client->readLine(); // the demo remote presses every two seconds
    }
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->starts_with("RFC4:\t"));
    EXPECT_TRUE(norrik.running());
}

TEST(NorrikCommand, HelpAndVersionAndBadSource) {
    Process help("norrik", {"--help"}, true);
    EXPECT_EQ(help.wait(), 0);
    EXPECT_NE(help.output().find("-password"), std::string::npos);
    Process version("norrik", {"--version"}, true);
    EXPECT_EQ(version.wait(), 0);
    EXPECT_TRUE(version.output().starts_with("norrik (Telvorin) "));
    // An unknown source is a usage error, exit status 2.
    Process bad("norrik", {"-source", "nonsense"});
    EXPECT_EQ(bad.wait(), 2);
}

TEST_F(NorrikProcess, WatchPrintsLinesAndReportsARefusedPassword) {
    start({"-password", "pw"});
    ASSERT_TRUE(connect("pw")); // listening
    Process refused("norrik-watch", {"127.0.0.1", std::to_string(port()), "nope"}, true);
    // A refused password makes norrik-watch exit with status 1.
    EXPECT_EQ(refused.wait(), 1);

    Process watch("norrik-watch", {"-n", "1", "127.0.0.1", std::to_string(port()), "pw"}, true);
    std::optional<int> status;
    for (int attempt = 0; attempt < 100 && !status; ++attempt) {
        // Events are written until watch exits, since it may connect after any single write; "-n
        // 1" is expected to end it after one line.
        write("recvrf\tA1\tOn\t0\n");
        status = watch.wait(100ms);
    }
    EXPECT_EQ(status, 0);
    const auto output = watch.output();
    EXPECT_TRUE(output.starts_with("X10 Server v2.0 - ")) << output;
    // Watch prints lines ending in "\n" where the server sent "\r\n".
    EXPECT_NE(output.find("RFC4:\tA1\tOn\t0\t\n"), std::string::npos) << output;
}

TEST_F(NorrikProcess, WatchHidesItsPasswordAndKnowsAServerThatStops) {
    start({"-password", "sekret"});
    ASSERT_TRUE(connect("sekret"));
    // Options may follow the positional arguments.
    Process watch("norrik-watch", {"127.0.0.1", std::to_string(port()), "sekret", "-n", "5"}, true);
    ASSERT_EQ(watch.readLine(), "X10 Server v2.0 - Telvorin X10 event server 1.0");
    std::ifstream cmdline("/proc/" + std::to_string(watch.pid()) + "/cmdline");
    std::stringstream text;
    text << cmdline.rdbuf();
    EXPECT_EQ(text.str().find("sekret"), std::string::npos);
    EXPECT_NE(text.str().find("-n"), std::string::npos);
    EXPECT_NE(text.str().find('5'), std::string::npos);

    // Accepted, then the server stops a while later: not a refused password.
    std::this_thread::sleep_for(2500ms);
    auto stopper = connect("sekret");
    // Syncing first ensures the server has accepted this client before it sends "x".
    ASSERT_TRUE(sync(*stopper));
    stopper->send("x");
    EXPECT_EQ(watch.wait(), 0);
}

} // namespace
} // namespace telvorin
