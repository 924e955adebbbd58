/*
 * Tests for EventTable's event files, the set list built from a folder, and the table model's row
 * moves. Sections are written as raw bytes, so the tests fix the exact on-disk bytes and line
 * ends. Each test works in its own temporary folder. The load tests show two failure cases: a
 * faulty section or an unreadable path returns a problem and leaves the table untouched. A missing
 * file returns no problem.
 */
#include "client/engine/event_table.h"
#include "support/file_bytes.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace telvorin {
namespace {

using test::readBytes;
using test::writeBytes;

// One raw section with CRLF line ends. The last argument is the section's final line, so "" leaves
// out Nazwa altogether, while "Nazwa=\r\n" gives an empty one.
QByteArray section(int index, const char* id, const char* name = "Nazwa=x\r\n") {
    return QByteArray("[Zdarzenie ") + QByteArray::number(index) + "]\r\nID=" + id +
           "\r\nPrze\xB3\xB9"
           "czniki=\r\nKlawisz=On\r\nAkcja=Symulacja myszy\r\n"
           "Parametr=Ruch mysz\xB9: N\r\n" +
           name;
}

// The six texts map in order onto the six keys of a saved section, from ID to Nazwa, as the
// expected bytes below show.
EventRow row(const char* id, const char* name = "") {
    return {{id, "Ac", "On", QString::fromUtf8("Symulacja klawiatury"), "[+0D][-0D]",
             QString::fromUtf8(name)}};
}

class EventFiles : public testing::Test {
protected:
    QString path(const char* name = "Domyślna konfiguracja.ini") const {
        return m_dir.path() + "/" + QString::fromUtf8(name);
    }
    QTemporaryDir m_dir;
    EventTable m_table;
};

TEST_F(EventFiles, SavesEachRowAsASectionOfSixKeysInWindows1250) {
    m_table.append(row("A1", "Głośniej"));
    m_table.append(row("A2"));
    ASSERT_TRUE(m_table.SaveEventFile(path()));
    // Sections are numbered from 0, every line ends in CRLF, and an empty name is still written as
    // a bare "Nazwa=".
    const QByteArray expected =
        "[Zdarzenie 0]\r\nID=A1\r\nPrze\xB3\xB9"
        "czniki=Ac\r\nKlawisz=On\r\n"
        "Akcja=Symulacja klawiatury\r\nParametr=[+0D][-0D]\r\nNazwa=G\xB3o\x9Cniej\r\n"
        "[Zdarzenie 1]\r\nID=A2\r\nPrze\xB3\xB9"
        "czniki=Ac\r\nKlawisz=On\r\n"
        "Akcja=Symulacja klawiatury\r\nParametr=[+0D][-0D]\r\nNazwa=\r\n";
    EXPECT_EQ(readBytes(path()), expected);

    EventTable back;
    back.LoadEventFile(path(), true);
    EXPECT_EQ(back.rows(), m_table.rows());
}

TEST_F(EventFiles, SavingAnEmptyTableLeavesNoFile) {
    m_table.append(row("A1"));
    ASSERT_TRUE(m_table.SaveEventFile(path()));
    m_table.clear();
    // The result of this save goes unchecked; what counts is that an empty table removes the
    // earlier file.
    m_table.SaveEventFile(path());
    EXPECT_FALSE(QFile::exists(path()));
    m_table.append(row("old"));
    // Loading a missing file with replace set still drops the "old" row, unlike the appending load
    // of a missing file further down, which keeps the table.
    m_table.LoadEventFile(path(), true);
    EXPECT_EQ(m_table.size(), 0);
}

TEST_F(EventFiles, AFailedSaveKeepsThePreviousFile) {
    m_table.append(row("A1"));
    ASSERT_TRUE(m_table.SaveEventFile(path()));
    const auto before = readBytes(path());
    // Fifty more rows make the new file far longer than the old one, so it cannot fit under the
    // limit set below.
    for (int i = 0; i < 50; ++i)
        m_table.append(row("A2"));
    // A full disk, as far as this process can tell, whatever its rights.
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the
    // write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // About ten bytes beyond the old file's size: the one-row file would fit, the 51-row file
    // cannot.
    small.rlim_cur = static_cast<rlim_t>(before.size()) + 10;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = m_table.SaveEventFile(path());
    ::setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(path()), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

TEST_F(EventFiles, LoadingRules) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int rows;
        int faultyEvent; // -1: none
    } cases[] = {
        {"0, 1 and 3 load two rows", section(0, "A") + section(1, "B") + section(3, "C"), 2, -1},
        {"missing Nazwa is faulty", section(0, "A") + section(1, "B", ""), 1, 1},
        {"empty Nazwa loads", section(0, "A", "Nazwa=\r\n"), 1, -1},
        {"a value of '=' is faulty", section(0, "A", "Nazwa==\r\n"), 1, 0},
        {"LF alone and other keys are fine",
         QByteArray(section(0, "A") + "Extra=1\r\n").replace("\r\n", "\n"), 1, -1},
        {"no Zdarzenie 0", section(1, "A"), 0, -1},
    };
    for (const auto& c : cases) {
        writeBytes(path(), c.bytes);
        EventTable table;
        // The "old" row tells the cases apart. A faulty file must leave it in place, while a good
        // file, loaded with replace set, leaves only its own rows in the table.
        table.append(row("old"));
        const auto problem = table.LoadEventFile(path(), true);
        if (c.faultyEvent < 0) {
            EXPECT_FALSE(problem) << c.what;
            EXPECT_EQ(table.size(), c.rows) << c.what;
        } else {
            ASSERT_TRUE(problem) << c.what;
            EXPECT_EQ(problem->kind, EventFileProblem::Kind::FaultyEvent) << c.what;
            EXPECT_EQ(problem->event, c.faultyEvent) << c.what;
            ASSERT_EQ(table.size(), 1) << c.what;
            EXPECT_EQ(table.row(0).id(), "old") << c.what << ": the table is left as it was";
        }
    }
}

TEST_F(EventFiles, AFileThatCannotBeLoadedLeavesTheTableAsItWas) {
    writeBytes(path("a.ini"), section(0, "A") + section(1, "B"));
    writeBytes(path("bad.ini"), section(0, "X") + section(1, "Y", ""));
    // The set list offers folders named "*.ini" too.
    ASSERT_TRUE(QDir().mkpath(path("folder.ini")));
    for (int i = 0; i < 10; ++i)
        m_table.append(row("R"));
    // Appending: 10 rows plus A and B make 12, with B last; a false result means no problem.
    EXPECT_FALSE(m_table.LoadEventFile(path("a.ini"), false));
    EXPECT_EQ(m_table.size(), 12);
    EXPECT_EQ(m_table.row(11).id(), "B");
    const std::vector<EventRow> before = m_table.rows();
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "appending");
        // Section 1 of bad.ini has no Nazwa, so event 1 is reported, and neither mode keeps X.
        const auto faulty = m_table.LoadEventFile(path("bad.ini"), replace);
        ASSERT_TRUE(faulty);
        EXPECT_EQ(faulty->kind, EventFileProblem::Kind::FaultyEvent);
        EXPECT_EQ(faulty->event, 1);
        EXPECT_EQ(m_table.rows(), before);
        const auto unreadable = m_table.LoadEventFile(path("folder.ini"), replace);
        ASSERT_TRUE(unreadable);
        EXPECT_EQ(unreadable->kind, EventFileProblem::Kind::Unreadable);
        EXPECT_EQ(m_table.rows(), before);
    }
    EXPECT_FALSE(m_table.LoadEventFile(path("missing.ini"), false))
        << "a missing file adds nothing";
    EXPECT_EQ(m_table.rows(), before);
}

TEST_F(EventFiles, SetListOffersTheOtherEventFiles) {
    const QString folder = m_dir.path() + "/";
    for (const char* name : {"Domyślna konfiguracja.ini", "domyślna konfiguracja.ini", "Kino.ini",
                             "muzyka.INI", "notes.txt"})
        writeBytes(folder + QString::fromUtf8(name), section(0, "A"));
    // Entry 0 is the default placeholder. The exact default file name is left out, but its
    // lower-case twin is listed. .INI counts and .txt does not. Entries sort ignoring case, since
    // Kino comes after domyślna. "KINO.ini" selects Kino.ini at 2.
    const auto list = FillConfigSetList(folder, folder + "KINO.ini");
    EXPECT_EQ(list.entries, QStringList({QString::fromUtf8("(konfiguracja domyślna)"),
                                         QString::fromUtf8("domyślna konfiguracja.ini"), "Kino.ini",
                                         "muzyka.INI"}));
    EXPECT_EQ(list.selected, 2);
    EXPECT_EQ(FillConfigSetList(folder, "/elsewhere/Kino.ini").selected, 0);
    EXPECT_EQ(FillConfigSetList(folder, "").selected, 0);
    EXPECT_EQ(FillConfigSetList(folder, QString::fromUtf8("(konfiguracja domyślna)")).selected, 0);
}

TEST(EventTableModel, MovesAndRemovesRows) {
    EventTable table;
    for (const char* id : {"A", "B", "C"})
        table.append(row(id));
    // A,B,C becomes B,A,C; the next move gives B,C,A, and moving the top row up changes nothing.
    table.moveRow(0, +1);
    table.moveRow(2, -1);
    table.moveRow(0, -1); // already at the top
    EXPECT_EQ(table.row(0).id(), "B");
    EXPECT_EQ(table.row(1).id(), "C");
    EXPECT_EQ(table.row(2).id(), "A");
    // Removing index 1 (C) leaves B,A, so row 1 column 0 shows A.
    table.removeRowAt(1);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "Nazwa akcji");
    EXPECT_EQ(table.data(table.index(1, 0), Qt::DisplayRole).toString(), "A");
}

} // namespace
} // namespace telvorin
