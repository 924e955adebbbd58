/*
 * Drives the server configuration dialog TForm1 through Qt Test as a user would, and checks the
 * autostart desktop entry and password file it writes under a temporary XDG_CONFIG_HOME. Dialog
 * opens one form for a given program folder and offers clicks, ticking and retyping by control
 * name. ConfiguratorTest supplies the temporary home and system folders, a program folder holding
 * a stub norrik, and helpers that read the entry's Exec line back. Most tests open a dialog,
 * change it, press OK, then read the files or open a second dialog to see what it loads; the last
 * test starts the real server from the written command line.
 */
#include "configurator/configurator_form.h"
#include "configurator/server_autostart.h"
#include "platform/desktop_exec.h"
#include "protocol/wire.h"
#include "support/process.h"
#include "support/qt_print.h"
#include "support/scoped_env.h"
#include "support/tcp_client.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace telvorin {
namespace {

using dastrel::TForm1;
using test::ScopedEnv;

// A file that cannot be opened reads as an empty string, so a missing password file and an empty
// one differ only because a written password always ends with a newline.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first; a failed ASSERT here returns only from this helper, so the
// calling test goes on with the file unwritten.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    file.write(bytes);
}

// Typing, Polish letters included: a key without a code of its own brings its text, as an
// input method's does.
void type(QWidget* widget, const QString& text) {
    // ASCII characters go through keyClick, which derives the key from the character; any other
    // character is sent as a Key_unknown event carrying its text, since there is no key code to
    // derive.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A user's view of one opened dialog.
class Dialog {
public:
    // Each Dialog builds its own form with a ServerAutostart for the folder, so the form reads the
    // entry present at that moment; the wait for activation matters because the keyboard steps
    // need the window to have focus.
    explicit Dialog(const QString& programFolder)
        : m_form(std::make_unique<TForm1>(ServerAutostart(programFolder))) {
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }

    TForm1& form() { return *m_form; }
    // Looks a child up by object name; a missing control records a failure and returns null.
    template <typename Widget = QWidget> Widget* control(const char* name) {
        auto* widget = m_form->findChild<Widget*>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QCheckBox* box() { return control<QCheckBox>("CheckBox1"); }
    QLineEdit* port() { return control<QLineEdit>("Edit1"); }
    QLineEdit* password() { return control<QLineEdit>("Edit2"); }

    void click(const char* name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    // Clicks only when the state differs, because a click toggles the box; the assertion then
    // confirms the click took effect.
    void tick(bool on) {
        if (box()->isChecked() != on)
            click("CheckBox1");
        ASSERT_EQ(box()->isChecked(), on);
    }
    // Replaces the whole text of an edit by typing, as a user who selects it all first.
    void retype(const char* name, const QString& text) {
        QLineEdit* edit = control<QLineEdit>(name);
        edit->setFocus();
        // Ctrl+A selects the whole text, so the typed text or a single Backspace replaces it all;
        // without it typing would insert beside the old text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            type(edit, text);
    }
    // OK must both hide the dialog and leave it accepted, the result that writes the entry.
    void pressOk() {
        click("Button1");
        EXPECT_FALSE(m_form->isVisible());
        EXPECT_EQ(m_form->result(), QDialog::Accepted);
    }

private:
    // Owned here so that each Dialog declared in a block destroys its form when the block ends,
    // before the next dialog is opened.
    std::unique_ptr<TForm1> m_form;
};

class ConfiguratorTest : public testing::Test {
protected:
    // A failed temporary folder stops the test before any path under it is used.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        makeFolder(m_folder);
    }

    // A folder holding a configurator and, unless told otherwise, a norrik beside it.
    // The dialog only looks whether the server's file is there; the one test that starts
    // it copies the real one.
    static void makeFolder(const QString& folder, bool withServer = true) {
        QDir().mkpath(folder);
        if (withServer)
            writeFile(folder + "norrik", "#!/bin/sh\n");
    }

    QString under(const char* relative) const { return m_dir.path() + "/" + relative; }
    // Both files sit in the autostart folder of the test's config home, with the blanks of the
    // name written as _20.
    QString entryPath() const { return m_home + "autostart/Telvorin_20-_20serwer.desktop"; }
    QString passwordPath() const { return m_home + "autostart/Telvorin_20-_20serwer.password"; }
    // What the entry's command line is after OK: the password only by its file.
    QString written(const QString& server, const QString& port) const {
        // For example, server /tmp/x/bin/norrik and port 10000 give "/tmp/x/bin/norrik -port 10000
        // -password-file <home>/autostart/Telvorin_20-_20serwer.password".
        return server + " -port " + port + " -password-file " + passwordPath();
    }
    // Returns the text after the first line that starts with Exec=, or an empty string when there
    // is no entry or no such line.
    QString exec() const {
        for (const QString& line : fileText(entryPath()).split('\n')) {
            if (line.startsWith("Exec="))
                return line.mid(5);
        }
        return {};
    }
    // A minimal entry with only Type and Exec, standing for one written by something other than
    // the dialog.
    void writeEntry(const QString& execValue) {
        writeFile(entryPath(),
                  ("[Desktop Entry]\nType=Application\nExec=" + execValue + "\n").toUtf8());
    }

    QTemporaryDir m_dir;
    // m_dir is declared before these members, so it exists when their initializers call under();
    // moving it below them would take paths from an unbuilt QTemporaryDir.
    QString m_home = under("home/");
    QString m_system = under("system/");
    QString m_folder = under("bin/");
    // Never the user's files, nor the machine's defaults.
    ScopedEnv m_configHome{"XDG_CONFIG_HOME", m_home.toLocal8Bit().constData()};
    // Pointing XDG_CONFIG_DIRS at the empty system folder keeps any defaults file of the machine
    // from changing the offered password.
    ScopedEnv m_configDirs{"XDG_CONFIG_DIRS", m_system.toLocal8Bit().constData()};
};

TEST_F(ConfiguratorTest, FirstRunShowsTheServerOffAndWritesNothing) {
    Dialog dialog(m_folder);
    TForm1& form = dialog.form();
    EXPECT_EQ(form.windowTitle(), " Telvorin - konfiguracja serwera");
    EXPECT_EQ(form.size(), QSize(300, 148));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // Centred; a window frame may shift it by a few pixels.
    EXPECT_LE(
        (form.geometry().center() - form.screen()->availableGeometry().center()).manhattanLength(),
        8);

    struct Control {
        const char* name;
        QRect geometry;
        QString caption;
    } controls[] = {
        {"CheckBox1", {12, 8, 281, 17}, "Automatycznie uruchom po zalogowaniu użytkownika"},
        {"Edit1", {160, 40, 121, 21}, "10000"},
        {"Edit2", {160, 68, 121, 19}, "K4m"},
        {"Button2", {122, 114, 75, 25}, "Anuluj"},
        {"Button1", {206, 114, 75, 25}, "OK"},
        {"Shape1", {0, 104, 300, 44}, {}},
    };
    for (const auto& c : controls) {
        QWidget* widget = dialog.control(c.name);
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        // QAbstractButton covers the check box and both push buttons, whose captions are their
        // texts; for the edits the caption is the starting text, and Shape1, neither kind, is
        // checked only by geometry.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), c.caption) << c.name;
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(edit->text(), c.caption) << c.name;
        }
    }
    // Whatever font stands in for the original, every caption shows whole.
    EXPECT_LE(dialog.box()->sizeHint().width(), dialog.box()->width());
    // A label's right edge must not pass the left edge of its edit, so no caption is cut or
    // covered.
    EXPECT_LE(dialog.control("Label1")->geometry().right(), dialog.port()->x());
    EXPECT_LE(dialog.control("Label2")->geometry().right(), dialog.password()->x());
    EXPECT_EQ(dialog.control<QLabel>("Label1")->pos(), QPoint(36, 44));
    EXPECT_EQ(dialog.control<QLabel>("Label1")->text(), "Port sieciowy usługi:");
    EXPECT_EQ(dialog.control<QLabel>("Label2")->pos(), QPoint(36, 72));
    EXPECT_EQ(dialog.control<QLabel>("Label2")->text(), "Hasło dla połączenia:");
    EXPECT_EQ(dialog.control("Shape1")->palette().color(QPalette::Window), QColor(248, 210, 124));
    EXPECT_TRUE(dialog.control<QPushButton>("Button1")->isDefault());
    EXPECT_EQ(dialog.port()->maxLength(), 5);
    EXPECT_EQ(dialog.password()->maxLength(), 63);
    // The password never shows.
    EXPECT_EQ(dialog.password()->echoMode(), QLineEdit::Password);
    // The masked display text must not contain the starting password.
    EXPECT_FALSE(dialog.password()->displayText().contains("K4m"));

    // Off: the edits are disabled and grey; ticking the box opens them in the window
    // colour, unticking greys them again. Tab walks OK, Anuluj, the box, then the edits
    // while they are open.
    const QColor grey = QApplication::palette().color(QPalette::Button);
    const QColor white = QApplication::palette().color(QPalette::Base);
    // If the palette gave the same colour for both, the colour checks below could not tell an open
    // edit from a closed one.
    ASSERT_NE(grey, white);
    struct State {
        bool ticked;
        QColor colour;
        std::vector<const char*> tabOrder;
    } states[] = {
        {false, grey, {"Button1", "Button2", "CheckBox1", "Button1"}},
        {true, white, {"Button1", "Button2", "CheckBox1", "Edit1", "Edit2", "Button1"}},
        {false, grey, {"Button1", "Button2", "CheckBox1", "Button1"}},
    };
    for (const auto& state : states) {
        dialog.tick(state.ticked);
        for (QLineEdit* edit : {dialog.port(), dialog.password()}) {
            EXPECT_EQ(edit->isEnabled(), state.ticked) << edit->objectName();
            EXPECT_EQ(edit->palette().color(QPalette::Base), state.colour) << edit->objectName();
        }
        // Focus starts on OK and each Tab must land on the next name; the list ends with OK again
        // to show the order wraps around.
        dialog.control(state.tabOrder.front())->setFocus();
        for (const char* name : state.tabOrder) {
            EXPECT_EQ(QApplication::focusWidget(), dialog.control(name)) << name;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }

    // The box is unticked at OK, so a first run writes no entry.
    dialog.pressOk();
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
}

// The password offered before any is set comes from the machine's defaults.
TEST_F(ConfiguratorTest, FirstRunOffersTheSystemWideDefaultPassword) {
    const QString other = under("other/");
    // The cases show the section and key matched regardless of case, blanks around the value
    // trimmed, CRLF line ends read, an empty value kept as empty, and another key ignored, falling
    // back to "K4m".
    struct Case {
        const char* label;
        QByteArray systemFile; // empty: none
        QByteArray otherFile;  // in a later folder of XDG_CONFIG_DIRS
        QString password;
    } cases[] = {
        {"no defaults file", {}, {}, "K4m"},
        {"set", "[Domyslne]\r\nHaslo=Tajne1\r\n", {}, "Tajne1"},
        {"blanks around it", "[domyslne]\nhaslo = Tajne 2 \n", {}, "Tajne 2"},
        {"Windows-1250", "[Domyslne]\nHaslo=\xbf\xf3\xb3w\n", {}, "żółw"},
        {"set empty", "[Domyslne]\nHaslo=\n", {}, ""},
        {"other key", "[Domyslne]\nPort=10000\n", {}, "K4m"},
        {"first folder wins", "[Domyslne]\nHaslo=pierwsze\n", "[Domyslne]\nHaslo=drugie\n",
         "pierwsze"},
        {"later folder", {}, "[Domyslne]\nHaslo=drugie\n", "drugie"},
    };
    // The list holds the system folder, a relative entry and the other folder; the cases check
    // that a file in an earlier folder wins and that the last folder is still reached.
    ScopedEnv dirs("XDG_CONFIG_DIRS", (m_system + ":relative:" + other).toLocal8Bit().constData());
    for (const auto& c : cases) {
        // Removing the entry each time matters: otherwise the dialog would read the password from
        // the previous case's entry rather than from the defaults.
        QFile::remove(entryPath());
        QFile::remove(m_system + "Vorsk/Telvorin/Domyslne.cfg");
        QFile::remove(other + "Vorsk/Telvorin/Domyslne.cfg");
        if (!c.systemFile.isEmpty())
            writeFile(m_system + "Vorsk/Telvorin/Domyslne.cfg", c.systemFile);
        if (!c.otherFile.isEmpty())
            writeFile(other + "Vorsk/Telvorin/Domyslne.cfg", c.otherFile);

        Dialog dialog(m_folder);
        EXPECT_EQ(dialog.password()->text(), c.password) << c.label;
        EXPECT_FALSE(dialog.box()->isChecked());
        dialog.tick(true);
        dialog.pressOk();
        // OK without retyping writes the offered password, so the password file shows the default
        // reached the server's file as well, with one newline after it.
        EXPECT_EQ(exec(), written(m_folder + "norrik", "10000")) << c.label;
        EXPECT_EQ(fileText(passwordPath()), c.password + "\n") << c.label;
    }
}

// Every text the field is given ends as a port from 1 to 65535, and OK writes what it shows.
TEST_F(ConfiguratorTest, PortFieldCorrectsWhatIsTyped) {
    using Keys = void (*)(QLineEdit*);
    // Keys is a plain function pointer, so these lambdas capture nothing; nullptr means no key
    // after retyping.
    const Keys typeA = [](QLineEdit* edit) { type(edit, "a"); };
    const Keys type5 = [](QLineEdit* edit) { type(edit, "5"); };
    const Keys pressDelete = [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Delete); };
    struct Case {
        QString typed;
        Keys atStart; // pressed afterwards with the caret at the start
        QString shown;
        int caret; // where the caret ends up
    } cases[] = {
        {"70000", nullptr, "65535", 5},
        {"99999", nullptr, "65535", 5},
        {"65535", nullptr, "65535", 5},
        {"0", nullptr, "1", 1},
        {"00", nullptr, "10", 2},
        {"", nullptr, "1", 1},
        {"80a", nullptr, "80", 2},
        {"x", nullptr, "10000", 5},
        {"-7", nullptr, "10000", 5},
        {"5", nullptr, "5", 1},
        {"123456", nullptr, "12345", 5},
        // a letter puts the caret at the end; a valid change leaves it where it was,
        // unless one digit is left
        {"80", typeA, "80", 2},
        {"1234", type5, "51234", 1},
        {"12", pressDelete, "2", 1},
    };
    for (const auto& c : cases) {
        // Each case starts with no entry, so the dialog opens unticked with 10000 before it is
        // ticked.
        QFile::remove(entryPath());
        Dialog dialog(m_folder);
        dialog.tick(true);
        dialog.retype("Edit1", c.typed);
        if (c.atStart) {
            QTest::keyClick(dialog.port(), Qt::Key_Home);
            // Home sets the caret to 0: typing 5 there gives "51234" with the caret after the 5,
            // and Delete on "12" leaves "2", the caret ending at 1 because only one digit is left.
            c.atStart(dialog.port());
        }
        EXPECT_EQ(dialog.port()->text(), c.shown) << c.typed;
        EXPECT_EQ(dialog.port()->cursorPosition(), c.caret) << c.typed;
        dialog.pressOk();
        // OK writes exactly the shown text as the port, not the text that was typed.
        EXPECT_EQ(exec(), written(m_folder + "norrik", c.shown)) << c.typed;
    }
}

TEST_F(ConfiguratorTest, WritesThePrivateEntryAndReadsItBack) {
    {
        Dialog dialog(m_folder);
        dialog.tick(true);
        dialog.pressOk();
    }
    EXPECT_EQ(exec(), written(m_folder + "norrik", "10000"));
    // The entry carries a Name line with the blanks as typed, unlike the file name.
    EXPECT_TRUE(fileText(entryPath()).contains("\nName=Telvorin - serwer\n"));
    // The password stays out of the entry; it is only in the separate file.
    EXPECT_FALSE(fileText(entryPath()).contains("K4m"));
    EXPECT_EQ(fileText(passwordPath()), "K4m\n");
    for (const QString& path : {entryPath(), passwordPath()}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 07777 keeps the permission and special bits, so each file must be readable
        // and writable by its owner only.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << path.toStdString();
    }
    {
        Dialog dialog(m_folder);
        EXPECT_TRUE(dialog.box()->isChecked());
        EXPECT_TRUE(dialog.port()->isEnabled());
        EXPECT_TRUE(dialog.password()->isEnabled());
        EXPECT_EQ(dialog.port()->text(), "10000");
        EXPECT_EQ(dialog.password()->text(), "K4m");
        dialog.retype("Edit1", "12345");
        // The Polish letters go through type()'s Key_unknown path, so this also checks that such
        // text is stored and read back.
        dialog.retype("Edit2", "Zażółć");
        dialog.pressOk();
    }
    {
        Dialog dialog(m_folder);
        EXPECT_TRUE(dialog.box()->isChecked());
        EXPECT_EQ(dialog.port()->text(), "12345");
        EXPECT_EQ(dialog.password()->text(), "Zażółć");
        dialog.tick(false);
        // Unticking and OK removes both files, so the fresh dialog below starts unticked.
        dialog.pressOk();
    }
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
    EXPECT_FALSE(QFileInfo::exists(passwordPath()));
    Dialog dialog(m_folder);
    EXPECT_FALSE(dialog.box()->isChecked());
}

// A folder with a blank gets a quoted path so that the desktop can start the server; an
// entry written bare, as the command line of a Run value would stand, reads back as well.
TEST_F(ConfiguratorTest, ReadsEntriesByTheirCommandLine) {
    const QString blank = under("Tel vorin/");
    makeFolder(blank);
    {
        Dialog dialog(blank);
        dialog.tick(true);
        dialog.retype("Edit1", "2000");
        dialog.pressOk();
    }
    // A folder with a blank gives the server's path in double quotes inside Exec.
    EXPECT_EQ(exec(), written('"' + blank + "norrik\"", "2000"));

    // From the cases: a -password-file takes precedence over a -password after it; a bare
    // -password gives its word; ports are clamped as in the field; a flag without a value is
    // ignored; the first of repeated flags wins; a path in other case, a bare name or a path
    // behind another program leaves the box unticked with 10000 and "K4m".
    struct Case {
        QString exec;
        bool ticked;
        QString port;
        QString password;
    } cases[] = {
        {written('"' + blank + "norrik\"", "2000"), true, "2000", "K4m"},
        {written(blank + "norrik", "2000") + " -password other", true, "2000", "K4m"},
        {blank + "norrik -port 2000 -password-file " + under("nowhere"), true, "2000", "K4m"},
        // Entries of older versions held the password on the command line.
        {'"' + blank + "norrik\" -port 2000 -password K4m", true, "2000", "K4m"},
        {blank + "norrik -port 2001 -password abc", true, "2001", "abc"},
        {blank + "norrik -port 99999 -password abc", true, "65535", "abc"},
        {blank + "norrik -port 0 -password abc", true, "1", "abc"},
        {blank + "norrik -port abc -password abc", true, "10000", "abc"},
        {blank + "norrik -port", true, "10000", "K4m"},
        {blank + "norrik -password", true, "10000", "K4m"},
        {blank + "norrik -port 3000 -password x -port 4000 -password y", true, "3000", "x"},
        {blank + "norrik", true, "10000", "K4m"},
        {blank + "NORRIK -port 2000 -password abc", false, "10000", "K4m"},
        {"norrik -port 2000 -password abc", false, "10000", "K4m"},
        {"/usr/bin/env " + blank + "norrik -port 2000", false, "10000", "K4m"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the entry, while the password file from the first dialog stays in
        // place for the cases that name it.
        writeEntry(c.exec);
        Dialog dialog(blank);
        EXPECT_EQ(dialog.box()->isChecked(), c.ticked) << c.exec;
        EXPECT_EQ(dialog.port()->text(), c.port) << c.exec;
        EXPECT_EQ(dialog.password()->text(), c.password) << c.exec;
    }
}

// The password is one argument: the server gets all of it, and so does the dialog.
TEST_F(ConfiguratorTest, PasswordWithABlankIsKeptWhole) {
    {
        Dialog dialog(m_folder);
        dialog.tick(true);
        dialog.retype("Edit2", "ala ma kota");
        dialog.pressOk();
    }
    // Even a password with blanks never appears on the command line; it goes to the file as one
    // line.
    EXPECT_EQ(exec(), written(m_folder + "norrik", "10000"));
    EXPECT_EQ(fileText(passwordPath()), "ala ma kota\n");
    Dialog dialog(m_folder);
    EXPECT_EQ(dialog.password()->text(), "ala ma kota");
}

// Written as an empty line, read back as empty: pressing OK again keeps the server's
// password as it was rather than putting the default in.
TEST_F(ConfiguratorTest, EmptyPasswordStaysEmpty) {
    {
        Dialog dialog(m_folder);
        dialog.tick(true);
        dialog.retype("Edit2", "");
        EXPECT_EQ(dialog.password()->text(), "");
        dialog.pressOk();
    }
    EXPECT_EQ(exec(), written(m_folder + "norrik", "10000"));
    // An empty password is written as a lone newline, which reads back as empty rather than as the
    // default.
    EXPECT_EQ(fileText(passwordPath()), "\n");
    {
        Dialog dialog(m_folder);
        EXPECT_TRUE(dialog.box()->isChecked());
        EXPECT_EQ(dialog.password()->text(), "");
        dialog.pressOk();
    }
    EXPECT_EQ(exec(), written(m_folder + "norrik", "10000"));
    EXPECT_EQ(fileText(passwordPath()), "\n");
}

// Blanks that are not ASCII spaces are part of the password, wherever they stand: OK,
// reopen and OK again keep it as it was.
TEST_F(ConfiguratorTest, PasswordWithUnusualBlanksSurvivesEveryRoundTrip) {
    for (const QString& password :
         {QString("kot\u00a0"), QString("\u00a0kot"), QString("kot\u2003"), QString("kot\u3000"),
          QString(" kot "), QString("\u00a0")}) {
        {
            Dialog dialog(m_folder);
            dialog.tick(true);
            dialog.retype("Edit2", password);
            // An ASSERT failure here ends the whole test, as the rounds below would start from the
            // wrong password.
            ASSERT_EQ(dialog.password()->text(), password);
            dialog.pressOk();
        }
        // Two rounds of reopen and OK show that reading back does not trim the blanks and writing
        // adds nothing beyond the one newline.
        for (int round = 0; round < 2; ++round) {
            Dialog dialog(m_folder);
            EXPECT_EQ(dialog.password()->text(), password) << round;
            dialog.pressOk();
            EXPECT_EQ(fileText(passwordPath()), password + "\n") << round;
        }
    }
}

// An entry of an older version held the password itself; OK moves it into the file, whole.
TEST_F(ConfiguratorTest, OlderEntryWithThePasswordIsRewrittenWithItsFile) {
    // An entry with -password and no -password-file, in the form the older entries used.
    writeEntry(m_folder + "norrik -port 3000 -password kot\u00a0");
    {
        Dialog dialog(m_folder);
        EXPECT_TRUE(dialog.box()->isChecked());
        EXPECT_EQ(dialog.password()->text(), "kot\u00a0");
        dialog.pressOk();
    }
    // OK replaces the -password argument with -password-file and moves the password, no-break
    // space included, into the file.
    EXPECT_EQ(exec(), written(m_folder + "norrik", "3000"));
    EXPECT_EQ(fileText(passwordPath()), "kot\u00a0\n");
}

TEST_F(ConfiguratorTest, EntryIsNotSetWhileNorrikIsMissing) {
    {
        Dialog dialog(m_folder);
        dialog.tick(true);
        dialog.retype("Edit1", "2345");
        dialog.retype("Edit2", "sekret");
        dialog.pressOk();
    }
    // With the server's file gone, the dialog ignores the entry and shows the defaults unticked.
    ASSERT_TRUE(QFile::remove(m_folder + "norrik"));
    Dialog dialog(m_folder);
    EXPECT_FALSE(dialog.box()->isChecked());
    EXPECT_FALSE(dialog.port()->isEnabled());
    EXPECT_EQ(dialog.port()->text(), "10000");
    EXPECT_EQ(dialog.password()->text(), "K4m");
    dialog.pressOk();
    // OK while unticked removes the old entry as well.
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
}

TEST_F(ConfiguratorTest, EntryOfACopyInAnotherFolderIsNotSet) {
    const QString copy = under("copy/");
    makeFolder(copy);
    {
        Dialog dialog(copy);
        dialog.tick(true);
        dialog.retype("Edit1", "2345");
        dialog.pressOk();
    }
    const QString copyEntry = exec();
    ASSERT_EQ(copyEntry, written(copy + "norrik", "2345"));
    {
        // An entry pointing at another folder's norrik is not this folder's, so the dialog shows
        // defaults and leaves it alone.
        Dialog dialog(m_folder);
        EXPECT_FALSE(dialog.box()->isChecked());
        EXPECT_EQ(dialog.port()->text(), "10000");
        // Anuluj, so the copy's entry must stay exactly as written.
        dialog.click("Button2");
    }
    EXPECT_EQ(exec(), copyEntry);
    Dialog dialog(copy);
    EXPECT_TRUE(dialog.box()->isChecked());
    EXPECT_EQ(dialog.port()->text(), "2345");
}

// "Anuluj", the window's close button and Escape all leave the entry as it was, whether
// there was one or not.
TEST_F(ConfiguratorTest, CancelWritesNothing) {
    using Close = void (*)(Dialog&);
    // Each way is tried both with and without an existing entry, after changing every control.
    const std::pair<const char*, Close> ways[] = {
        {"Anuluj", [](Dialog& d) { d.click("Button2"); }},
        {"close", [](Dialog& d) { d.form().close(); }},
        {"Escape", [](Dialog& d) { QTest::keyClick(d.form().focusWidget(), Qt::Key_Escape); }},
    };
    const QString existing = m_folder + "norrik -port 3000 -password stare";
    for (const auto& [name, close] : ways) {
        for (const bool hadEntry : {false, true}) {
            QFile::remove(entryPath());
            if (hadEntry)
                writeEntry(existing);
            const QString before = fileText(entryPath());
            Dialog dialog(m_folder);
            ASSERT_EQ(dialog.box()->isChecked(), hadEntry);
            dialog.tick(true);
            dialog.retype("Edit1", "4000");
            dialog.retype("Edit2", "nowe");
            if (hadEntry)
                dialog.tick(false);
            close(dialog);
            EXPECT_FALSE(dialog.form().isVisible()) << name;
            EXPECT_EQ(dialog.form().result(), QDialog::Rejected) << name;
            EXPECT_EQ(QFileInfo::exists(entryPath()), hadEntry) << name;
            EXPECT_EQ(fileText(entryPath()), before) << name;
            // This test never pressed OK, so no password file may exist in any run.
            EXPECT_FALSE(QFileInfo::exists(passwordPath())) << name;
        }
    }
}

// What the desktop does at logon: split the entry's command line and start it.
TEST_F(ConfiguratorTest, EntryStartsTheServerWithItsPortAndPassword) {
    const QString folder = under("Tel vorin/");
    QDir().mkpath(folder);
    // Unlike the other tests this copies the real server binary, since the entry is actually
    // started.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::binaryPath("norrik")), folder + "norrik"));
    const std::uint16_t port = test::freePort();
    {
        Dialog dialog(folder);
        dialog.tick(true);
        dialog.retype("Edit1", QString::number(port));
        dialog.retype("Edit2", "ala ma kota\u00a0");
        dialog.pressOk();
    }
    EXPECT_FALSE(exec().contains("ala"));
    // desktopExecArguments splits Exec as the desktop would, undoing the quotes around the folder
    // with a blank; the first argument is the program and the rest are its arguments.
    const auto arguments = desktopExecArguments(exec());
    ASSERT_TRUE(arguments && !arguments->isEmpty()) << exec();
    std::vector<std::string> rest;
    for (const QString& argument : arguments->mid(1))
        rest.push_back(argument.toStdString());
    test::Process server(arguments->first().toStdString(), rest);

    // Retries up to 200 times 20 ms while the server starts; once connected it reads the greeting
    // and sends the password block, returning the client so the caller can watch its outcome.
    auto connect = [&](std::string_view password) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            auto client = std::make_unique<test::TcpClient>(port);
            if (client->connected()) {
                EXPECT_EQ(client->readGreeting(), wire::kGreeting);
                client->sendPasswordBlock(password);
                return client;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the server does not listen on " << port;
        return std::unique_ptr<test::TcpClient>();
    };
    // The server has the whole password, up to its last blank, in Windows-1250.
    for (const char* part : {"ala", "ala ma kota"}) {
        auto refused = connect(part);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->waitClosed()) << part;
    }
    // The trailing no-break space arrives as the single byte 0xA0, in line with the Windows-1250
    // note above.
    auto accepted = connect("ala ma kota\xA0");
    ASSERT_TRUE(accepted);
    accepted->send("x");
    // The test waits for the server process to end after the accepted client sends a byte, and
    // requires exit status 0.
    EXPECT_EQ(server.wait(), 0);
}

} // namespace
} // namespace telvorin
