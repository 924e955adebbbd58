// The X10 USB interfaces, read by a real norrik and watched from a real TCP client. The
// stand-in libusb (tests/support/fake_libusb) takes the real one's place and plays the
// devices from a FIFO this test writes to; what norrik does to them is in its log.

#include "support/norrik_server.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/tcp_client.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace telvorin {
namespace {

using test::fileText;
using test::kPatience;
using test::occurrences;
using test::Process;
using test::TcpClient;
using namespace std::chrono_literals;

// Waits until `path` holds `part` (what norrik does comes in its own time).
bool waitForText(const std::string& path, const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fileText(path).find(part) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

constexpr const char* kA1On = "20 60 9F 00 FF";
const std::string kA1OnLine = "RFC4:\tA1\tOn\t0\t\r\n";

class X10Usb : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(m_script.c_str(), 0600), 0); }
    void TearDown() override {
        m_client.reset();
        m_norrik.reset();
        if (m_writer >= 0)
            ::close(m_writer);
    }

    // norrik with `args`, devices as `setup` plugs them before it starts.
    void startNorrik(std::vector<std::string> args, const std::string& setup) {
        std::ofstream(m_setup) << setup;
        m_norrik = std::make_unique<test::NorrikServer>(std::move(args), m_errors);
        m_client = m_norrik->connect();
        ASSERT_TRUE(m_client);
        m_writer = test::openFifoWriter(m_script, m_norrik->process());
        ASSERT_GE(m_writer, 0) << "norrik never loaded the stand-in libusb";
    }

    // Stopped as a user stops it, so that it lets its devices go.
    void stopNorrik() {
        m_client.reset();
        m_norrik->process().signal(SIGTERM);
        EXPECT_EQ(m_norrik->process().wait(), 0);
        m_norrik.reset();
    }

    void play(const std::string& commands) {
        std::string_view bytes = commands;
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_writer, bytes.data(), bytes.size());
            ASSERT_GT(written, 0);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // One press of a remote: `copies` copies of `frame` a tenth of a second apart.
    static std::string press(const std::string& device, const std::string& frame, int copies = 5) {
        std::string commands;
        for (int i = 0; i < copies; ++i)
            commands += "report " + device + " " + frame + "\nwait 100\n";
        return commands;
    }

    // The device is open and the client past its password once A1 On comes through;
    // pressed again every half second until it does, so that each is a new press.
    void sync(const std::string& device, const std::string& frame = kA1On) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            play("report " + device + " " + frame + "\n");
            while (auto line = m_client->readLine(500ms)) {
                if (*line == kA1OnLine)
                    return;
            }
        }
        FAIL() << "never received A1 On from " << device;
    }

    // The next line that is not a sync press.
    std::optional<std::string> nextLine() {
        while (auto line = m_client->readLine()) {
            if (*line != kA1OnLine)
                return line;
        }
        return std::nullopt;
    }

    test::TempDir m_dir;
    std::string m_script = m_dir.file("usb");
    std::string m_setup = m_dir.file("usb.setup");
    std::string m_log = m_dir.file("usb.log");
    std::string m_errors = m_dir.file("stderr");
    test::ScopedEnv m_library{"LD_LIBRARY_PATH", TELVORIN_FAKE_LIBUSB_DIR};
    test::ScopedEnv m_scriptEnv{"TELVORIN_FAKE_USB", m_script.c_str()};
    test::ScopedEnv m_setupEnv{"TELVORIN_FAKE_USB_SETUP", m_setup.c_str()};
    test::ScopedEnv m_logEnv{"TELVORIN_FAKE_USB_LOG", m_log.c_str()};
    std::unique_ptr<test::NorrikServer> m_norrik;
    std::unique_ptr<TcpClient> m_client;
    int m_writer = -1;
};

// Without -source, as its autostart entry runs it: a CM19A held by ati_remote is taken
// from the driver, told what to report, read, and given back at the end.
TEST_F(X10Usb, Cm19aPressesArriveAsLinesAndOnlyItsSetUpIsSent) {
    startNorrik({}, "plug 1 2 cm19a driver\n");
    sync("1 2");
    play(press("1 2", "20 60 9F 08 F7") + "wait 300\n" + press("1 2", "20 F0 0F 88 77") +
         "wait 300\n" + press("1 2", "14 97 62 60", 3) + "wait 300\n" +
         press("1 2", "29 C6 C9 0C F3 1B 00") + "wait 300\n" +
         // Copies with bit errors are dropped, the good ones still make the press.
         "report 1 2 20 60 9F 28 D6\nwait 100\n" + press("1 2", "20 60 9F 28 D7", 3));
    EXPECT_EQ(nextLine(), "RFC4:\tA3\tOn\t0\t\r\n");
    EXPECT_EQ(nextLine(), "RFC4:\tJ\tBright\t0\t\r\n");
    EXPECT_EQ(nextLine(), "RFC4:\tA\tCAMUP\t0\t\r\n");
    EXPECT_EQ(nextLine(), "RFC4:\tC6:1B:00\tMotion_alert_MS10A\t0\t\r\n");
    EXPECT_EQ(nextLine(), "RFC4:\tA3\tOff\t0\t\r\n");
    EXPECT_TRUE(m_client->silentFor(300ms));

    stopNorrik();
    EXPECT_EQ(fileText(m_log), "open 1:2\n"
                               "detach 1:2\n"
                               "claim 1:2\n"
                               "write 1:2 80 01 00 14 20 24 28 29\n"
                               "release 1:2\n"
                               "attach 1:2\n"
                               "close 1:2\n");
    EXPECT_EQ(fileText(m_errors), "");
}

// The CM15A: power line paired per house, radio after its 0x5D, and its clock request
// answered, which is all that is ever written to it.
TEST_F(X10Usb, Cm15aPowerLineRadioAndClock) {
    startNorrik({"-source", "cm15a"}, "plug 2 9 cm15a\nreport 2 9 A5\n");
    ASSERT_TRUE(waitForText(m_log, "write 2:9 9B "));
    sync("2 9", std::string("5D ") + kA1On);
    play("report 2 9 5A 02 00 66\nreport 2 9 5A 02 00 6E\nreport 2 9 5A 02 01 63\nwait 300\n"
         "report 2 9 5A 03 02 16 65\nwait 300\n" +
         press("2 9", "5D 5D 20 64 9B 68 93") + "wait 300\n" + "report 2 9 5A 05 08 31 21 02 E7\n");
    EXPECT_EQ(nextLine(), "PLC2:\tA1\tOff\r\n");
    EXPECT_EQ(nextLine(), "PLC2:\tA2\tOff\r\n");
    EXPECT_EQ(nextLine(), "PLC3:\tA1\tBright\t2\r\n");
    EXPECT_EQ(nextLine(), "PLC3:\tA2\tBright\t2\r\n");
    EXPECT_EQ(nextLine(), "RFC4:\tA15\tOff\t0\t\r\n");
    EXPECT_EQ(nextLine(), "PLC2:\tB3\tExt code 1, data, control Data: 21 Command: 31\r\n");

    stopNorrik();
    const auto log = fileText(m_log);
    EXPECT_EQ(occurrences(log, "write "), 1) << log;
    // 9B, seconds, minutes, hours / 2, day of the year, weekday, house A, 02.
    const auto at = log.find("write 2:9 9B ");
    ASSERT_NE(at, std::string::npos) << log;
    const auto line = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(line.size(), std::string("write 2:9").size() + 8 * 3) << line;
    EXPECT_TRUE(line.ends_with(" 60 02")) << line;
    EXPECT_EQ(log.find("detach"), std::string::npos) << log;
}

// A held button repeats; pulled out mid-hold, the device named by its place is read
// again when plugged into the same socket, where it gets a new address.
TEST_F(X10Usb, HeldButtonThenUnplugMidHoldAndPlugBackIn) {
    startNorrik({"-source", "cm19a:1:4"}, "plug 1 4 cm19a port 3\n");
    sync("1 4");
    play(press("1 4", "20 60 9F 98 67", 20) + "unplug 1 4\n");
    std::vector<std::string> held;
    while (auto line = m_client->readLine(1500ms)) {
        if (*line != kA1OnLine)
            held.push_back(*line);
    }
    ASSERT_GE(held.size(), 4u);
    for (std::size_t repeat = 0; repeat < held.size(); ++repeat)
        EXPECT_EQ(held[repeat], "RFC4:\tA\tDim\t" + std::to_string(repeat) + "\t\r\n");
    ASSERT_TRUE(waitForText(m_errors, "went away"));

    play("plug 1 7 cm19a port 3\n");
    sync("1 7");
    play(press("1 7", "20 60 9F 98 67", 3));
    EXPECT_EQ(nextLine(), "RFC4:\tA\tDim\t0\t\r\n");
    EXPECT_TRUE(m_norrik->process().running());

    stopNorrik();
    const auto log = fileText(m_log);
    EXPECT_EQ(occurrences(log, "write 1:4 80 01 00 14 20 24 28 29\n"), 1) << log;
    EXPECT_EQ(occurrences(log, "write 1:7 80 01 00 14 20 24 28 29\n"), 1) << log;
    EXPECT_EQ(occurrences(log, "write "), 2) << log;
    const auto errors = fileText(m_errors);
    EXPECT_EQ(errors, "norrik: the CM19A at 001:004 went away; norrik reads it again when it "
                      "is back\n");
}

// A device another program holds, and one norrik may not open: each said once, with
// what to do, while norrik keeps trying; the first is read once let go.
TEST_F(X10Usb, BusyAndForbiddenDevicesAreSaidOnce) {
    startNorrik({"-source", "x10usb"}, "plug 1 2 cm19a busy\nplug 1 3 cm15a denied\n");
    ASSERT_TRUE(waitForText(m_errors, "in use by another program"));
    ASSERT_TRUE(waitForText(m_errors, "no permission"));
    // Long enough for norrik to try both again.
    std::this_thread::sleep_for(3500ms);
    play("free 1 2\n");
    sync("1 2");
    EXPECT_TRUE(m_norrik->process().running());
    const auto errors = fileText(m_errors);
    EXPECT_EQ(occurrences(errors, "\n"), 2) << errors;
    EXPECT_EQ(occurrences(errors, "norrik: the CM19A at 001:002 is in use by another program: "
                                  "stop mochad"),
              1)
        << errors;
    EXPECT_EQ(occurrences(errors, "norrik: no permission to open the CM15A at 001:003 ("), 1)
        << errors;
    EXPECT_NE(errors.find("udev rule"), std::string::npos) << errors;
}

TEST_F(X10Usb, ANamedDeviceThatIsMissingIsSaidOnce) {
    startNorrik({"-source", "cm19a:3:3"}, "plug 1 2 cm19a\n");
    ASSERT_TRUE(waitForText(m_errors, "norrik: no CM19A at 003:003 is plugged in"));
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(occurrences(fileText(m_errors), "\n"), 1);
    EXPECT_EQ(fileText(m_log), "");
}

// A device recorded by norrik plays back through the stand-in as the same lines.
TEST_F(X10Usb, ARecordingReplaysAsTheSameLines) {
    const auto recording = m_dir.file("recording");
    std::vector<std::string> recorded;
    {
        const test::ScopedEnv record("NORRIK_X10USB_RECORD", recording.c_str());
        startNorrik({"-source", "cm19a"}, "plug 1 2 cm19a\n");
        sync("1 2");
        play(press("1 2", "20 F0 0F 98 67", 12) + "wait 400\n" + press("1 2", "20 64 9B 68 97"));
        while (auto line = nextLine()) {
            recorded.push_back(*line);
            if (line->starts_with("RFC4:\tA15"))
                break;
        }
        stopNorrik();
        ::close(m_writer);
    }
    const auto text = fileText(recording);
    ASSERT_TRUE(text.starts_with("plug 1 2 cm19a\n")) << text;
    EXPECT_NE(text.find("report 1 2 FF\n"), std::string::npos) << text; // the set-up's answer

    startNorrik({"-source", "cm19a"}, "plug 1 2 cm19a\n");
    sync("1 2");
    play(text.substr(text.find('\n') + 1));
    std::vector<std::string> replayed;
    while (auto line = nextLine()) {
        replayed.push_back(*line);
        if (line->starts_with("RFC4:\tA15"))
            break;
    }
    // The presses alike; a held button's repeats as many within the pauses' jitter.
    const auto presses = [](const std::vector<std::string>& lines) {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.ends_with("\t0\t\r\n"))
                found.push_back(line);
        }
        return found;
    };
    EXPECT_EQ(presses(replayed), presses(recorded));
    EXPECT_EQ(presses(recorded),
              (std::vector<std::string>{"RFC4:\tJ\tDim\t0\t\r\n", "RFC4:\tA15\tOff\t0\t\r\n"}));
    EXPECT_NE(std::find(replayed.begin(), replayed.end(), "RFC4:\tJ\tDim\t2\t\r\n"),
              replayed.end());
}

TEST(X10UsbList, ListsEachInterfaceWithWhatStandsInItsWay) {
    test::TempDir dir;
    const auto script = dir.file("usb");
    std::ofstream(script) << "plug 1 2 cm19a driver\nplug 1 3 cm15a busy\nplug 2 4 cm19a "
                             "denied\nplug 3 5 cm15a\n";
    const test::ScopedEnv library("LD_LIBRARY_PATH", TELVORIN_FAKE_LIBUSB_DIR);
    const test::ScopedEnv usb("TELVORIN_FAKE_USB", script.c_str());
    const test::ScopedEnv inputs("NORRIK_INPUT_DIR", dir.path().c_str());
    Process list("norrik", {"-list-devices"}, true);
    EXPECT_EQ(list.wait(), 0);
    const auto text = list.output();
    const std::string expected[] = {
        "X10 USB interfaces",
        "  cm19a:001:002\n      CM19A, bus 001 device 002: ready; a kernel driver",
        "  cm15a:001:003\n      CM15A, bus 001 device 003: in use by another program",
        "  cm19a:002:004\n      CM19A, bus 002 device 004: no permission",
        "  cm15a:003:005\n      CM15A, bus 003 device 005: ready\n",
    };
    for (const auto& part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
}

} // namespace
} // namespace telvorin
