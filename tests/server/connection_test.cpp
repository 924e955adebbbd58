/*
 * Runs a real Server on a system-chosen loopback port and drives it through TcpClient sockets. It
 * covers the greeting, the 64-byte password block, the one-byte commands that may follow, and the
 * event lines that CNotify stores into the shared EventSlot and each accepted connection streams
 * out. startServer must run before any client connects. streamingClient returns only once a
 * connection is past its password check, so events stored later reach it. The tests cover delivery
 * order to many clients, slow, silent and noisy readers, reaping and shutdown, password timeouts,
 * the limit on connections waiting for a password, and shutting out an address that keeps
 * guessing.
 */
#include "protocol/wire.h"
#include "server/event_slot.h"
#include "server/notify.h"
#include "server/server.h"
#include "support/notice_log.h"
#include "support/tcp_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace telvorin {
namespace {

using test::TcpClient;
using namespace std::chrono_literals;

class ServerConnections : public testing::Test {
protected:
    void startServer(std::string password, ConnectionLimits limits = {}) {
        // Port 0 lets the system pick a free port, which tests read back with boundPort. start is
        // called only after listen has succeeded.
        m_server = std::make_unique<Server>(m_slot, std::move(password), limits, m_notices);
        ASSERT_TRUE(m_server->listen(0));
        m_server->start();
    }

    std::unique_ptr<TcpClient> connectClient(const char* from = nullptr) {
        auto client = std::make_unique<TcpClient>(m_server->boundPort(), from);
        EXPECT_TRUE(client->connected());
        return client;
    }

    std::vector<std::string> notices() { return m_notices.lines(); }

    // Connects and authenticates, and proves the connection is streaming by waiting for
    // an event line: once one has arrived, the thread is past its password check. A last
    // marker is then waited for, so that no stray copy of the earlier events follows.
    std::unique_ptr<TcpClient> streamingClient(std::string_view password = "",
                                               const char* from = nullptr) {
        auto client = connectClient(from);
        client->readGreeting();
        client->sendPasswordBlock(password);
        // One new sync event is stored every 100 ms, up to 100 times, until a line reaches the
        // client. The attempt number goes into the third field, so each store differs from the one
        // before.
        for (int attempt = 0; attempt < 100; ++attempt) {
            store("recvrf", "sync", std::to_string(attempt));
            if (client->readLine(100ms)) {
                store("recvrf", "marker", "On");
                // readUntil skips any sync lines still queued ahead of the marker. If the marker
                // never arrives, the loop breaks out to ADD_FAILURE, and the client is returned
                // anyway so the test can carry on.
                if (client->readUntil("RFC4:\tmarker\tOn\t0\t\r\n"))
                    return client;
                break;
            }
        }
        ADD_FAILURE() << "connection never started streaming";
        return client;
    }

    void store(const std::string& action, const std::string& device, const std::string& key,
               const std::string& third = "0") {
        // Builds a seven-field event whose last three fields are empty. As the expected lines
        // show, "recvrf" with device A1, key On and third field 0 becomes
        // "RFC4:\tA1\tOn\t0\t\r\n", while "recvplc" becomes "PLC2:\tA1\tOn\r\n" without the third
        // field.
        m_sink.onEvent({action, device, key, third, "", "", ""});
    }

    // Every client reads up to one last marker, after which each has read all there was.
    void syncAll(const std::vector<std::unique_ptr<TcpClient>>& clients) {
        // One store reaches every client, so a single marker is enough to drain them all.
        store("recvrf", "all", "synced");
        for (const auto& client : clients)
            ASSERT_TRUE(client->readUntil("RFC4:\tall\tsynced\t0\t\r\n"))
                << "a client never saw the marker";
    }

    // Written by m_sink and read by the server; it is declared first so it is built before both of
    // them.
    EventSlot m_slot;
    CNotify m_sink{m_slot};
    std::unique_ptr<Server> m_server;
    test::NoticeLog m_notices;
};

TEST_F(ServerConnections, GreetingIsExactly49BytesBeforeAnythingElse) {
    startServer("");
    auto client = connectClient();
    // The greeting is an 18-byte fixed prefix, 29 printable ASCII bytes and CR LF: 18 + 29 + 2 =
    // 49.
    const auto greeting = client->readBytes(49);
    ASSERT_EQ(greeting.size(), 49u);
    EXPECT_TRUE(greeting.starts_with("X10 Server v2.0 - "));
    EXPECT_TRUE(greeting.ends_with("\r\n"));
    for (char c : greeting.substr(18, 29))
        EXPECT_TRUE(c >= 0x20 && c < 0x7F);
    // Nothing may follow the greeting until the client sends its password block.
    EXPECT_TRUE(client->silentFor(100ms));
}

struct PasswordCase {
    std::string configured;
    std::string sent; // sent as a 64-byte block
    bool accepted;
};

class PasswordCheck : public ServerConnections, public testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordCheck, AcceptsOnlyTheExactPassword) {
    const auto& c = GetParam();
    startServer(c.configured);
    auto client = connectClient();
    client->readGreeting();
    client->sendPasswordBlock(c.sent);
    // A rejected password ends with the server closing the connection, with no reply.
    if (!c.accepted) {
        EXPECT_TRUE(client->waitClosed());
        return;
    }
    // Accepted: the connection stays and streams events; a leading 'q' or 'x' in the
    // password never counts as a command.
    for (int attempt = 0; attempt < 100; ++attempt) {
        store("recvrf", "A1", "On", std::to_string(attempt));
        if (client->readLine(100ms))
            return;
    }
    FAIL() << "accepted connection received no event";
}

// Case matters, and a prefix or a longer string does not match. An empty block matches only an
// empty password. A 63-byte password fills the block up to its final zero byte. Bytes above 0x7F
// compare as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordCheck,
    testing::Values(PasswordCase{"", "", true}, PasswordCase{"", "a", false},
                    PasswordCase{"K4m", "K4m", true}, PasswordCase{"K4m", "k4m", false},
                    PasswordCase{"K4m", "K4", false}, PasswordCase{"K4m", "K4mm", false},
                    PasswordCase{"K4m", "", false},
                    PasswordCase{std::string(63, 'z'), std::string(63, 'z'), true},
                    // Longer than one read can deliver: can never match.
                    PasswordCase{std::string(64, 'z'), std::string(64, 'z'), false},
                    PasswordCase{"quit", "quit", true}, PasswordCase{"xit", "xit", true},
                    PasswordCase{"ha\xB3\x61", "ha\xB3\x61", true}));

// "q" closes only its own connection. It does not set quitRequested, and the other client keeps
// receiving.
TEST_F(ServerConnections, QuitClosesOnlyThatConnection) {
    startServer("");
    auto leaving = streamingClient();
    auto staying = streamingClient();
    leaving->send("q");
    EXPECT_TRUE(leaving->waitClosed());
    store("recvrf", "A2", "Off");
    EXPECT_EQ(staying->readLine(), "RFC4:\tA2\tOff\t0\t\r\n");
    EXPECT_FALSE(m_server->quitRequested());
}

TEST_F(ServerConnections, UpperCaseAndOtherBytesAreIgnored) {
    startServer("");
    auto client = streamingClient();
    // Upper-case Q and X, NUL, a control byte and other letters are not commands. The connection
    // keeps streaming, here a recvplc line in its PLC2 form.
    client->send(std::string("QX\0\x01zZ", 6));
    store("recvplc", "A1", "On");
    EXPECT_EQ(client->readLine(), "PLC2:\tA1\tOn\r\n");
    EXPECT_FALSE(m_server->quitRequested());
}

TEST_F(ServerConnections, ExitClosesTheConnectionAndAsksTheServerToStop) {
    startServer("");
    auto client = streamingClient();
    // "x" closes the connection like "q", and also sets quitRequested on the server.
    client->send("x");
    EXPECT_TRUE(client->waitClosed());
    EXPECT_TRUE(m_server->quitRequested());
}

TEST_F(ServerConnections, LateJoinerGetsNothingOld) {
    startServer("");
    store("recvrf", "old", "On");
    auto client = connectClient();
    client->readGreeting();
    client->sendPasswordBlock("");
    // The event stored before this client connected must never reach it; 200 ms of silence shows
    // it was not sent.
    EXPECT_TRUE(client->silentFor(200ms));
    store("recvrf", "new", "On");
    EXPECT_EQ(client->readLine(), "RFC4:\tnew\tOn\t0\t\r\n");
}

TEST_F(ServerConnections, EventStoredBeforeThePasswordArrivesIsSentRightAfterTheCheck) {
    startServer("pw");
    auto client = connectClient();
    // A full greeting shows the connection is being served. An event stored at this point, before
    // any password arrives, is still delivered as soon as the check passes.
    client->readGreeting(); // the connection thread is running
    store("recvrf", "early", "On");
    client->sendPasswordBlock("pw");
    EXPECT_EQ(client->readLine(), "RFC4:\tearly\tOn\t0\t\r\n");
}

TEST_F(ServerConnections, EventsInQuickSuccessionAreEachDeliveredToAReadingClient) {
    startServer("");
    auto client = streamingClient();
    // Each event is read before the next is stored, so none may be dropped or merged with another
    // while the client keeps up.
    for (int i = 0; i < 50; ++i) {
        store("recvrf", "A1", "On", std::to_string(i));
        EXPECT_EQ(client->readLine(), "RFC4:\tA1\tOn\t" + std::to_string(i) + "\t\r\n");
    }
}

TEST_F(ServerConnections, StalledReaderGetsWholeLinesAndFinallyTheLatest) {
    startServer("");
    auto client = streamingClient();
    // Far more than the socket buffers on both ends can hold.
    const std::string big(900, 'b');
    // Each line is about 918 bytes: 6 for "RFC4:\t", 900 b's, 4 for "\tOn\t", up to 5 digits and 3
    // for "\t\r\n". 30000 of them come to roughly 27 MB.
    constexpr int kEvents = 30000;
    for (int i = 0; i < kEvents; ++i)
        store("recvrf", big, "On", std::to_string(i));
    int received = 0;
    std::string last;
    // Reading stops once no line has come for 500 ms, which is taken as the end of the stream.
    while (auto line = client->readLine(500ms)) {
        ++received;
        const std::string prefix = "RFC4:\t" + big + "\tOn\t";
        ASSERT_TRUE(line->starts_with(prefix) && line->ends_with("\t\r\n")) << "torn line";
        // The event number sits between the prefix and the closing "\t\r\n", which are its last 3
        // bytes.
        const auto number = line->substr(prefix.size(), line->size() - prefix.size() - 3);
        ASSERT_TRUE(!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            << "torn line";
        last = *line;
    }
    EXPECT_LT(received, kEvents) << "a reader that does not keep up gets only some lines";
    // Lines may be skipped, but the final event has to arrive.
    EXPECT_EQ(last, "RFC4:\t" + big + "\tOn\t" + std::to_string(kEvents - 1) + "\t\r\n");
}

TEST_F(ServerConnections, SilentClientDoesNotHoldUpOthers) {
    startServer("");
    // This client sends no password and stays open throughout. It must not delay delivery to an
    // authenticated neighbour.
    auto silent = connectClient();
    silent->readGreeting();
    auto other = streamingClient();
    store("recvrf", "A3", "On");
    EXPECT_EQ(other->readLine(), "RFC4:\tA3\tOn\t0\t\r\n");
}

TEST_F(ServerConnections, GarbageAfterThePasswordNeitherStopsNorStarvesTheConnection) {
    startServer("");
    auto client = streamingClient();
    std::atomic<bool> writing{true};
    std::atomic<long> written{0};
    std::thread writer([&] {
        std::string noise(4096, '\0');
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = "abcQX\x01\xff\r\n"[i % 9];
        while (writing.load()) {
            client->send(noise);
            written += static_cast<long>(noise.size());
        }
    });
    // The event comes while bytes keep pouring in.
    while (written.load() < (1 << 20))
        std::this_thread::sleep_for(1ms);
    store("recvrf", "A4", "On");
    const auto line = client->readLine();
    // The writer is stopped and joined before any check, so its thread has finished with the
    // client before the test ends.
    writing.store(false);
    writer.join();
    EXPECT_EQ(line, "RFC4:\tA4\tOn\t0\t\r\n");
    EXPECT_FALSE(m_server->quitRequested());
}

TEST_F(ServerConnections, FinishedConnectionsAreReapedBeforeTheNextAccept) {
    startServer("pw");
    auto refused = connectClient();
    refused->readGreeting();
    refused->sendPasswordBlock("wrong");
    ASSERT_TRUE(refused->waitClosed());
    // One thread ends through a wrong password, the other through a client that resets its socket
    // while streaming.
    auto vanishing = streamingClient("pw");
    vanishing->abort();

    // Both threads end on their own; their records go at the next accept.
    for (int i = 0; i < 100 && m_server->connectionRecords() > 0; ++i) {
        auto probe = connectClient();
        probe->readGreeting();
        probe->abort();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LE(m_server->connectionRecords(), 1u);
    auto survivor = streamingClient("pw");
    store("recvrf", "A5", "On");
    EXPECT_EQ(survivor->readLine(), "RFC4:\tA5\tOn\t0\t\r\n");
}

TEST_F(ServerConnections, ShutdownEndsEveryConnectionWhateverItWaitsFor) {
    startServer("pw");
    // One connection is still waiting for its password block and the other is streaming. shutdown
    // must close both and leave no records.
    auto waitingForPassword = connectClient();
    waitingForPassword->readGreeting();
    auto streaming = streamingClient("pw");
    m_server->shutdown();
    EXPECT_TRUE(waitingForPassword->waitClosed());
    EXPECT_TRUE(streaming->waitClosed());
    EXPECT_EQ(m_server->connectionRecords(), 0u);
}

TEST_F(ServerConnections, EventsStoredTogetherAllArriveInOrderAtEveryClient) {
    startServer("");
    std::vector<std::unique_ptr<TcpClient>> clients;
    for (int i = 0; i < 5; ++i)
        clients.push_back(streamingClient());
    // Syncing first ensures all five clients are past their password check before the burst, so
    // none of them misses its start.
    syncAll(clients);
    // No wait between the stores: most arrive while earlier ones are still on their way.
    constexpr int kEvents = 40;
    for (int i = 0; i < kEvents; ++i)
        store("recvrf", "A1", "On", std::to_string(i));
    for (const auto& client : clients) {
        for (int i = 0; i < kEvents; ++i)
            ASSERT_EQ(client->readLine(), "RFC4:\tA1\tOn\t" + std::to_string(i) + "\t\r\n");
    }
}

TEST_F(ServerConnections, StalledReaderLosesOnlyWhatFellOutOfTheRecentLines) {
    startServer("");
    auto client = streamingClient();
    const std::string big(900, 'b');
    const std::string prefix = "RFC4:\t" + big + "\tOn\t";
    constexpr int kEvents = 30000;
    // The number of recent lines the server keeps for a reader.
    constexpr int kRecent = static_cast<int>(LineRing::kCapacity);
    for (int i = 0; i < kEvents; ++i)
        store("recvrf", big, "On", std::to_string(i));
    int previous = -1;
    int lastGap = -1;
    while (auto line = client->readLine(2s)) {
        ASSERT_TRUE(line->starts_with(prefix) && line->ends_with("\t\r\n")) << "torn line";
        const int number = std::stoi(line->substr(prefix.size()));
        ASSERT_GT(number, previous) << "out of order";
        // lastGap is the first number after the latest missing run. If it is at most kEvents -
        // kRecent, then the last kRecent events all arrived.
        if (number != previous + 1)
            lastGap = number;
        previous = number;
    }
    EXPECT_EQ(previous, kEvents - 1);
    EXPECT_GE(lastGap, 0) << "a reader that does not keep up loses some lines";
    EXPECT_LE(lastGap, kEvents - kRecent) << "but never one of the recent ones";
}

TEST_F(ServerConnections, ConnectionWithoutAPasswordIsClosedWhenItsTimeIsUp) {
    ConnectionLimits limits;
    // Two seconds instead of the default, so the timeout shows within the test.
    limits.passwordTimeout = 2s;
    startServer("pw", limits);
    auto streaming = streamingClient("pw");
    auto silent = connectClient();
    auto prompt = connectClient();
    // This block is sent before the greeting is read, and still counts as in time.
    prompt->sendPasswordBlock("pw");
    ASSERT_EQ(silent->readGreeting(), wire::kGreeting);
    ASSERT_EQ(prompt->readGreeting(), wire::kGreeting);
    EXPECT_TRUE(silent->waitClosed());
    // Its neighbour, in time with its password, and the older client stay.
    store("recvrf", "A6", "On");
    EXPECT_EQ(prompt->readLine(), "RFC4:\tA6\tOn\t0\t\r\n");
    EXPECT_EQ(streaming->readLine(), "RFC4:\tA6\tOn\t0\t\r\n");

    // A second timeout from the same address within the minute makes no second line.
    auto another = connectClient();
    EXPECT_TRUE(another->waitClosed());
    const auto lines = notices();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "127.0.0.1: closed 1 connection that sent no password within 2 s");
}

TEST_F(ServerConnections, AtMost64ConnectionsWaitForAPassword) {
    startServer("pw");
    auto streaming = streamingClient("pw");
    std::vector<std::unique_ptr<TcpClient>> waiting;
    // Exactly 64 connections may wait for a password. The 65th gets no greeting at all and is
    // closed, with one notice line.
    for (int i = 0; i < 64; ++i) {
        waiting.push_back(connectClient());
        ASSERT_EQ(waiting.back()->readGreeting(), wire::kGreeting) << i;
    }
    auto newest = connectClient();
    EXPECT_EQ(newest->readGreeting(), "");
    EXPECT_TRUE(newest->waitClosed());
    store("recvrf", "A7", "On");
    EXPECT_EQ(streaming->readLine(), "RFC4:\tA7\tOn\t0\t\r\n");
    EXPECT_EQ(notices(),
              std::vector<std::string>{
                  "127.0.0.1: closed 1 connection at once: 64 others wait for a password"});

    // Authenticated connections are not counted: every one of them, and more, get in.
    for (const auto& client : waiting)
        client->sendPasswordBlock("pw");
    for (int i = 0; i < 10; ++i) {
        std::unique_ptr<TcpClient> client;
        // The earlier connections leave the waiting count only once the server has read their
        // blocks, so each new client retries every 20 ms until a full greeting shows it was
        // admitted.
        for (int attempt = 0; attempt < 100; ++attempt) {
            client = connectClient();
            if (client->readGreeting().size() == wire::kGreetingSize)
                break;
            std::this_thread::sleep_for(20ms);
        }
        client->sendPasswordBlock("pw");
        waiting.push_back(std::move(client));
    }
    waiting.push_back(std::move(streaming));
    // 64 formerly waiting, 10 new and the first streaming client: all 75 must get the marker.
    syncAll(waiting);
}

// Twenty and more PCs reconnecting when the server restarts: each has its block on the way
// before the server has read any, and none of them is turned away.
TEST_F(ServerConnections, BurstOfClientsWithTheirPasswordsAllGetIn) {
    startServer("pw");
    std::vector<std::unique_ptr<TcpClient>> clients;
    // 300 clients, far more than the 64 that may wait for a password. Each sends its block without
    // waiting for the greeting, and each must still be greeted and receive the sync marker.
    for (int i = 0; i < 300; ++i) {
        clients.push_back(connectClient());
        clients.back()->sendPasswordBlock("pw");
    }
    // Accepted once the greeting has come; then every one must get what follows.
    for (const auto& client : clients)
        ASSERT_EQ(client->readGreeting(), wire::kGreeting);
    syncAll(clients);
}

TEST_F(ServerConnections, GuessingAddressIsShutOutWhileOthersGetInAtOnce) {
    ConnectionLimits limits;
    // The first block lasts 5 s instead of the default, so the test can wait it out.
    limits.firstBlock = 5s;
    startServer("pw", limits);
    auto insider = streamingClient("pw", "127.0.0.2");
    for (int i = 0; i < 5; ++i) {
        auto guess = connectClient("127.0.0.2");
        ASSERT_EQ(guess->readGreeting(), wire::kGreeting);
        guess->sendPasswordBlock("guess" + std::to_string(i));
        ASSERT_TRUE(guess->waitClosed());
    }
    // Blocked: even the right password gets the greeting and nothing more.
    auto blocked = connectClient("127.0.0.2");
    EXPECT_EQ(blocked->readGreeting(), wire::kGreeting);
    blocked->sendPasswordBlock("pw");
    EXPECT_TRUE(blocked->waitClosed());

    // A client from the default address is not affected by the block.
    auto other = streamingClient("pw");
    store("recvrf", "A8", "On");
    EXPECT_EQ(other->readLine(), "RFC4:\tA8\tOn\t0\t\r\n");
    // Connections that were in before go on receiving.
    EXPECT_TRUE(insider->readUntil("RFC4:\tA8\tOn\t0\t\r\n"));

    const auto lines = notices();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "127.0.0.2: 5 wrong passwords within 1 min: its connections are "
                        "closed for 5 s");

    // Once the block is over, the right password gets in again.
    bool admitted = false;
    const auto deadline = std::chrono::steady_clock::now() + limits.firstBlock + test::kPatience;
    // The block ends roughly firstBlock after the fifth guess. Until kPatience past that, each try
    // stores a fresh event and gives the connection 100 ms to deliver it.
    while (!admitted && std::chrono::steady_clock::now() < deadline) {
        auto client = connectClient("127.0.0.2");
        client->readGreeting();
        client->sendPasswordBlock("pw");
        store("recvrf", "A9", "On");
        admitted = client->readLine(100ms).has_value();
        if (!admitted)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(admitted);
}

TEST_F(ServerConnections, PortInUseIsReported) {
    startServer("");
    Server second(m_slot, "");
    // A second server on the slot cannot listen on a port the first one holds.
    EXPECT_FALSE(second.listen(m_server->boundPort()));
}

} // namespace
} // namespace telvorin
