// Remotes that the kernel knows as input devices, watched from a client of a real norrik.
// These machines have no /dev/input: a FIFO given as the device plays one, fed with the
// records a device sends, and a folder of the test's own stands in for /dev/input.

#include "server/retry_delay.h"
#include "server/sources/input_device_list.h"
#include "support/input_events.h"
#include "support/norrik_server.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/tcp_client.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace telvorin {
namespace {

namespace fs = std::filesystem;
using test::fileText;
using test::InputEvents;
using test::kPatience;
using test::occurrences;
using test::Process;
using test::TcpClient;
using namespace std::chrono_literals;

// The device as udev names it, a link in by-id/ to the node; the node is a FIFO here.
constexpr const char* kDevice = "usb-Vorsk_Pilot-event-kbd";

class InputDevice : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_dir.path() / "by-id");
        plugIn();
        ASSERT_EQ(::mkfifo(m_script.c_str(), 0600), 0);
        m_norrik = std::make_unique<test::NorrikServer>(
            std::vector<std::string>{"-source", "evdev:" + m_link, "-source", "script:" + m_script},
            m_errors);
        m_client = m_norrik->connect();
        ASSERT_TRUE(m_client);
        openDevice();
        m_scriptWriter = test::openFifoWriter(m_script, m_norrik->process());
        ASSERT_GE(m_scriptWriter, 0) << "norrik never opened its script";
    }
    void TearDown() override {
        m_client.reset();
        m_norrik.reset();
        unplug();
        if (m_scriptWriter >= 0)
            ::close(m_scriptWriter);
    }

    // A new node behind the same link, as udev makes one when the remote is plugged in.
    void plugIn() {
        const std::string node = m_dir.file(("event" + std::to_string(m_nodes++)).c_str());
        ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
        fs::remove(m_link);
        fs::create_symlink(node, m_link);
    }
    void unplug() {
        if (m_writer >= 0)
            ::close(m_writer);
        m_writer = -1;
        fs::remove(fs::read_symlink(m_link));
    }
    void openDevice() {
        m_writer = test::openFifoWriter(m_link, m_norrik->process());
        ASSERT_GE(m_writer, 0) << "norrik never opened the device";
    }

    static void writeAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            ASSERT_GT(written, 0);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    void send(const InputEvents& events) { writeAll(m_writer, events.bytes()); }

    // The client takes events only once past its password check, and the device may be
    // opened again only after norrik's next try: F12 is pressed until its line comes.
    // A second apart, so that every one is a new press.
    void sync() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            send(InputEvents().at(m_ms += 1000).press(KEY_F12).release(KEY_F12));
            while (auto line = m_client->readLine(100ms)) {
                if (*line == kSyncLine)
                    return;
            }
        }
        FAIL() << "never received " << kSyncLine;
    }

    // The line the next events give, stray sync lines passed over.
    std::optional<std::string> lineFor(const InputEvents& events) {
        send(events);
        while (auto line = m_client->readLine()) {
            if (*line != kSyncLine)
                return line;
        }
        return std::nullopt;
    }

    static std::string line(const std::string& button, int repeat, const std::string& code) {
        return "RFC4:\t" + std::string(kDevice) + "\t" + button + "\t" + std::to_string(repeat) +
               "\t" + code + "\r\n";
    }
    const std::string kSyncLine = line("F12", 0, "88");

    test::TempDir m_dir;
    std::string m_link = (m_dir.path() / "by-id" / kDevice).string();
    std::string m_script = m_dir.file("script");
    std::string m_errors = m_dir.file("stderr");
    int m_nodes = 0;
    int m_writer = -1;
    int m_scriptWriter = -1;
    long long m_ms = 0;
    std::unique_ptr<test::NorrikServer> m_norrik;
    std::unique_ptr<TcpClient> m_client;
};

TEST_F(InputDevice, PressesAndRepeatsReachClients) {
    sync();
    const auto ms = [this](long long step) { return m_ms += step; };
    const std::pair<InputEvents, std::string> steps[] = {
        {InputEvents().at(ms(1000)).press(KEY_VOLUMEUP, 0xc00e9),
         line("VOLUMEUP", 0, "115 0xc00e9")},
        // The kernel's auto-repeats carry no scan code; the press's goes with them.
        {InputEvents().at(ms(500)).autoRepeat(KEY_VOLUMEUP), line("VOLUMEUP", 1, "115 0xc00e9")},
        {InputEvents().at(ms(33)).autoRepeat(KEY_VOLUMEUP), line("VOLUMEUP", 2, "115 0xc00e9")},
        // The release and noise make no line: the next is the press after them.
        {InputEvents()
             .at(ms(10))
             .release(KEY_VOLUMEUP)
             .record(EV_REL, REL_X, 3)
             .record(0x1d, 9, 9)
             .record(EV_MSC, MSC_SCAN, 0x800f0422)
             .sync()
             .record(EV_KEY, KEY_MAX + 1, 1)
             .sync()
             .at(ms(100))
             .press(KEY_OK, 0x800f0422),
         line("OK", 0, "352 0x800f0422")},
        {InputEvents().at(ms(1000)).press(BTN_LEFT), line("BTN_LEFT", 0, "272")},
    };
    for (const auto& [events, expected] : steps)
        EXPECT_EQ(lineFor(events), expected);

    // A record cut in two waits for its other half.
    const auto press = InputEvents().at(ms(1000)).press(KEY_RED, 0x41).bytes();
    writeAll(m_writer, std::string_view(press).substr(0, 30));
    EXPECT_TRUE(m_client->silentFor(200ms));
    writeAll(m_writer, std::string_view(press).substr(30));
    EXPECT_EQ(m_client->readLine(), line("RED", 0, "398 0x41"));
}

TEST_F(InputDevice, ARemotePluggedInAgainIsReadAgainAndTheGrabIsExplainedOnce) {
    sync();
    EXPECT_EQ(lineFor(InputEvents().at(m_ms += 1000).press(KEY_MENU)), line("MENU", 0, "139"));
    // Pulled out halfway through a record.
    writeAll(m_writer, InputEvents().press(KEY_EXIT).bytes().substr(0, 20));
    unplug();
    plugIn();
    openDevice();
    sync();
    EXPECT_EQ(lineFor(InputEvents().at(m_ms += 1000).press(KEY_BACK)), line("BACK", 0, "158"));
    EXPECT_TRUE(m_norrik->process().running());

    const auto errors = fileText(m_errors);
    EXPECT_EQ(occurrences(errors, "\n"), 1) << errors;
    EXPECT_EQ(occurrences(errors, "norrik: cannot grab " + m_link + " (not an input device)"), 1)
        << errors;
}

TEST_F(InputDevice, AKeyHeldForMinutesLeavesTheOtherSourcesAlone) {
    sync();
    InputEvents held;
    held.at(m_ms += 1000).press(KEY_VOLUMEDOWN, 0xc00ea);
    for (int i = 1; i <= 18000; ++i) // ten minutes at 30 a second
        held.at(m_ms += 33).autoRepeat(KEY_VOLUMEDOWN);
    send(held.release(KEY_VOLUMEDOWN));
    const auto last = line("VOLUMEDOWN", 18000, "114 0xc00ea");
    EXPECT_TRUE(m_client->readUntil(last));

    writeAll(m_scriptWriter, "recvrf\tA1\tOn\t0\n");
    EXPECT_EQ(m_client->readLine(), "RFC4:\tA1\tOn\t0\t\r\n");
    EXPECT_EQ(lineFor(InputEvents().at(m_ms += 1000).press(KEY_STOP)), line("STOP", 0, "128"));
}

// Paths that are no input device: one line each on stderr, while the other sources go on.
TEST(InputDevicePaths, WrongPathsAreSaidOnceAndHurtNoOtherSource) {
    test::TempDir dir;
    const auto folder = dir.file("folder");
    const auto file = dir.file("recording");
    const auto missing = dir.file("missing");
    const auto script = dir.file("script");
    const auto errors = dir.file("stderr");
    fs::create_directory(folder);
    std::ofstream(file) << InputEvents().press(KEY_A).bytes();
    ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
    test::NorrikServer norrik({"-source", "evdev:" + folder, "-source", "evdev:" + file, "-source",
                               "evdev:" + missing, "-source", "script:" + script},
                              errors);
    auto client = norrik.connect();
    ASSERT_TRUE(client);
    const int writer = test::openFifoWriter(script, norrik.process());
    ASSERT_GE(writer, 0);
    bool streaming = false;
    for (int attempt = 0; attempt < 100 && !streaming; ++attempt) {
        ASSERT_GT(::write(writer, "recvrf\tA1\tOn\n", 13), 0);
        streaming = client->readLine(100ms).has_value();
    }
    EXPECT_TRUE(streaming);
    // Long enough for norrik to try every path again, twice.
    std::this_thread::sleep_for(retryDelayFromEnvironment() * 2 + 100ms);
    ASSERT_GT(::write(writer, "recvrf\tB2\tOff\n", 14), 0);
    EXPECT_TRUE(client->readUntil("RFC4:\tB2\tOff\t\t\r\n"));
    EXPECT_TRUE(norrik.process().running());
    ::close(writer);

    const auto text = fileText(errors);
    EXPECT_EQ(occurrences(text, "\n"), 2) << text;
    EXPECT_EQ(occurrences(text, "norrik: " + folder + " is a folder, not an input device"), 1)
        << text;
    EXPECT_EQ(occurrences(text, "norrik: " + file + " is a regular file, not an input device"), 1)
        << text;
    EXPECT_EQ(text.find(missing), std::string::npos) << text;
}

// --- norrik -list-devices -----------------------------------------------------------

// norrik -list-devices on a folder of the test's own; run as another user when the test
// runs as root, whom no file mode keeps out.
Process listDevices(const fs::path& folder, bool asOtherUser = false) {
    const test::ScopedEnv env("NORRIK_INPUT_DIR", folder.c_str());
    if (asOtherUser && ::geteuid() == 0)
        return Process("/usr/bin/setpriv",
                       {"--reuid=65534", "--regid=65534", "--clear-groups",
                        test::binaryPath("norrik"), "-list-devices"},
                       true);
    return Process("norrik", {"-list-devices"}, true);
}

TEST(ListDevices, SaysWhenThereAreNone) {
    test::TempDir dir;
    for (const auto& folder : {dir.path(), dir.path() / "absent"}) {
        auto list = listDevices(folder);
        EXPECT_EQ(list.wait(), 1);
        EXPECT_EQ(list.output(), "No input devices in " + folder.string() + ".\n");
    }
}

TEST(ListDevices, SaysWhyDevicesCannotBeRead) {
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    for (const char* node : {"event0", "event1"}) {
        std::ofstream(dir.file(node));
        fs::permissions(dir.file(node), fs::perms::none);
    }
    std::ofstream(dir.file("mouse0")); // not an event device: not counted
    auto list = listDevices(dir.path(), true);
    EXPECT_EQ(list.wait(), 1);
    const auto text = list.output();
    EXPECT_TRUE(text.starts_with("None of the 2 input devices in " + dir.path().string() +
                                 " can be read: permission denied.\n"))
        << text;
    EXPECT_NE(text.find("input group"), std::string::npos) << text;
    EXPECT_NE(text.find("udev rule"), std::string::npos) << text;
}

// What the kernel would say of each node, by its inode.
class FakeKernel {
public:
    void add(const std::string& node, InputDeviceFacts facts) {
        struct stat info {};
        ::stat(node.c_str(), &info);
        m_devices[info.st_ino] = std::move(facts);
    }
    std::optional<InputDeviceFacts> probe(int fd) const {
        struct stat info {};
        ::fstat(fd, &info);
        const auto found = m_devices.find(info.st_ino);
        if (found == m_devices.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<ino_t, InputDeviceFacts> m_devices;
};

TEST(ListDevices, NamesEachDeviceByItsStableLink) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "by-id");
    fs::create_directory(dir.path() / "by-path");
    FakeKernel kernel;
    for (const char* node : {"event10", "event2", "event1", "event3"})
        ASSERT_EQ(::mkfifo(dir.file(node).c_str(), 0600), 0);
    kernel.add(dir.file("event10"), {"flirc.tv flirc", InputKeys::Keys});
    kernel.add(dir.file("event2"), {"Logitech USB Receiver Mouse", InputKeys::ButtonsOnly});
    kernel.add(dir.file("event3"), {"PC Speaker", InputKeys::None});
    // event1 is no input device at all.
    fs::create_symlink("../event10", dir.path() / "by-id" / "usb-flirc.tv_flirc-if01-event-kbd");
    fs::create_symlink("../event10", dir.path() / "by-path" / "pci-0000:00:14.0-usb-0:2:1.1-event");
    fs::create_symlink("../event2", dir.path() / "by-path" / "pci-0000:00:14.0-usb-0:1:1.0-event");
    fs::create_symlink("../event1", dir.path() / "by-id" / "usb-other-event-kbd");

    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    const int status = listInputDevices(dir.path(), out, [&](int fd) { return kernel.probe(fd); });
    std::fclose(out);
    const std::string listing(text, size);
    std::free(text);

    EXPECT_EQ(status, 0);
    const auto d = dir.path().string();
    EXPECT_EQ(listing, "Input devices (give one to norrik as -source evdev:PATH):\n"
                       "  evdev:" +
                           d +
                           "/by-path/pci-0000:00:14.0-usb-0:1:1.0-event\n"
                           "      \"Logitech USB Receiver Mouse\", buttons only\n"
                           "  evdev:" +
                           d +
                           "/event3\n"
                           "      \"PC Speaker\", no keys\n"
                           "  evdev:" +
                           d +
                           "/by-id/usb-flirc.tv_flirc-if01-event-kbd\n"
                           "      \"flirc.tv flirc\", keys\n");
}

TEST(ListDevices, HelpNamesTheSourceAndTheList) {
    Process help("norrik", {"--help"}, true);
    EXPECT_EQ(help.wait(), 0);
    const auto text = help.output();
    EXPECT_NE(text.find("evdev:PATH"), std::string::npos);
    EXPECT_NE(text.find("-list-devices"), std::string::npos);
}

} // namespace
} // namespace telvorin
