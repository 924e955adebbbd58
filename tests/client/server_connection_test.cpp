#include "client/engine/server_connection.h"
#include "protocol/codepage.h"
#include "protocol/event_line.h"
#include "support/live_server.h"
#include "support/qt_wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <thread>

namespace telvorin {
namespace {

using test::LiveServer;
using test::waitUntil;
using namespace std::chrono_literals;

// Records what one attempt hands to the main thread: its states, and of each line the
// device, button and number fields.
class Recorder {
public:
    void watch(TCPThread& thread) {
        QObject::connect(&thread, &TCPThread::connectionChanged, &m_context,
                         [this](bool connected) { states.push_back(connected); });
        QObject::connect(&thread, &TCPThread::lineReceived, &m_context,
                         [this](const QByteArray& line) {
                             const std::string text = line.toStdString();
                             const auto fields = splitEventLine(text);
                             lines.push_back(std::string(fields[1]) + "/" + std::string(fields[2]) +
                                             "/" + std::string(fields[3]));
                         });
        thread.start();
    }

    std::vector<bool> states;
    std::vector<std::string> lines;

private:
    QObject m_context;
};

// A peer that accepts one connection, keeps the password block it gets and answers with
// whatever the test scripts.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::string reply) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, reply = std::move(reply)] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            std::string block(64, '\0');
            std::size_t got = 0;
            while (got < block.size()) {
                const auto n = ::recv(peer, block.data() + got, block.size() - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            {
                std::lock_guard lock(m_lock);
                m_block = block.substr(0, got);
            }
            ::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(peer);
        });
    }
    ~ScriptedPeer() {
        m_thread.join();
        ::close(m_listener);
    }
    std::uint16_t port() const { return m_port; }
    std::string block() {
        std::lock_guard lock(m_lock);
        return m_block;
    }

private:
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_block;
};

TEST(ServerConnection, DeliversEveryLineInOrder) {
    LiveServer server("K4m");
    Recorder host;
    auto thread = std::make_unique<TCPThread>("localhost", server.port(), "K4m");
    host.watch(*thread);
    ASSERT_TRUE(waitUntil([&] { return !host.states.empty(); }));
    EXPECT_EQ(host.states.front(), true);
    EXPECT_TRUE(thread->Connected());

    // Keep sending until the server has taken the password and lines arrive; lines come
    // in order, so once the marker is in nothing older can follow.
    ASSERT_TRUE(waitUntil([&] {
        server.send({"recvrf", "sync", "On", "0", "", "", ""});
        return !host.lines.empty();
    }));
    server.send({"recvrf", "marker", "On", "0", "", "", ""});
    ASSERT_TRUE(waitUntil([&] { return host.lines.back() == "marker/On/0"; }));
    host.lines.clear();
    server.send({"recvplc", "A1", "Off", "", "", "", ""});
    ASSERT_TRUE(waitUntil([&] { return host.lines.size() == 1; }));
    server.send({"recvrf", "Pilot", "Głośniej", "2", "", "", ""});
    ASSERT_TRUE(waitUntil([&] { return host.lines.size() == 2; }));
    EXPECT_EQ(host.lines[0], "A1/Off/");
    EXPECT_EQ(host.lines[1], utf8ToCp1250("Pilot/Głośniej/2"));

    thread.reset(); // stops it and shows the state not connected
    EXPECT_EQ(host.states.back(), false);
}

TEST(ServerConnection, WrongPasswordShowsAShortConnection) {
    LiveServer server("K4m");
    Recorder host;
    TCPThread thread("127.0.0.1", server.port(), "k4m");
    host.watch(thread);
    ASSERT_TRUE(waitUntil([&] { return host.states.size() >= 2; }));
    EXPECT_EQ(host.states[0], true);
    EXPECT_EQ(host.states[1], false);
    EXPECT_FALSE(thread.Connected());
}

TEST(ServerConnection, NoServerGivesUpAtOnce) {
    struct Case {
        QString host;
        ConnectFailure failure;
    } cases[] = {
        {"127.0.0.1", ConnectFailure::NoServer},
        // Not a name a resolver would even ask for, so no name server is needed.
        {"no such host", ConnectFailure::HostUnknown},
    };
    for (const auto& c : cases) {
        Recorder host;
        TCPThread thread(c.host, test::freePort(), "");
        host.watch(thread);
        ASSERT_TRUE(waitUntil([&] { return thread.ended(); }));
        EXPECT_EQ(host.states, std::vector<bool>{false});
        EXPECT_EQ(thread.failure(), c.failure);
    }
}

TEST(ServerConnection, StoppingWhileConnectingDoesNotHang) {
    Recorder host;
    // An address that takes no connection and refuses none: the connect waits.
    auto thread = std::make_unique<TCPThread>("192.0.2.1", 10002, "");
    host.watch(*thread);
    QCoreApplication::processEvents();
    thread.reset();
    EXPECT_EQ(host.states, std::vector<bool>{false});
}

TEST(ServerConnection, PasswordBlockIsWindows1250CutTo63Bytes) {
    struct Case {
        QString password;
        std::string block;
    } cases[] = {
        {"", std::string(64, '\0')},
        {QString::fromUtf8("Hasło"), std::string("Has\xB3o") + std::string(59, '\0')},
        {QString(70, 'p'), std::string(63, 'p') + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        ScriptedPeer peer("");
        TCPThread thread("127.0.0.1", peer.port(), c.password);
        thread.start();
        ASSERT_TRUE(waitUntil([&] { return thread.ended(); }));
        EXPECT_EQ(peer.block(), c.block);
    }
}

TEST(ServerConnection, ReadsWhatAFaultyServerSendsSafely) {
    const std::string overlong(100000, 'z');
    ScriptedPeer peer("X10 Server v2.0 - greeting\r\n"
                      "RFC4:\tX10\tOn\t0\t\r\n" // X10 not at the start: dispatched
                      "RFC4:\t" +
                      overlong +
                      "\tOn\t1\t\r\n" // dropped whole
                      "RFC4:\tA1\tOff\t3\t\r\n"
                      "RFC4:\tA2\tOn\t4"); // cut short by the close
    Recorder host;
    TCPThread thread("127.0.0.1", peer.port(), "");
    host.watch(thread);
    ASSERT_TRUE(waitUntil([&] { return thread.ended(); }));
    EXPECT_EQ(host.lines, (std::vector<std::string>{"X10/On/0", "A1/Off/3", "A2/On/4"}));
}

// Whatever its length, and wherever the reads cut it (they take 2 KiB at a time), a line
// too long to be an event line goes whole and the line after it arrives intact.
TEST(ServerConnection, ALineTooLongIsDroppedWholeAndTheNextOneKept) {
    const std::size_t max = TCPThread::kMaxLine;
    for (std::size_t length : {max - 2, max - 1, max, max + 1, max + 2, std::size_t{6142},
                               std::size_t{6143}, std::size_t{6144}, std::size_t{8191},
                               std::size_t{8192}, std::size_t{10239}, std::size_t{100000}}) {
        std::string line = "RFC4:\tLong\tOn\t1\t";
        line.resize(length, 'z');
        ScriptedPeer peer(line + "\r\nRFC4:\tA1\tOff\t3\t\r\nRFC4:\tA2\tOn\t4\t\r\n");
        Recorder host;
        TCPThread thread("127.0.0.1", peer.port(), "");
        host.watch(thread);
        ASSERT_TRUE(waitUntil([&] { return thread.ended(); }));
        std::vector<std::string> expected{"A1/Off/3", "A2/On/4"};
        if (length <= max)
            expected.insert(expected.begin(), "Long/On/1");
        EXPECT_EQ(host.lines, expected) << "line of " << length << " bytes";
    }
}

// A receiver may end the attempt, or free it, while the lines of one read are handed on:
// nothing after that line arrives, and nothing is touched after the end.
TEST(ServerConnection, AReceiverMayEndTheAttemptWithinALine) {
    for (const bool free : {false, true}) {
        ScriptedPeer peer("RFC4:\tA1\tOn\t1\t\r\nRFC4:\tA2\tOn\t2\t\r\n");
        auto thread = std::make_unique<TCPThread>("127.0.0.1", peer.port(), "");
        Recorder host;
        host.watch(*thread); // first, to see the line before it is ended
        bool ended = false;
        QObject::connect(thread.get(), &TCPThread::runEnded, [&] { ended = true; });
        QObject::connect(thread.get(), &TCPThread::lineReceived, [&] {
            if (free)
                thread.reset();
            else
                thread->stop();
        });
        ASSERT_TRUE(waitUntil([&] { return ended; })) << (free ? "freed" : "stopped");
        EXPECT_EQ(host.lines, std::vector<std::string>{"A1/On/1"});
        EXPECT_EQ(host.states, (std::vector<bool>{true, false}));
    }
}

} // namespace
} // namespace telvorin
