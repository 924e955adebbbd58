#include "platform/data_folder.h"
#include "support/qt_print.h"
#include "support/scoped_env.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace telvorin {
namespace {

using test::ScopedEnv;

class DataFolderTest : public testing::Test {
protected:
    std::string under(const char* relative) const {
        return (m_dir.path() + QLatin1Char('/') + QLatin1String(relative)).toStdString();
    }
    QTemporaryDir m_dir;
};

TEST_F(DataFolderTest, LiesUnderXdgConfigHomeAndIsCreated) {
    ScopedEnv xdg("XDG_CONFIG_HOME", under("config").c_str());
    const QString folder = dataFolder();
    EXPECT_EQ(folder, m_dir.path() + "/config/Vorsk/Telvorin/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(DataFolderTest, DefaultsToDotConfigInHome) {
    struct Case {
        const char* xdg;
    } cases[] = {{nullptr}, {""}, {"relative/config"}};
    ScopedEnv home("HOME", under("home").c_str());
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(dataFolder(), m_dir.path() + "/home/.config/Vorsk/Telvorin/")
            << (c.xdg ? c.xdg : "unset");
    }
}

// Without a usable home, or where the folder cannot be made, the files go beside the
// program; a stand-in for its folder keeps the test out of the real one, which every
// test program shares.
TEST_F(DataFolderTest, FallsBackToTheProgramsFolder) {
    const QString program = m_dir.filePath("program/");
    const QString expected = program + "Vorsk/Telvorin/";
    QFile blocker(m_dir.filePath("a file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    struct Case {
        std::string xdg;
        std::string home;
    } cases[] = {{"", ""}, {under("a file/config"), ""}};
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg.c_str());
        ScopedEnv home("HOME", c.home.c_str());
        EXPECT_EQ(configHome(), c.xdg.empty() ? QString() : QString::fromStdString(c.xdg) + "/");
        EXPECT_EQ(dataFolder(program), expected) << c.xdg;
        EXPECT_TRUE(QFileInfo(expected).isDir());
    }
}

TEST(ProgramFolder, IsTheFolderOfTheRunningTestProgram) {
    const char* bin = std::getenv("TELVORIN_BIN_DIR");
    if (!bin)
        GTEST_SKIP() << "run through ctest";
    EXPECT_EQ(QFileInfo(programFolder()).canonicalFilePath(),
              QFileInfo(QString::fromLocal8Bit(bin)).canonicalFilePath());
}

} // namespace
} // namespace telvorin
