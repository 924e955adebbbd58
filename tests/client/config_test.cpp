/*
 * Checks how TConfig reads and writes its settings file and how the autostart entry is set. Each
 * test gets its own temporary folder. loadFrom writes raw bytes there and loads them into a fresh
 * TConfig, so parsing is tested from the bytes up. One test writes every key and compares the file
 * byte for byte, including its CRLF line ends and its owner-only mode, then reads it back.
 */
#include "client/engine/config.h"
#include "platform/autostart.h"
#include "support/file_bytes.h"
#include "support/qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace telvorin {
namespace {

using test::readBytes;
using test::writeBytes;

class Settings : public testing::Test {
protected:
    QString path() const { return m_dir.filePath("Konfiguracja.cfg"); }
    TConfig loadFrom(const QByteArray& bytes) {
        writeBytes(path(), bytes);
        TConfig config;
        config.LoadSettings(path());
        return config;
    }
    QTemporaryDir m_dir;
};

// Port is set to 1 first, so reading 10002 shows that a missing file resets it to the default.
TEST_F(Settings, MissingFileGivesTheDefaults) {
    TConfig config;
    config.Port = 1;
    config.LoadSettings(path());
    EXPECT_TRUE(config.BalloonHints);
    EXPECT_TRUE(config.AutoConnect);
    EXPECT_TRUE(config.ShowOsd);
    EXPECT_EQ(config.Port, 10002);
    EXPECT_EQ(config.Address, "localhost");
    EXPECT_EQ(config.Password, "");
    // By default a switch's set name is its own letter, here C for the third, and its reset name
    // is empty.
    EXPECT_EQ(config.switchNames[2].set, "C");
    EXPECT_EQ(config.switchNames[2].reset, "");
}

TEST_F(Settings, WritesEveryKeyInOrderInWindows1250OwnerOnly) {
    TConfig config;
    config.BalloonHints = false;
    config.Port = 10000;
    config.Address = "192.168.1.5";
    // The trailing space is kept through writing and reading back.
    config.Password = QString::fromUtf8("Hasło ");
    // Going by the file below, the first value of the pair is the reset name, written as
    // Skasowany_A, and the second is the set name.
    config.switchNames[0] = {QString::fromUtf8("Dzień"), QString::fromUtf8("Noc")};
    ASSERT_TRUE(config.SaveSettings(path()));
    QByteArray expected = "[Konfiguracja]\r\n"
                          "Podpowiedzi=0\r\n"
                          "Po\xB3\xB9"
                          "czenie=1\r\n"
                          "Wy\x9Cwietlanie=1\r\n"
                          "Port=10000\r\n"
                          "Adres=192.168.1.5\r\n"
                          "Has\xB3o=Has\xB3o \r\n"
                          "Ustawiony_A=Noc\r\n"
                          "Skasowany_A=Dzie\xF1\r\n";
    // Switches B to H keep their defaults, so eight switches are written in all, A to H.
    for (char letter = 'B'; letter <= 'H'; ++letter)
        expected +=
            QByteArray("Ustawiony_") + letter + "=" + letter + "\r\nSkasowany_" + letter + "=\r\n";
    EXPECT_EQ(readBytes(path()), expected);
    struct stat info {};
    ::stat(QFile::encodeName(path()).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds the password";

    TConfig back;
    back.LoadSettings(path());
    EXPECT_EQ(back.Password, config.Password);
    EXPECT_EQ(back.switchNames[0].reset, QString::fromUtf8("Dzień"));
    EXPECT_FALSE(back.BalloonHints);
}

// Port wraps modulo 65536: "65616" gives 65616 − 65536 = 80 and "-1" gives 65535, while text or
// nothing gives the default 10002. For flags, only "0" reads false.
TEST_F(Settings, NumbersReadAsTheOriginalDid) {
    struct Case {
        const char* port;
        std::uint16_t expected;
    } cases[] = {{"80", 80}, {"65616", 80}, {"-1", 65535}, {"abc", 10002}, {"", 10002}};
    for (const auto& c : cases) {
        const auto config = loadFrom(QByteArray("[Konfiguracja]\r\nPort=") + c.port + "\r\n");
        EXPECT_EQ(config.Port, c.expected) << c.port;
    }
    struct Flag {
        const char* value;
        bool expected;
    } flags[] = {{"5", true}, {"0", false}, {"", true}, {"tak", true}, {"1", true}};
    for (const auto& f : flags) {
        // Bare "\n" line ends here, against "\r\n" above, so both kinds are read.
        const auto config = loadFrom(QByteArray("[Konfiguracja]\nPodpowiedzi=") + f.value + "\n");
        EXPECT_EQ(config.BalloonHints, f.expected) << f.value;
    }
}

TEST_F(Settings, AutorunEntryStartsTheClientWithTheSwitch) {
    QTemporaryDir home;
    // The autostart entry is written under this temporary folder instead of the user's own config.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    EXPECT_FALSE(IsAutorunEnabled());
    ASSERT_TRUE(SetAutorun(true, "/opt/My Programs/velmar"));
    EXPECT_TRUE(IsAutorunEnabled());
    EXPECT_EQ(AutostartEntries().read("Telvorin"), QString("/opt/My Programs/velmar -autorun"));
    // The entry joins the path and "-autorun" with a space, yet reading its arguments keeps
    // "/opt/My Programs/velmar" whole.
    EXPECT_EQ(AutostartEntries().readArguments("Telvorin"),
              QStringList({"/opt/My Programs/velmar", "-autorun"}));
    ASSERT_TRUE(SetAutorun(false, "/opt/My Programs/velmar"));
    EXPECT_FALSE(IsAutorunEnabled());
}

} // namespace
} // namespace telvorin
