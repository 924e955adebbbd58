#include "support/process.h"
#include "support/tcp_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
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

// A norrik process on a free port, fed through a FIFO.
class NorrikProcess : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/norrik-test-XXXXXX";
        m_dir = ::mkdtemp(name);
        m_fifo = (m_dir / "events").string();
        ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    }
    void TearDown() override {
        m_norrik.reset();
        if (m_writer >= 0)
            ::close(m_writer);
        std::filesystem::remove_all(m_dir);
    }

    void start(std::vector<std::string> extra = {}) {
        m_port = test::freePort();
        std::vector<std::string> args{"-port", std::to_string(m_port), "-source",
                                      "script:" + m_fifo};
        args.insert(args.end(), extra.begin(), extra.end());
        m_norrik = std::make_unique<Process>("norrik", args);
        m_writer = ::open(m_fifo.c_str(), O_WRONLY);
        ASSERT_GE(m_writer, 0);
    }

    std::unique_ptr<TcpClient> connect(std::string_view password = "") {
        for (int attempt = 0; attempt < 200; ++attempt) {
            auto client = std::make_unique<TcpClient>(m_port);
            if (client->connected()) {
                client->readGreeting();
                client->sendPasswordBlock(password);
                return client;
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "norrik does not listen";
        return nullptr;
    }

    void write(const std::string& script) {
        ASSERT_EQ(::write(m_writer, script.data(), script.size()),
                  static_cast<ssize_t>(script.size()));
    }

    // Writes the event until the client sees a line: the connection may still be on its
    // way past the password check when the first one is stored.
    std::optional<std::string> firstLine(TcpClient& client, const std::string& script) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            write(script);
            if (auto line = client.readLine(100ms))
                return line;
        }
        return std::nullopt;
    }

    std::filesystem::path m_dir;
    std::string m_fifo;
    int m_writer = -1;
    std::uint16_t m_port = 0;
    std::unique_ptr<Process> m_norrik;
};

TEST_F(NorrikProcess, EachActionTextGivesItsTag) {
    start({"-password", "K4m"});
    auto client = connect("K4m");
    ASSERT_TRUE(client);
    ASSERT_EQ(firstLine(*client, "recvrf\tA1\tOn\t0\tcode\tfive\n"), "RFC4:\tA1\tOn\t0\tcode\r\n");
    const std::pair<const char*, const char*> cases[] = {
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

TEST_F(NorrikProcess, ExitCommandEndsTheProcessAndCutsEveryone) {
    start();
    auto other = connect();
    auto stopper = connect();
    ASSERT_TRUE(firstLine(*other, "recvrf\tA1\tOn\n"));
    ASSERT_TRUE(firstLine(*stopper, "recvrf\tA1\tOn\n"));
    stopper->send("x");
    EXPECT_EQ(m_norrik->wait(), 0);
    EXPECT_TRUE(other->waitClosed());
}

TEST_F(NorrikProcess, StopSignalsEndItCleanly) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        start();
        auto client = connect();
        ASSERT_TRUE(firstLine(*client, "recvrf\tA1\tOn\n"));
        m_norrik->signal(number);
        EXPECT_EQ(m_norrik->wait(), 0) << "signal " << number;
        EXPECT_TRUE(client->waitClosed());
        ::close(m_writer);
        m_writer = -1;
    }
}

TEST_F(NorrikProcess, PasswordDoesNotShowInTheProcessList) {
    start({"-password", "TopSecret"});
    ASSERT_TRUE(connect("TopSecret"));
    std::ifstream cmdline("/proc/" + std::to_string(m_norrik->pid()) + "/cmdline");
    std::stringstream text;
    text << cmdline.rdbuf();
    EXPECT_EQ(text.str().find("TopSecret"), std::string::npos);
    EXPECT_NE(text.str().find("-password"), std::string::npos);
}

TEST_F(NorrikProcess, TakenPortLeavesItRunningWithoutListening) {
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_port = test::freePort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    Process norrik("norrik", {"-port", std::to_string(m_port)});
    EXPECT_FALSE(norrik.wait(500ms).has_value()) << "it must keep running";
    ::close(holder);
    EXPECT_FALSE(TcpClient(m_port).connected());
}

TEST(NorrikCommand, HelpAndVersionAndBadSource) {
    Process help("norrik", {"--help"}, true);
    EXPECT_EQ(help.wait(), 0);
    EXPECT_NE(help.output().find("-password"), std::string::npos);
    Process version("norrik", {"--version"}, true);
    EXPECT_EQ(version.wait(), 0);
    EXPECT_TRUE(version.output().starts_with("norrik (Telvorin) "));
    Process bad("norrik", {"-source", "nonsense"});
    EXPECT_EQ(bad.wait(), 2);
}

TEST_F(NorrikProcess, WatchPrintsLinesAndReportsARefusedPassword) {
    start({"-password", "pw"});
    ASSERT_TRUE(connect("pw")); // listening
    Process refused("norrik-watch", {"127.0.0.1", std::to_string(m_port), "nope"}, true);
    EXPECT_EQ(refused.wait(), 1);

    Process watch("norrik-watch", {"-n", "1", "127.0.0.1", std::to_string(m_port), "pw"}, true);
    std::optional<int> status;
    for (int attempt = 0; attempt < 100 && !status; ++attempt) {
        write("recvrf\tA1\tOn\t0\n");
        status = watch.wait(100ms);
    }
    EXPECT_EQ(status, 0);
    const auto output = watch.output();
    EXPECT_TRUE(output.starts_with("X10 Server v2.0 - ")) << output;
    EXPECT_NE(output.find("RFC4:\tA1\tOn\t0\t\n"), std::string::npos) << output;
}

} // namespace
} // namespace telvorin
