#include "client/engine/config.h"
#include "client/engine/event_table.h"
#include "support/bus_stand_in.h"
#include "support/desktop_services.h"
#include "support/file_bytes.h"
#include "support/norrik_server.h"
#include "support/private_sway.h"
#include "support/private_weston.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/screen_pixels.h"
#include "support/stand_in_portal.h"
#include "support/x_probe.h"
#include "support/x_receiver.h"
#include "velmar_home.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvorin {
namespace {

using test::Process;
using namespace std::chrono_literals;

// The settings velmar finds in `home`.
void writeSettings(const test::VelmarHome& home, const QString& address, std::uint16_t port,
                   const QString& password) {
    ASSERT_TRUE(home.writeSettings(test::VelmarHome::serverAt(address, port, password)));
}

// What headless velmar says of its connection.
bool tellsConnection(const std::string& line) {
    return line.starts_with("velmar: connected") || line.starts_with("velmar: not connected");
}

// norrik fed through a FIFO, and velmar --headless with a data folder of its own.
class HeadlessVelmar : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        m_fifo = m_home.filePath("events").toStdString();
        ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
        m_port = test::freePort();
        m_norrik = std::make_unique<Process>(
            "norrik", std::vector<std::string>{"-port", std::to_string(m_port), "-password", "K4m",
                                               "-source", "script:" + m_fifo});
        m_writer = test::openFifoWriter(m_fifo, *m_norrik);
        ASSERT_GE(m_writer, 0);

        writeSettings(m_home, "127.0.0.1", m_port, "K4m");
        EventTable table;
        table.append({{"A1", "", "On", QString::fromUtf8("Symulacja klawiatury"),
                       "[+11][+43][-43][-11]", "Kopiuj"}});
        table.append({{"B2", "", "On", QString::fromUtf8("Użycie funkcji"),
                       QString::fromUtf8("Przełączenie wyświetlania komunikatów (OSD)"), "OSD"}});
        m_settingsFile = m_home.settingsFile();
        m_eventFile = m_home.eventFile();
        ASSERT_TRUE(table.SaveEventFile(m_eventFile));
    }
    void TearDown() override {
        if (m_writer >= 0)
            ::close(m_writer);
    }

    void startVelmar(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        m_velmar = std::make_unique<Process>("velmar", args, true);
        waitForLine("velmar: connected to 127.0.0.1 port " + std::to_string(m_port));
    }

    bool waitForLine(const std::string& wanted) {
        while (auto line = m_velmar->readLine()) {
            m_seen.push_back(*line);
            if (*line == wanted)
                return true;
        }
        ADD_FAILURE() << "velmar never printed: " << wanted;
        return false;
    }

    // The server only takes events for a connection once its password check is through,
    // so the press is repeated until velmar shows it.
    void pressUntilShown(const std::string& script, const std::string& shown) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            ASSERT_GT(::write(m_writer, script.data(), script.size()), 0);
            while (auto line = m_velmar->readLine(200ms)) {
                m_seen.push_back(*line);
                if (*line == shown)
                    return;
            }
        }
        FAIL() << "velmar never showed " << shown;
    }

    test::VelmarHome m_home;
    std::string m_fifo;
    int m_writer = -1;
    std::uint16_t m_port = 0;
    QString m_settingsFile;
    QString m_eventFile;
    std::unique_ptr<Process> m_norrik;
    std::unique_ptr<Process> m_velmar;
    std::vector<std::string> m_seen;
};

TEST_F(HeadlessVelmar, DryRunPrintsTheActionsOfTheMatchingRow) {
    startVelmar({"--dry-run"});
    pressUntilShown("recvrf\tA1\tOn\t0\n", "osd Kopiuj");
    const std::vector<std::string> keys = {"key down 0x11", "key down 0x43", "key up 0x43",
                                           "key up 0x11", "osd Kopiuj"};
    ASSERT_GE(m_seen.size(), keys.size());
    EXPECT_EQ(std::vector<std::string>(m_seen.end() - 5, m_seen.end()), keys);

    // Another button: no row, but its name is shown.
    pressUntilShown("recvrf\tA1\tOff\t0\n", "osd Off");

    // A stop signal ends it cleanly, and it writes nothing it did not change.
    ::unlink(QFile::encodeName(m_eventFile).constData());
    ::unlink(QFile::encodeName(m_settingsFile).constData());
    m_velmar->signal(SIGTERM);
    EXPECT_EQ(m_velmar->wait(), 0);
    EXPECT_FALSE(QFile::exists(m_eventFile));
    EXPECT_FALSE(QFile::exists(m_settingsFile));
}

// The files may be edited, or copied in, while it runs; the one setting it changes itself
// goes into the settings file as it is then, and nothing else.
TEST_F(HeadlessVelmar, LeavesFilesEditedMeanwhileAsTheyAreButForTheSettingItChanges) {
    startVelmar({"--dry-run"});
    pressUntilShown("recvrf\tA1\tOn\t0\n", "osd Kopiuj");

    EventTable edited;
    edited.append({{"A1", "", "On", QString::fromUtf8("Użycie funkcji"),
                    QString::fromUtf8("Przełączenie wyświetlania komunikatów (OSD)"), "Nowy"}});
    ASSERT_TRUE(edited.SaveEventFile(m_eventFile));
    const QByteArray table = test::readBytes(m_eventFile);
    QByteArray settings = test::readBytes(m_settingsFile);
    settings.replace("Ustawiony_A=A", "Ustawiony_A=Kino");
    settings.append("; my own note\r\n");
    test::writeBytes(m_settingsFile, settings);

    // The table it loaded still holds: B2 flips the on-screen display setting.
    const std::string press = "recvrf\tB2\tOn\t0\n";
    ASSERT_GT(::write(m_writer, press.data(), press.size()), 0);
    ASSERT_TRUE(waitForLine("osd OSD"));
    QByteArray flipped = settings;
    flipped.replace("Wy\x9Cwietlanie=1", "Wy\x9Cwietlanie=0");
    ASSERT_NE(flipped, settings);
    EXPECT_TRUE(test::waitUntil([&] { return test::readBytes(m_settingsFile) == flipped; }))
        << test::readBytes(m_settingsFile).toStdString();

    m_velmar->signal(SIGTERM);
    EXPECT_EQ(m_velmar->wait(), 0);
    EXPECT_EQ(test::readBytes(m_eventFile).toStdString(), table.toStdString());
    EXPECT_EQ(test::readBytes(m_settingsFile).toStdString(), flipped.toStdString());
    EXPECT_FALSE(QFile::permissions(m_settingsFile) & (QFile::ReadGroup | QFile::ReadOther))
        << "it holds the password";
}

TEST_F(HeadlessVelmar, TypesIntoARealXServer) {
    test::PrivateXServer x;
    ASSERT_TRUE(x.ready());
    test::XReceiver receiver(x.name());
    ASSERT_TRUE(receiver.ready());
    qputenv("DISPLAY", QByteArray::fromStdString(x.name()));
    startVelmar({"--input", "xtest"});
    pressUntilShown("recvrf\tA1\tOn\t0\n", "osd Kopiuj");
    EXPECT_EQ(receiver.take(4),
              (std::vector<std::string>{"press Control_L", "press c +ctrl", "release c +ctrl",
                                        "release Control_L +ctrl"}));
}

TEST_F(HeadlessVelmar, RetriesUntilTheServerIsBack) {
    startVelmar({"--dry-run"});
    m_norrik.reset(); // killed: the connection drops
    const std::string port = std::to_string(m_port);
    ASSERT_TRUE(waitForLine("velmar: not connected: no server at 127.0.0.1:" + port));
    ::close(m_writer);
    m_norrik = std::make_unique<Process>(
        "norrik", std::vector<std::string>{"-port", std::to_string(m_port), "-password", "K4m",
                                           "-source", "script:" + m_fifo});
    m_writer = test::openFifoWriter(m_fifo, *m_norrik);
    ASSERT_GE(m_writer, 0);
    waitForLine("velmar: connected to 127.0.0.1 port " + port);
    pressUntilShown("recvrf\tA1\tOn\t0\n", "osd Kopiuj");
    std::erase_if(m_seen, [](const std::string& line) { return !tellsConnection(line); });
    EXPECT_EQ(m_seen,
              (std::vector<std::string>{"velmar: connected to 127.0.0.1 port " + port,
                                        "velmar: not connected: 127.0.0.1 port " + port +
                                            " closed the connection",
                                        "velmar: not connected: no server at 127.0.0.1:" + port,
                                        "velmar: connected to 127.0.0.1 port " + port}));
}

// Each attempt that fails for the same reason as the one before says nothing new.
TEST_F(HeadlessVelmar, TellsOnceWhyItIsNotConnected) {
    const std::uint16_t unused = test::freePort();
    const std::string port = std::to_string(m_port);
    struct Case {
        QString address;
        std::uint16_t port;
        QString password;
        std::string told;
    } cases[] = {
        {"127.0.0.1", m_port, "k4m",
         "velmar: not connected: 127.0.0.1 port " + port + " refused the password"},
        {"127.0.0.1", unused, "K4m",
         "velmar: not connected: no server at 127.0.0.1:" + std::to_string(unused)},
        // Not a name a resolver would even ask for, so no name server is needed.
        {"no such host", m_port, "K4m", "velmar: not connected: host no such host unknown"},
    };
    // All at once, watched for two retries each.
    std::vector<std::unique_ptr<test::VelmarHome>> homes;
    std::vector<std::unique_ptr<Process>> clients;
    for (const auto& c : cases) {
        homes.push_back(
            std::make_unique<test::VelmarHome>(test::VelmarHome::Environment::Untouched));
        writeSettings(*homes.back(), c.address, c.port, c.password);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(homes.back()->path()));
        clients.push_back(std::make_unique<Process>(
            "velmar", std::vector<std::string>{"--headless", "--dry-run"}, true));
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    const auto until = std::chrono::steady_clock::now() + 2 * 3s + 1500ms;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        std::vector<std::string> told;
        // What came meanwhile is read even once the time is up.
        const auto left = [&] {
            return std::max(10ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      until - std::chrono::steady_clock::now()));
        };
        while (const auto line = clients[i]->readLine(left())) {
            if (tellsConnection(*line))
                told.push_back(*line);
        }
        EXPECT_EQ(told, std::vector<std::string>{cases[i].told});
    }
}

// The on-screen texts it makes itself follow the language: the desktop's, or the one asked
// for.
TEST_F(HeadlessVelmar, SpeaksTheDesktopsLanguageOrTheOneAskedFor) {
    EventTable table;
    table.append({{"C3", "", "On", QString::fromUtf8("Użycie funkcji"),
                   QString::fromUtf8("Pokazanie stanu przełączników"), ""}});
    ASSERT_TRUE(table.SaveEventFile(m_eventFile));
    const std::string polish = "osd Przełączniki []";
    const std::string english = "osd Switches []";
    struct Case {
        const char* language; // LANGUAGE
        const char* all;      // LC_ALL
        const char* lang;     // LANG
        std::vector<std::string> args;
        const std::string& shown;
    } cases[] = {
        {nullptr, nullptr, "pl_PL.UTF-8", {}, polish},
        {nullptr, "pl_PL.UTF-8", "de_DE.UTF-8", {}, polish},
        {nullptr, nullptr, "de_DE.UTF-8", {}, english},
        {nullptr, nullptr, "C.UTF-8", {}, english},
        {"de:pl", nullptr, "en_US.UTF-8", {}, polish},
        {"pl", nullptr, "pl_PL.UTF-8", {"--lang", "en"}, english},
        {nullptr, nullptr, "en_GB.UTF-8", {"--lang", "pl"}, polish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.all ? c.all : "-") +
                     " " + c.lang);
        test::ScopedEnv language("LANGUAGE", c.language);
        test::ScopedEnv all("LC_ALL", c.all);
        test::ScopedEnv messages("LC_MESSAGES", nullptr);
        test::ScopedEnv lang("LANG", c.lang);
        std::vector<std::string> args = c.args;
        args.push_back("--dry-run");
        startVelmar(args);
        pressUntilShown("recvrf\tC3\tOn\t0\n", c.shown);
        m_velmar->signal(SIGTERM);
        EXPECT_EQ(m_velmar->wait(), 0);
    }
}

// Told before anything needs a display, so that no display is needed to be told.
TEST(VelmarCommandLine, AMistypedOptionGivesTheUsageAndStatus2) {
    test::ScopedEnv noX("DISPLAY", nullptr);
    test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    struct Case {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"--headles"}, "velmar: unknown option '--headles'"},
        {{"-headless"}, "velmar: unknown option '-headless'"},
        {{"--headless", "--dry-run", "now"}, "velmar: unexpected argument 'now'"},
        {{"--headless", "--input"}, "velmar: --input needs a KIND"},
        {{"--input", "wayland"}, "velmar: unknown input kind 'wayland'"},
        {{"-autorun", "-platform"}, "velmar: -platform needs a value"},
        {{"--headless", "--lang"}, "velmar: --lang needs a LANG"},
        {{"--lang", "de"}, "velmar: unknown language 'de' (available: en, pl)"},
        {{"--lang", "polski"}, "velmar: unknown language 'polski' (available: en, pl)"},
    };
    for (const auto& c : cases) {
        Process velmar("velmar", c.args, true, true);
        ASSERT_EQ(velmar.wait(), 2) << c.told;
        const std::string output = velmar.output();
        EXPECT_TRUE(output.starts_with(c.told + "\n\nUsage: velmar ")) << output;
    }

    Process help("velmar", {"--help"}, true);
    EXPECT_EQ(help.wait(), 0);
    EXPECT_TRUE(help.output().starts_with("Usage: velmar "));
    EXPECT_NE(
        help.output().find("--lang LANG     the language of the windows for this run: en, pl"),
        std::string::npos)
        << help.output();
}

// Qt's own options, and "-autorun" in any letter case, are no mistakes.
TEST(VelmarCommandLine, TakesQtOptionsAndAutorunInAnyCase) {
    test::VelmarHome home;
    Process velmar("velmar",
                   {"--headless", "--dry-run", "-AUTORUN", "-style", "fusion", "--reverse",
                    "-platform", "offscreen"},
                   true);
    const auto line = velmar.readLine();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->starts_with("velmar: 0 events loaded")) << *line;
    velmar.signal(SIGTERM);
    EXPECT_EQ(velmar.wait(), 0);
}

// On sway, with /dev/uinput out of reach: the keys of an action reach a native Wayland
// program through the compositor's virtual keyboard, and the on-screen display, on XWayland
// though QT_QPA_PLATFORM names Wayland, shows without taking the focus or a tile.
TEST_F(HeadlessVelmar, OnSwayTypesIntoWaylandProgramsAndTheOsdLeavesTheFocus) {
    test::PrivateSway sway;
    ASSERT_TRUE(sway.ready()) << sway.problem();
    test::OnSway session(sway);
    test::ScopedEnv wayland("QT_QPA_PLATFORM", "wayland"); // a common sway setting
    test::TypedText typed(test::TypedText::Terminal::Foot, m_home.path().toStdString());
    ASSERT_TRUE(typed.waitReady(sway));
    test::XProbe probe;
    ASSERT_TRUE(probe.ready());

    m_velmar = std::make_unique<Process>("velmar", std::vector<std::string>{}, true, true);
    // With no notification area its window shows at once, and takes the focus: away with it.
    const std::string window = "[pid=" + std::to_string(m_velmar->pid()) + "]";
    ASSERT_TRUE(test::waitUntil([&] { return sway.command(window + " move scratchpad"); }, 20s));
    ASSERT_TRUE(sway.command("[app_id=foot] focus"));

    // Pressed until velmar, connecting meanwhile, types Ctrl+C.
    const std::string press = "recvrf\tA1\tOn\t0\n";
    ASSERT_TRUE(test::waitUntil([&] {
        [[maybe_unused]] auto written = ::write(m_writer, press.data(), press.size());
        return test::waitUntil([&] { return typed.text().find('\x03') != std::string::npos; },
                               200ms);
    }));
    test::XProbe::WindowId osd = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        osd = probe.windowNamed("Telvorin [OSD]");
        return osd && probe.placement(osd).viewable;
    }));
    const QRect placed = probe.placement(osd).geometry;
    EXPECT_GT(placed.left(), test::PrivateSway::kWidth / 2);
    EXPECT_GT(placed.top(), test::PrivateSway::kHeight / 2);
    EXPECT_EQ(sway.focusedWindow().value("app_id").toString(), "foot");
    for (const QJsonObject& managed : sway.windows())
        EXPECT_NE(managed.value("name").toString(), "Telvorin [OSD]");

    // The next press goes where the one before went.
    const std::size_t typedBefore = typed.text().size();
    ASSERT_GT(::write(m_writer, press.data(), press.size()), 0);
    EXPECT_TRUE(test::waitUntil([&] { return typed.text().size() > typedBefore; })) << typed.text();
    EXPECT_EQ(sway.focusedWindow().value("app_id").toString(), "foot");
}

// Where the on-screen display's letters are: the pixels in their golden default colours,
// which nothing else on the test's desktop has. Empty when none is.
QRect osdLetters(const QImage& screen) {
    return test::pixelsWhere(screen, [](QColor pixel) {
        return pixel.red() > 150 && pixel.green() > 100 && pixel.blue() < 60 &&
               pixel.red() > pixel.green();
    });
}

// Without XWayland the on-screen display is on sway's overlay layer: shown at the bottom
// right over the native terminal that keeps the focus, no window of its own, nothing tiled,
// and gone again a second after the last press.
TEST_F(HeadlessVelmar, OnSwayWithoutXWaylandTheOsdIsOnTheOverlayLayer) {
    test::PrivateSway sway({}, test::PrivateSway::XWayland::Off);
    ASSERT_TRUE(sway.ready()) << sway.problem();
    test::OnSway session(sway);
    test::ScopedEnv wayland("QT_QPA_PLATFORM", "wayland");
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    test::TypedText typed(test::TypedText::Terminal::Foot, m_home.path().toStdString());
    ASSERT_TRUE(typed.waitReady(sway));

    m_velmar = std::make_unique<Process>("velmar", std::vector<std::string>{}, true, true);
    const std::string window = "[pid=" + std::to_string(m_velmar->pid()) + "]";
    ASSERT_TRUE(test::waitUntil([&] { return sway.command(window + " move scratchpad"); }, 20s));
    ASSERT_TRUE(sway.command("[app_id=foot] focus"));
    // Only the bottom right quarter: velmar's main window, drawn for a moment before sway
    // has it in the scratchpad, has letters of that colour too.
    const QRect quarter(test::PrivateSway::kWidth / 2, test::PrivateSway::kHeight / 2,
                        test::PrivateSway::kWidth / 2, test::PrivateSway::kHeight / 2);
    const auto shown = [&] {
        const QImage screen = sway.screenshot(quarter);
        EXPECT_FALSE(screen.isNull()) << "grim took no screenshot";
        const QRect letters = osdLetters(screen);
        return letters.isEmpty() ? letters : letters.translated(quarter.topLeft());
    };
    // Once sway has drawn the main window away.
    ASSERT_TRUE(test::waitUntil([&] { return shown().isEmpty(); }));

    // Pressed until a screenshot catches the text: each press shows it for a second anew.
    const std::string press = "recvrf\tA1\tOn\t0\n";
    QRect letters;
    ASSERT_TRUE(test::waitUntil([&] {
        [[maybe_unused]] auto written = ::write(m_writer, press.data(), press.size());
        letters = shown();
        return !letters.isEmpty();
    }));
    EXPECT_GT(letters.left(), test::PrivateSway::kWidth / 2) << letters;
    EXPECT_GT(letters.top(), test::PrivateSway::kHeight / 2) << letters;
    // 75 pixels from the edges, as on X; the image reaches a little past its letters.
    EXPECT_LE(letters.right(), test::PrivateSway::kWidth - 75) << letters;
    EXPECT_GT(letters.right(), test::PrivateSway::kWidth - 75 - 30) << letters;
    EXPECT_LE(letters.bottom(), test::PrivateSway::kHeight - 75) << letters;
    EXPECT_GT(letters.bottom(), test::PrivateSway::kHeight - 75 - 30) << letters;

    EXPECT_EQ(sway.focusedWindow().value("app_id").toString(), "foot");
    // velmar's only window is its main window, in the scratchpad; foot alone fills the screen.
    std::vector<QJsonObject> ofVelmar;
    for (const QJsonObject& managed : sway.windows()) {
        if (managed.value("pid").toInt() == m_velmar->pid())
            ofVelmar.push_back(managed);
    }
    ASSERT_EQ(ofVelmar.size(), 1u);
    EXPECT_FALSE(ofVelmar.front().value("visible").toBool());
    for (const QJsonObject& managed : sway.windows()) {
        if (managed.value("app_id").toString() == "foot") {
            EXPECT_EQ(managed.value("rect").toObject().value("width").toInt(),
                      test::PrivateSway::kWidth);
        }
    }

    EXPECT_TRUE(test::waitUntil([&] { return shown().isEmpty(); }));
    EXPECT_EQ(sway.focusedWindow().value("app_id").toString(), "foot");
}

// Without a layer shell (weston here, GNOME alike) the text goes into a brief desktop
// notification that replaces the one before; with no notification service either, velmar
// says once why nothing shows, and uses the service once one runs.
TEST_F(HeadlessVelmar, OnWestonTheOsdIsATransientNotification) {
    test::PrivateWeston weston;
    ASSERT_TRUE(weston.ready()) << weston.problem();
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    const std::string busAddress = bus.address().toStdString();
    test::ScopedEnv wayland("WAYLAND_DISPLAY", weston.waylandDisplay().c_str());
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", weston.runtimeFolder().c_str());
    test::ScopedEnv noX("DISPLAY", nullptr);
    test::ScopedEnv platform("QT_QPA_PLATFORM", "wayland");
    test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str());
    m_velmar = std::make_unique<Process>("velmar", std::vector<std::string>{}, true, true);

    const char* const kNothingShows = "The on-screen display shows nothing";
    const std::string press = "recvrf\tA1\tOn\t0\n";
    const auto pressUntilSaid = [&](const char* said) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (::write(m_writer, press.data(), press.size()) <= 0)
                return false;
            while (auto line = m_velmar->readLine(200ms)) {
                m_seen.push_back(*line);
                if (line->find(said) != std::string::npos)
                    return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(pressUntilSaid(kNothingShows));
    ASSERT_GT(::write(m_writer, press.data(), press.size()), 0);

    // The desktop's notification service starts.
    QThread worker;
    worker.start();
    auto* standIn = new test::StandIn({7u});
    standIn->moveToThread(&worker); // calls must not wait for the busy test thread
    {
        QDBusConnection desktop = bus.connect(QStringLiteral("notifications"));
        ASSERT_TRUE(desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                  standIn));
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    const auto notified = [&] {
        QStringList calls = standIn->calls();
        calls.removeIf([](const QString& call) { return !call.startsWith(u"Notify "); });
        return calls;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        [[maybe_unused]] auto written = ::write(m_writer, press.data(), press.size());
        return test::waitUntil([&] { return notified().size() >= 2; }, 200ms);
    }));
    const QStringList calls = notified();
    EXPECT_EQ(calls.front(),
              QStringLiteral("Notify Telvorin 0  Kopiuj   {transient=true,urgency=0} "
                             "1000"));
    EXPECT_EQ(calls.back(), QStringLiteral("Notify Telvorin 7  Kopiuj   {transient=true,urgency=0} "
                                           "1000"));
    EXPECT_TRUE(test::waitUntil(
        [&] { return standIn->calls().contains(QStringLiteral("CloseNotification 7")); }));

    m_velmar->signal(SIGTERM);
    EXPECT_EQ(m_velmar->wait(), 0);
    while (auto line = m_velmar->readLine(1s))
        m_seen.push_back(*line);
    EXPECT_EQ(std::ranges::count_if(m_seen,
                                    [&](const std::string& line) {
                                        return line.find(kNothingShows) != std::string::npos;
                                    }),
              1);
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
    worker.quit();
    worker.wait();
    delete standIn;
}

// XTest reaches only XWayland's programs; velmar says so once, with what to do.
TEST_F(HeadlessVelmar, OnSwayWithXTestSaysOnceThatWaylandProgramsGetNothing) {
    test::PrivateSway sway;
    ASSERT_TRUE(sway.ready()) << sway.problem();
    test::OnSway session(sway);
    m_velmar = std::make_unique<Process>(
        "velmar", std::vector<std::string>{"--headless", "--input", "xtest"}, true, true);
    ASSERT_TRUE(waitForLine("velmar: connected to 127.0.0.1 port " + std::to_string(m_port)));
    const auto told = [&](const char* text) {
        return std::ranges::count_if(
            m_seen, [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(told("reach only X11 programs here"), 1);
    EXPECT_EQ(told("60-telvorin-uinput.rules"), 1);
}

// Against a stand-in portal on a bus of the test's own: no portal back end runs here.
TEST_F(HeadlessVelmar, TypesThroughTheDesktopPortalAndKeepsItsPermission) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    struct Worker : QThread {
        ~Worker() override {
            quit();
            wait();
        }
    } worker;
    worker.start();
    test::StandInPortal::Behaviour behaviour;
    behaviour.restoreToken = "token-1";
    test::StandInPortal portal(behaviour);
    const QString connection = QStringLiteral("velmar's portal");
    ASSERT_TRUE(portal.serve(bus.connect(connection), &worker));
    {
        test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8().constData());
        startVelmar({"--input", "portal"});
    }
    // Presses before the user's answer is taken are dropped; the first after it types.
    const QStringList keys = {"NotifyKeyboardKeycode(29,1)", "NotifyKeyboardKeycode(46,1)",
                              "NotifyKeyboardKeycode(46,0)", "NotifyKeyboardKeycode(29,0)"};
    const std::string press = "recvrf\tA1\tOn\t0\n";
    for (int attempt = 0; attempt < 50 && portal.calls().size() < keys.size(); ++attempt) {
        ASSERT_GT(::write(m_writer, press.data(), press.size()), 0);
        test::waitUntil([&] { return portal.calls().size() >= keys.size(); }, 200ms);
    }
    EXPECT_EQ(portal.calls().mid(0, keys.size()), keys);
    m_velmar->signal(SIGTERM);
    EXPECT_EQ(m_velmar->wait(), 0);
    EXPECT_EQ(portal.calls().constLast(), "Close");
    EXPECT_EQ(test::readBytes(m_home.data() + "remote-desktop-token"), "token-1\n");
    portal.withdraw();
    QDBusConnection::disconnectFromBus(connection);
}

// Qt would end the program with a status of 134; velmar says what is missing instead.
TEST(VelmarCommandLine, WithoutAWindowSystemSaysWhatIsMissing) {
    QTemporaryDir folder;
    const std::string compositor = folder.filePath("wayland-9").toStdString();
    test::ScopedEnv noX("DISPLAY", nullptr);
    test::ScopedEnv noCompositor("WAYLAND_DISPLAY", compositor.c_str());
    test::ScopedEnv noPlatform("QT_QPA_PLATFORM", nullptr);
    Process velmar("velmar", {}, true, true);
    EXPECT_EQ(velmar.wait(), 1);
    EXPECT_EQ(velmar.output(), "velmar: cannot open its windows: no Wayland compositor answers on "
                               "WAYLAND_DISPLAY=" +
                                   compositor +
                                   ".\nvelmar --headless runs the actions without windows.\n");
}

} // namespace
} // namespace telvorin
