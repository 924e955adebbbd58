// KWin's fake input on a real kwin_wayland, granted as an installed velmar is granted it:
// by a desktop entry that names the program and asks for what velmar's entry asks for.
#include "platform/input_factory.h"
#include "platform/kwin_fake_input.h"
#include "platform/kwin_focus_tracker.h"
#include "platform/overlay_surface.h"
#include "support/private_kwin.h"
#include "support/qt_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace telvorin {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

std::string fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The line of velmar's desktop entry that asks KWin for its interfaces.
std::string requestedInterfacesLine() {
    std::istringstream entry(
        fileText(QStringLiteral(TELVORIN_SOURCE_DIR "/desktop/velmar.desktop.in")));
    for (std::string line; std::getline(entry, line);) {
        if (line.starts_with("X-KDE-Wayland-Interfaces="))
            return line;
    }
    return {};
}

// The native window of the tests, full screen on KWin's output, and what it was typed.
class TypingWindow {
public:
    TypingWindow(const test::PrivateKWin& kwin, const QString& folder)
        : m_file(folder + QStringLiteral("/typed")),
          m_process(
              kwin.qtClient(test::binaryPath("telvorin-typing-window"), {m_file.toStdString()})) {}

    bool waitReady() const {
        return waitUntil([&] { return QFile::exists(m_file + QStringLiteral(".ready")); }, 30s);
    }
    std::string text() const { return fileText(m_file); }
    std::string mouse() const { return fileText(m_file + QStringLiteral(".mouse")); }
    bool waitForText(const std::string& wanted) const {
        return waitUntil([&] { return text().find(wanted) != std::string::npos; }, 10s);
    }
    bool waitForMouse(const std::string& wanted) const {
        return waitUntil([&] { return mouse().find(wanted) != std::string::npos; }, 10s);
    }

private:
    QString m_file;
    std::unique_ptr<test::Process> m_process;
};

class KWinFakeInputOnKWin : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (test::binaryPath("telvorin-typing-window").empty() ||
            QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")).isEmpty())
            return;
        s_data = new QTemporaryDir;
        QDir().mkpath(s_data->filePath(QStringLiteral("applications")));
        grant(true);
        // A layout with AltGr letters, as KDE's keyboard settings write it.
        QDir().mkpath(s_data->filePath(QStringLiteral("config")));
        QFile layout(s_data->filePath(QStringLiteral("config/kxkbrc")));
        if (layout.open(QIODevice::WriteOnly))
            layout.write("[Layout]\nLayoutList=pl\nUse=true\n");
        layout.close();
        const std::string data = s_data->path().toStdString();
        s_kwin = new test::PrivateKWin(
            {"XDG_DATA_DIRS=" + data + ":/usr/share", "XDG_CONFIG_HOME=" + data + "/config"}, true);
        // The user's keyboard and mouse, as a session has them: else the seat gains its
        // pointer with ours, and a program would see the first clicks before it sees a
        // pointer.
        if (s_kwin->ready())
            s_userDevices = KWinFakeInput::create(s_kwin->waylandDisplay()).release();
    }
    static void TearDownTestSuite() {
        delete s_userDevices;
        s_userDevices = nullptr;
        delete s_kwin;
        s_kwin = nullptr;
        delete s_data;
        s_data = nullptr;
    }
    void SetUp() override {
        if (!s_kwin)
            GTEST_SKIP() << "kwin_wayland is not installed";
        ASSERT_TRUE(s_kwin->ready());
        ASSERT_NE(s_userDevices, nullptr);
        ASSERT_TRUE(m_folder.isValid());
    }

    // An entry for this test program, as velmar's package installs one for velmar; or none.
    static void grant(bool granted) {
        const QString path =
            s_data->filePath(QStringLiteral("applications/telvorin-tests.desktop"));
        if (!granted) {
            QFile::remove(path);
            return;
        }
        const std::string interfaces = requestedInterfacesLine();
        ASSERT_FALSE(interfaces.empty());
        QFile entry(path);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Telvorin tests\nExec=\"" +
                     QCoreApplication::applicationFilePath().toStdString() + "\" -autorun\n" +
                     interfaces + "\n")
                        .c_str());
    }

    std::unique_ptr<KWinFakeInput> input() const {
        return KWinFakeInput::create(s_kwin->waylandDisplay());
    }

    static void tap(InputBackend& input, std::uint8_t virtualKey) {
        input.pressKey(virtualKey);
        input.releaseKey(virtualKey);
    }

    static QTemporaryDir* s_data;
    static test::PrivateKWin* s_kwin;
    static KWinFakeInput* s_userDevices;
    QTemporaryDir m_folder;
};

QTemporaryDir* KWinFakeInputOnKWin::s_data = nullptr;
test::PrivateKWin* KWinFakeInputOnKWin::s_kwin = nullptr;
KWinFakeInput* KWinFakeInputOnKWin::s_userDevices = nullptr;

// KWin reads the entries again when they change, so one KWin serves both sides.
TEST_F(KWinFakeInputOnKWin, IsOfferedOnlyToAProgramWhoseEntryAsksForIt) {
    InputBackendOptions options;
    options.uinputPath = m_folder.filePath("no-uinput").toStdString();
    options.waylandDisplay = s_kwin->waylandDisplay();
    InputOutcome outcome;
    createInputBackend(options, &outcome);
    EXPECT_EQ(outcome.kind, InputBackendKind::KWin);

    grant(false);
    ASSERT_TRUE(waitUntil([&] { return input() == nullptr; }, 30s));
    createInputBackend(options, &outcome);
    EXPECT_NE(outcome.kind, InputBackendKind::KWin);
    EXPECT_TRUE(outcome.missesWaylandPrograms);

    grant(true);
    EXPECT_TRUE(waitUntil([&] { return input() != nullptr; }, 30s));
}

// What the Windows codes type in a native program through KWin's keyboard, on the layout
// KWin was given: Shift held, the pad's digits and point whatever NumLock says, AltGr,
// Ctrl, Enter.
TEST_F(KWinFakeInputOnKWin, TypesIntoANativeProgram) {
    TypingWindow typed(*s_kwin, m_folder.path());
    ASSERT_TRUE(typed.waitReady());
    InputBackendOptions options;
    options.uinputPath = m_folder.filePath("no-uinput").toStdString();
    options.waylandDisplay = s_kwin->waylandDisplay();
    InputOutcome outcome;
    auto input = createInputBackend(options, &outcome);
    ASSERT_NE(dynamic_cast<KWinFakeInput*>(input.get()), nullptr);
    EXPECT_EQ(outcome.kind, InputBackendKind::KWin);
    EXPECT_FALSE(outcome.missesWaylandPrograms);
    const auto numLock = [&] { return dynamic_cast<KWinFakeInput&>(*input).numLock(); };
    ASSERT_TRUE(numLock().has_value()) << "KWin tells the lock keys";
    if (*numLock())
        tap(*input, 0x90);
    ASSERT_TRUE(waitUntil([&] { return numLock() == false; }));

    tap(*input, 0x41); // A
    input->pressKey(0x10);
    tap(*input, 0x42); // B
    tap(*input, 0x31); // 1
    input->releaseKey(0x10);
    tap(*input, 0x61);     // numeric pad 1
    tap(*input, 0x6E);     // numeric pad point: a comma on the Polish layout, as on Windows
    input->pressKey(0xA5); // right Alt: the Polish layout's AltGr
    tap(*input, 0x41);
    input->pressKey(0x10);
    tap(*input, 0x5A); // Z
    input->releaseKey(0x10);
    input->releaseKey(0xA5);
    input->pressKey(0x11);
    tap(*input, 0x43); // C
    input->releaseKey(0x11);
    tap(*input, 0x0D);
    EXPECT_TRUE(typed.waitForText("\r")) << typed.text();
    EXPECT_EQ(typed.text(), "aB!1,ąŻ\x03\r");
    EXPECT_EQ(numLock(), false) << "NumLock is off again";

    // With NumLock on, the pad types digits as it is and NumLock stays on.
    tap(*input, 0x90);
    EXPECT_TRUE(waitUntil([&] { return numLock() == true; }));
    tap(*input, 0x62); // numeric pad 2
    tap(*input, 0x0D);
    EXPECT_TRUE(typed.waitForText("2\r")) << typed.text();
    EXPECT_EQ(typed.text(), "aB!1,ąŻ\x03\r2\r");
    EXPECT_EQ(numLock(), true);
}

// X11 programs get the same keys, through KWin's XWayland.
TEST_F(KWinFakeInputOnKWin, TypesIntoAnX11Program) {
    const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    if (xterm.isEmpty())
        GTEST_SKIP() << "xterm is not installed";
    auto tracker = KWinFocusTracker::create(s_kwin->bus());
    ASSERT_NE(tracker, nullptr);
    // Raw, so that every byte comes as typed.
    const std::string file = m_folder.filePath("xterm").toStdString();
    test::Process terminal(xterm.toStdString(), {"-display", s_kwin->x11Display(), "-e", "sh", "-c",
                                                 "stty raw -echo && : > '" + file +
                                                     ".ready' && exec cat > '" + file + "'"});
    ASSERT_TRUE(waitUntil(
        [&] {
            return QFile::exists(QString::fromStdString(file + ".ready")) &&
                   tracker->focused().ids.contains(QStringLiteral("xterm"), Qt::CaseInsensitive);
        },
        30s))
        << QFile::exists(QString::fromStdString(file + ".ready")) << " "
        << tracker->focused().ids.join(u',').toStdString();
    auto input = this->input();
    ASSERT_NE(input, nullptr);
    tap(*input, 0x41); // A
    input->pressKey(0x10);
    tap(*input, 0x42); // B
    tap(*input, 0x31); // 1
    input->releaseKey(0x10);
    input->pressKey(0x11);
    tap(*input, 0x43); // C
    input->releaseKey(0x11);
    tap(*input, 0x0D);
    const auto typed = [&] { return fileText(QString::fromStdString(file)); };
    EXPECT_TRUE(waitUntil([&] { return typed().find('\r') != std::string::npos; }, 10s)) << typed();
    EXPECT_EQ(typed(), "aB!\x03\r");
}

// KWin keeps down what a client that goes leaves down; the back end lets it up itself.
TEST_F(KWinFakeInputOnKWin, LetsUpWhatIsStillDownAtTheEnd) {
    TypingWindow typed(*s_kwin, m_folder.path());
    ASSERT_TRUE(typed.waitReady());
    std::optional<bool> numLockBefore;
    {
        auto holding = input();
        ASSERT_NE(holding, nullptr);
        numLockBefore = holding->numLock();
        ASSERT_TRUE(numLockBefore.has_value());
        holding->pressKey(0x10); // Shift
        tap(*holding, 0x44);     // D
        holding->pressKey(0x61); // numeric pad 1, under a NumLock of ours where it was off
    }
    auto input = this->input();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->numLock(), numLockBefore);
    tap(*input, 0x45); // E
    EXPECT_TRUE(typed.waitForText("e")) << typed.text();
    EXPECT_EQ(typed.text(), "De");
}

TEST_F(KWinFakeInputOnKWin, ClicksMovesAndTurnsTheWheelInANativeProgram) {
    TypingWindow typed(*s_kwin, m_folder.path());
    ASSERT_TRUE(typed.waitReady());
    auto input = this->input();
    ASSERT_NE(input, nullptr);
    // To the top left corner, wherever the pointer starts, then into the window.
    input->move(-10000, -10000);
    input->move(100, 100);
    input->pressButton(MouseButton::Left);
    input->releaseButton(MouseButton::Left);
    input->move(140, 70);
    input->pressKey(0x02); // the right button, by its key code
    input->releaseKey(0x02);
    input->pressButton(MouseButton::Middle);
    input->releaseButton(MouseButton::Middle);
    input->turnWheel(kWheelNotch);      // away from the user: up
    input->turnWheel(-2 * kWheelNotch); // two notches down
    input->turnWheel(60);               // half a notch
    input->pressButton(MouseButton::Extra1);
    input->releaseButton(MouseButton::Extra1);
    ASSERT_TRUE(typed.waitForMouse("release extra1")) << typed.mouse();
    EXPECT_EQ(typed.mouse(), "press left 100 100\n"
                             "release left 100 100\n"
                             "press right 240 170\n"
                             "release right 240 170\n"
                             "press middle 240 170\n"
                             "release middle 240 170\n"
                             "wheel 120\n"
                             "wheel -240\n"
                             "wheel 60\n"
                             "press extra1 240 170\n"
                             "release extra1 240 170\n");
}

// The on-screen display on KWin's overlay layer takes neither the keys nor the clicks of the
// window below it.
TEST_F(KWinFakeInputOnKWin, TheOverlayLeavesKeysAndClicksToTheWindowBelow) {
    TypingWindow typed(*s_kwin, m_folder.path());
    ASSERT_TRUE(typed.waitReady());
    const auto overlay = OverlaySurface::create(s_kwin->waylandDisplay());
    ASSERT_NE(overlay, nullptr) << "KWin offers the layer shell";
    const std::vector<std::uint32_t> red(200 * 100, 0xFFFF0000);
    overlay->show({red.data(), 200, 100, 200 * 4}, 75, 75);
    ASSERT_TRUE(waitUntil([&] { return overlay->placed(); }));

    auto input = this->input();
    ASSERT_NE(input, nullptr);
    tap(*input, 0x41);
    // Into the overlay's middle, from the bottom right corner.
    input->move(10000, 10000);
    input->move(-75 - 100, -75 - 50);
    input->pressButton(MouseButton::Left);
    input->releaseButton(MouseButton::Left);
    ASSERT_TRUE(typed.waitForMouse("release left")) << typed.mouse();
    EXPECT_EQ(typed.text(), "a");
    EXPECT_TRUE(overlay->shown()) << "KWin kept it";
}

} // namespace
} // namespace telvorin
