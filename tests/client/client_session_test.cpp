// The client's whole run without a widget: files, the connection and its rules, and where
// each event line goes.
#include "client/engine/client_session.h"
#include "client/engine/osd_display.h"
#include "platform/recording_input.h"
#include "support/file_bytes.h"
#include "support/live_server.h"
#include "support/norrik_server.h"
#include "support/qt_wait.h"
#include "velmar_home.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Keeps every text the engine hands to the OSD, in order, so a test can check both what was shown
// and that nothing was.
class RecordingOsd : public OsdDisplay {
public:
    void ShowText(const QString& text) override { shown.push_back(text); }
    std::vector<QString> shown;
};

// Stands in for the event wizard: each event handed to it is kept as "device/button", so device
// "A1" with button "On" becomes "A1/On".
struct Capture : EventCapture {
    void CaptureEvent(const QString& device, const QString& button) override {
        captured.push_back(device + "/" + button);
    }
    std::vector<QString> captured;
};

// Device column of every row the tests write; with it, the row's key sequence is played through
// m_input, as the traces below show.
const QString kKeyboard = QString::fromUtf8("Symulacja klawiatury");

// A session over a data folder of its own, with every change it shows recorded.
class Session : public testing::Test {
protected:
    QString data() const { return m_home.data(); }
    QString settingsFile() const { return m_home.settingsFile(); }
    QString eventFile() const { return m_home.eventFile(); }

    // Points the settings at a server on 127.0.0.1. A failed write ends only this helper, while
    // GoogleTest still marks the test failed.
    void writeSettings(std::uint16_t port, const QString& password = "", bool autoConnect = true) {
        TConfig config = test::VelmarHome::serverAt("127.0.0.1", port, password);
        config.AutoConnect = autoConnect;
        ASSERT_TRUE(m_home.writeSettings(config));
    }
    // Writes the rows as the event file, which start loads, as the table size of 1 after start
    // shows.
    void writeTable(const std::vector<EventRow>& rows) {
        EventTable table;
        table.appendRows(rows);
        ASSERT_TRUE(table.SaveEventFile(eventFile()));
    }

    // Retries follow at once, so that no test waits out the real delay.
    void create(SessionPolicy policy = SessionPolicy::window()) {
        policy.retryMs = 10;
        // Both callbacks drop whatever the session passes them; the tests watch the session only
        // through its signals, m_input and m_osd.
        m_session = std::make_unique<ClientSession>(
            m_input, [](const QString&, const QString&) {}, [](SessionAction) {}, policy);
        // Set before start, so every text the engine shows lands in m_osd.
        m_session->engine().setOsd(&m_osd);
        // Every change of each signal is appended, so a test compares the whole sequence, such as
        // {true, false} for one failed attempt.
        QObject::connect(m_session.get(), &ClientSession::connectionChanged,
                         [this](bool connected) { m_states.push_back(connected); });
        QObject::connect(m_session.get(), &ClientSession::connectingChanged,
                         [this](bool connecting) { m_connecting.push_back(connecting); });
    }

    test::VelmarHome m_home;
    RecordingInput m_input;
    RecordingOsd m_osd;
    std::vector<bool> m_states;
    std::vector<bool> m_connecting;
    // Declared last, so it is destroyed first, before the input and OSD it was handed.
    std::unique_ptr<ClientSession> m_session;
};

// Nobody listens on a free port: start returns false, connecting stays true until the attempt
// fails, and connectionChanged is never emitted.
TEST_F(Session, NoServerGivesUpAtOnceUnlessUnattended) {
    writeSettings(test::freePort());
    create();
    ASSERT_FALSE(m_session->start());
    EXPECT_TRUE(m_session->connecting());
    ASSERT_TRUE(waitUntil([&] { return !m_session->connecting(); }));
    EXPECT_EQ(m_connecting, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_states.empty()) << "it never was connected";
    EXPECT_FALSE(m_session->connected());
    // The thread of the failed attempt is still held and reports ended rather than being gone.
    EXPECT_TRUE(waitUntil([&] { return m_session->connectionThread()->ended(); }));
}

TEST_F(Session, UnattendedRetriesQuietlyUntilTheServerComesUp) {
    const auto port = test::freePort();
    writeSettings(port, "pw");
    create();
    m_session->setUnattended(true);
    m_session->start();
    // A QPointer turns null once the TCPThread it watches is destroyed, which here marks the first
    // attempt as replaced by a retry.
    const QPointer<TCPThread> first = m_session->connectionThread();
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); })) << "a second attempt follows";
    EXPECT_TRUE(m_states.empty()) << "nothing is shown while retrying";
    EXPECT_TRUE(m_session->connecting()) << "the on/off button waits";
    // Started only after retrying has begun; the next retry, 10 ms later, finds it and connects
    // with the same password.
    test::LiveServer server("pw", port);
    ASSERT_TRUE(waitUntil([&] { return !m_states.empty(); }));
    EXPECT_EQ(m_states.front(), true);
    EXPECT_FALSE(m_session->unattended()) << "a connection ends the unattended retries";
    EXPECT_FALSE(m_session->connecting());
}

TEST_F(Session, StoppingWhileRetryingDoesNotHang) {
    writeSettings(test::freePort());
    create();
    m_session->setUnattended(true);
    m_session->start();
    // Waiting until the first attempt has ended puts the stop between two attempts, while the next
    // retry is pending.
    ASSERT_TRUE(waitUntil([&] { return m_session->connectionThread()->ended(); }));
    m_session->stopConnection();
    EXPECT_EQ(m_session->connectionThread(), nullptr);
    EXPECT_FALSE(m_session->connected());
    EXPECT_FALSE(m_session->connecting());
}

// A tab-separated line carries a tag, a device and a button, and for matching also a number; the
// tag decides where the line goes.
TEST_F(Session, ALineGoesToTheWaitingWizardOrToMatching) {
    create();
    // Turned on so that a matched row shows its last column, here "Enter".
    m_session->config().ShowOsd = true;
    m_session->table().append({{"A1", "", "On", kKeyboard, "[+0D][-0D]", "Enter"}});
    Capture wizard;
    m_session->setEventCapture(&wizard);
    m_session->dispatchLine("PLC2:\tA1\tOn");
    m_session->dispatchLine("ERR5:\tB2\tOff\t1\t");
    EXPECT_EQ(wizard.captured, std::vector<QString>{"A1/On"}) << "ERR5 reaches neither";
    EXPECT_TRUE(m_input.trace().empty()) << "nothing is matched while the wizard waits";

    m_session->setEventCapture(nullptr);
    EXPECT_FALSE(m_session->capturing());
    m_session->dispatchLine("PLC2:\tA1\tOn"); // no number: runs nothing, shows nothing
    // An ERR5 line runs nothing, even with its number and a matching row.
    m_session->dispatchLine("ERR5:\tA1\tOn\t1\t");
    EXPECT_TRUE(m_input.trace().empty());
    EXPECT_TRUE(m_osd.shown.empty());
    // RFC4 with a number matches row A1/On, so "[+0D][-0D]" plays as key down then key up of 0x0D,
    // and "Enter" is shown.
    m_session->dispatchLine("RFC4:\tA1\tOn\t2\t");
    EXPECT_EQ(m_input.text(), "key down 0x0D\nkey up 0x0D\n");
    EXPECT_EQ(m_osd.shown, std::vector<QString>{"Enter"});
}

// The whole run against a real norrik: the files are loaded, the connection made, a
// press on the remote runs its row, and stop writes the table and the settings back.
class SessionWithNorrik : public Session {
protected:
    // The server reads remote events from a FIFO in m_dir and expects the password K4m. The
    // settings and table are written before any test creates the session.
    void SetUp() override {
        m_norrik = std::make_unique<test::FedNorrik>(m_dir.file("events"),
                                                     std::vector<std::string>{"-password", "K4m"});
        ASSERT_TRUE(m_norrik->ready()) << "norrik never opened its FIFO";
        ASSERT_TRUE(m_norrik->connect("K4m")) << "norrik listens";
        writeSettings(m_norrik->port(), "K4m");
        writeTable({{{"A1", "", "On", kKeyboard, "[+11][+43][-43][-11]", "Kopiuj"}}});
    }
    void TearDown() override {
        // The session goes before the server it is connected to.
        m_session.reset();
        m_norrik.reset();
    }

    // The server takes events for a connection only once its password check is through,
    // so the press is repeated until the row has run.
    void pressUntilRun(const std::string& press) {
        // At most 50 presses, with 200 ms each, so the row gets about ten seconds to run before
        // the test fails.
        bool ran = false;
        for (int attempt = 0; attempt < 50 && !ran; ++attempt) {
            ASSERT_TRUE(m_norrik->write(press));
            // Any OSD text means the row ran, since its last column, "Kopiuj", is shown on a
            // match.
            ran = waitUntil([&] { return !m_osd.shown.empty(); }, 200ms);
        }
        ASSERT_TRUE(ran);
    }

    test::TempDir m_dir;
    std::unique_ptr<test::FedNorrik> m_norrik;
};

TEST_F(SessionWithNorrik, RunsThePressedRowAndSavesOnStop) {
    create();
    // start returns false here as well; the connection comes later, as the wait below shows.
    ASSERT_FALSE(m_session->start());
    EXPECT_EQ(m_session->table().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return m_session->connected(); }));
    EXPECT_EQ(m_states, std::vector<bool>{true});

    pressUntilRun("recvrf\tA1\tOn\t0\n");
    const auto& trace = m_input.trace();
    // The press may have been written more than once, so only the last four entries, one run of
    // the row, are compared.
    ASSERT_GE(trace.size(), 4u);
    // "[+11][+43][-43][-11]" plays as 0x11 down, 0x43 down, 0x43 up, 0x11 up: each + is a press
    // and each - a release.
    EXPECT_EQ(
        std::vector<std::string>(trace.end() - 4, trace.end()),
        (std::vector<std::string>{"key down 0x11", "key down 0x43", "key up 0x43", "key up 0x11"}));
    EXPECT_EQ(m_osd.shown.back(), "Kopiuj");
    EXPECT_TRUE(waitUntil([&] { return m_session->linkState() == LinkState::Connected; }));

    // Both changes are made after start, so finding them in the files proves that stop wrote them
    // back.
    m_session->table().append({{"B2", "", "Off", kKeyboard, "[+0D][-0D]", ""}});
    m_session->config().ShowOsd = false;
    m_session->stop();
    EXPECT_FALSE(m_session->connected());
    EXPECT_EQ(m_session->connectionThread(), nullptr);
    EventTable saved;
    ASSERT_FALSE(saved.LoadEventFile(eventFile(), true));
    EXPECT_EQ(saved.rows(), m_session->table().rows());
    TConfig settings;
    settings.LoadSettings(settingsFile());
    EXPECT_FALSE(settings.ShowOsd);
}

// The headless way keeps the link up and writes no file it did not change.
TEST_F(SessionWithNorrik, KeptConnectedItTellsTheLinkAndLeavesTheFilesAlone) {
    std::vector<LinkState> told;
    writeSettings(m_norrik->port(), "K4m", false); // connects all the same
    // Taken before start, so the checks at the end compare the files byte for byte.
    const QByteArray settings = test::readBytes(settingsFile());
    const QByteArray table = test::readBytes(eventFile());
    create(SessionPolicy::headless());
    QObject::connect(m_session.get(), &ClientSession::linkStateChanged,
                     [&](LinkState state) { told.push_back(state); });
    m_session->start();
    ASSERT_TRUE(waitUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<LinkState>{LinkState::Connected});

    // Ending the server drops the link; after Lost the session reports NoServer, as no server is
    // left to reach.
    m_norrik.reset();
    ASSERT_TRUE(waitUntil([&] { return told.size() >= 3; }));
    EXPECT_EQ(told,
              (std::vector<LinkState>{LinkState::Connected, LinkState::Lost, LinkState::NoServer}));
    // The table is emptied only in memory; the unchanged file after stop shows that the headless
    // way does not write it.
    m_session->table().clear();
    m_session->stop();
    EXPECT_EQ(test::readBytes(settingsFile()), settings);
    EXPECT_EQ(test::readBytes(eventFile()), table);
}

} // namespace
} // namespace telvorin
