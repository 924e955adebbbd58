#include "platform/profile_file.h"
#include "platform/qt_codepage.h"
#include "support/file_bytes.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvorin {
namespace {

using test::readBytes;
using test::writeBytes;

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class ProfileFileTest : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// An event file as the Windows program wrote it: CR LF, the key in Windows-1250.
const QByteArray kWindowsEventFile = "[Zdarzenie 0]\r\n"
                                     "ID=A1\r\n"
                                     "Prze\xB3\xB9"
                                     "czniki=Ac\r\n"
                                     "Klawisz=On\r\n"
                                     "Akcja=Symulacja klawiatury\r\n"
                                     "Parametr=[+11][+43][-43][-11]\r\n"
                                     "Nazwa=Kopiuj \xBF\xF3\xB3w\r\n"
                                     "[Zdarzenie 1]\r\n"
                                     "ID=A2\r\n";

TEST(ProfileFileCodePage, QtWrappersAgreeWithTheProtocolTable) {
    EXPECT_EQ(toCp1250(u"Przełączniki"), QByteArray("Prze\xB3\xB9"
                                                    "czniki"));
    EXPECT_EQ(fromCp1250("Domy\x9Cln\xB9"), QStringLiteral("Domyślną"));
    EXPECT_EQ(toCp1250(u"日本 😀"), QByteArray("?? ?"));
}

TEST_F(ProfileFileTest, ReadsAFileWrittenByWindows) {
    writeBytes(path("Domyślna konfiguracja.ini"), kWindowsEventFile);
    const ProfileFile file(path("Domyślna konfiguracja.ini"));
    EXPECT_EQ(file.sections(), QStringList({"Zdarzenie 0", "Zdarzenie 1"}));
    EXPECT_EQ(file.readString("Zdarzenie 0", "Przełączniki"), "Ac");
    EXPECT_EQ(file.readString("Zdarzenie 0", "Nazwa"), "Kopiuj żółw");
    EXPECT_EQ(file.readString("Zdarzenie 0", "Parametr"), "[+11][+43][-43][-11]");
    EXPECT_EQ(file.readString("Zdarzenie 1", "Nazwa", "="), "=");
    EXPECT_EQ(file.keys("Zdarzenie 0"),
              QStringList({"ID", "Przełączniki", "Klawisz", "Akcja", "Parametr", "Nazwa"}));
}

TEST_F(ProfileFileTest, NamesMatchWithoutRegardToCaseIncludingPolishLetters) {
    ProfileFile file;
    file.parse(kWindowsEventFile);
    EXPECT_EQ(file.readString("ZDARZENIE 0", "PRZEŁĄCZNIKI"), "Ac");
    EXPECT_EQ(file.readString("zdarzenie 0", "przełączniki"), "Ac");
    EXPECT_EQ(file.readString("Zdarzenie 0", "PRZELACZNIKI", "-"), "-"); // not a different letter
    EXPECT_TRUE(file.sectionExists("zDARZENIE 1"));

    file.writeString("zdarzenie 0", "PRZEŁĄCZNIKI", "B");
    EXPECT_EQ(file.keys("Zdarzenie 0").size(), 6); // replaced, not added
    EXPECT_EQ(file.readString("Zdarzenie 0", "Przełączniki"), "B");
}

TEST_F(ProfileFileTest, WritesWindows1250WithCrLfDownToTheByte) {
    ProfileFile file(path("Konfiguracja.cfg"));
    file.writeBool("Konfiguracja", "Podpowiedzi", true);
    file.writeBool("Konfiguracja", "Połączenie", false);
    file.writeInteger("Konfiguracja", "Port", 10002);
    file.writeString("Konfiguracja", "Hasło", "zażółć");
    file.writeString("Zdarzenie 0", "Nazwa", "");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readBytes(path("Konfiguracja.cfg")), QByteArray("[Konfiguracja]\r\n"
                                                              "Podpowiedzi=1\r\n"
                                                              "Po\xB3\xB9"
                                                              "czenie=0\r\n"
                                                              "Port=10002\r\n"
                                                              "Has\xB3o=za\xBF\xF3\xB3\xE6\r\n"
                                                              "[Zdarzenie 0]\r\n"
                                                              "Nazwa=\r\n"));
}

TEST_F(ProfileFileTest, ValuesReadBackExactly) {
    const QString values[] = {"  leading and trailing  ", "=",  "a=b=c", "", "\t tab ", "[x]",
                              ";not a comment",           "ąę€"};
    ProfileFile file(path("values.ini"));
    for (int i = 0; i < int(std::size(values)); ++i)
        file.writeString("S", QString("k%1").arg(i), values[i]);
    ASSERT_TRUE(file.save());
    const ProfileFile reread(path("values.ini"));
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(reread.readString("S", QString("k%1").arg(i), "missing"), values[i]) << i;
}

TEST_F(ProfileFileTest, UnixLineEndsAndOddLinesAreAccepted) {
    ProfileFile file;
    file.parse("; comment\n[ Spaced ]\n  key  =value \nno equals sign\n\n[Other]\nx=1");
    EXPECT_EQ(file.readString("Spaced", "key"), "value ");
    EXPECT_EQ(file.readString("Other", "x"), "1");
    EXPECT_EQ(file.keys("Spaced"), QStringList({"key"}));
}

TEST_F(ProfileFileTest, RewritingKeepsOtherLinesAndAddsKeysAfterTheLastOne) {
    ProfileFile file;
    file.parse("; top\r\n[A]\r\n; about a\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    file.writeString("A", "z", "3");
    file.writeString("C", "w", "4");
    EXPECT_EQ(
        file.toBytes(),
        QByteArray("; top\r\n[A]\r\n; about a\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n"));
}

TEST_F(ProfileFileTest, LineBreaksInAValueCannotStartNewKeys) {
    ProfileFile file;
    file.writeString("S", "k", "one\r\n[Evil]\nkey=1");
    ProfileFile reread;
    reread.parse(file.toBytes());
    EXPECT_FALSE(reread.sectionExists("Evil"));
    EXPECT_EQ(reread.readString("S", "k"), "one  [Evil] key=1");
}

// A CR without a line feed after it is no line end to the reader, so a value edited by hand
// to hold one must keep it through the rewrite of every save.
TEST_F(ProfileFileTest, ALoneCrInAValueSurvivesBeingSavedAgain) {
    ProfileFile file;
    file.parse("[Zdarzenie 0]\r\nNazwa=G\xB3o\rno\r\r\nParametr=\r\n[S\rx]\r\nk\r=\r\r\n");
    EXPECT_EQ(file.readString("Zdarzenie 0", "Nazwa"), "Gło\rno\r");

    ProfileFile rewritten;
    for (const QString& section : file.sections()) {
        for (const QString& key : file.keys(section))
            rewritten.writeString(section, key, file.readString(section, key));
    }
    EXPECT_EQ(rewritten.toBytes(), file.toBytes());
    ProfileFile reread;
    reread.parse(rewritten.toBytes());
    EXPECT_EQ(reread.readString("Zdarzenie 0", "Nazwa"), "Gło\rno\r");
    EXPECT_EQ(reread.readString("S\rx", "k\r"), "\r");
}

TEST_F(ProfileFileTest, TheFirstOfDuplicateSectionsAndKeysWins) {
    ProfileFile file;
    file.parse("[S]\nk=first\nk=second\n[s]\nk=third\n");
    EXPECT_EQ(file.readString("S", "k"), "first");
    EXPECT_EQ(file.sections(), QStringList({"S"}));
}

TEST_F(ProfileFileTest, IntegersAndBooleansReadAsTheVclDoes) {
    struct Case {
        const char* stored;
        int expected;
    } cases[] = {
        {"10002", 10002}, {" 42 ", 42},           {"65616", 65616},   {"-1", -1},     {"+7", 7},
        {"0x1F", 31},     {"$FF", 255},           {"0xFFFFFFFF", -1}, {"abc", 10002}, {"", 10002},
        {"12abc", 10002}, {"99999999999", 10002}, {"1 2", 10002},     {"0x", 10002},
    };
    for (const auto& c : cases) {
        ProfileFile file;
        file.writeString("S", "Port", c.stored);
        EXPECT_EQ(file.readInteger("S", "Port", 10002), c.expected) << c.stored;
    }
    ProfileFile file;
    file.parse("[S]\nfive=5\nzero=0\nempty=\n");
    EXPECT_TRUE(file.readBool("S", "five", false));
    EXPECT_FALSE(file.readBool("S", "zero", true));
    EXPECT_TRUE(file.readBool("S", "empty", true));
    EXPECT_FALSE(file.readBool("S", "missing", false));
}

TEST_F(ProfileFileTest, AMissingFileReadsAsEmpty) {
    const ProfileFile file(path("nothing here.ini"));
    EXPECT_TRUE(file.sections().isEmpty());
    EXPECT_FALSE(file.sectionExists("Zdarzenie 0"));
    EXPECT_EQ(file.readString("Zdarzenie 0", "ID", "="), "=");
    EXPECT_EQ(file.readInteger("Konfiguracja", "Port", 10002), 10002);
}

TEST_F(ProfileFileTest, SavingAnEmptyProfileLeavesNoFile) {
    writeBytes(path("old.ini"), kWindowsEventFile);
    ProfileFile file(path("old.ini"));
    file.clear();
    EXPECT_TRUE(file.save());
    EXPECT_FALSE(QFile::exists(path("old.ini")));
    EXPECT_TRUE(file.save()); // nothing to remove is no failure
}

// The new contents go to a new file renamed into place: whoever holds the old file still
// sees it whole, and no temporary file is left behind.
TEST_F(ProfileFileTest, SaveReplacesTheFileInsteadOfRewritingIt) {
    writeBytes(path("set.ini"), kWindowsEventFile);
    ASSERT_EQ(::link(QFile::encodeName(path("set.ini")).constData(),
                     QFile::encodeName(path("old copy")).constData()),
              0);
    ProfileFile file(path("set.ini"));
    file.writeString("Zdarzenie 0", "ID", "B7");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readBytes(path("old copy")), kWindowsEventFile);
    EXPECT_EQ(ProfileFile(path("set.ini")).readString("Zdarzenie 0", "ID"), "B7");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"old copy", "set.ini"}));
}

TEST_F(ProfileFileTest, SaveFailsCleanlyWhereNoFileCanBeMade) {
    ProfileFile file(path("no such folder/set.ini"));
    file.writeString("S", "k", "v");
    EXPECT_FALSE(file.save());
}

TEST_F(ProfileFileTest, FileModes) {
    const mode_t oldMask = ::umask(022);
    ProfileFile file(path("Konfiguracja.cfg"));
    file.writeString("Konfiguracja", "Hasło", "K4m");
    ASSERT_TRUE(file.save(FileMode::OwnerOnly));
    EXPECT_EQ(modeOf(path("Konfiguracja.cfg")), 0600u);

    ProfileFile plain(path("plain.ini"));
    plain.writeString("S", "k", "v");
    ASSERT_TRUE(plain.save());
    EXPECT_EQ(modeOf(path("plain.ini")), 0644u);
    ::chmod(QFile::encodeName(path("plain.ini")).constData(), 0640);
    ASSERT_TRUE(plain.save());
    EXPECT_EQ(modeOf(path("plain.ini")), 0640u); // a mode the user chose is kept
    ::umask(oldMask);
}

} // namespace
} // namespace telvorin
