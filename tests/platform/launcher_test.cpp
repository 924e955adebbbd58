#include "platform/launcher.h"
#include "support/desktop_services.h"
#include "support/qt_print.h"
#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

// As a program on Windows receives its command line: blanks separate, double quotes
// group, a backslash is literal except before a double quote; nothing else is special.
TEST(WindowsWords, SplitAsAWindowsProgramSplitsItsCommandLine) {
    struct Case {
        QString text;
        QStringList words;
    } cases[] = {
        {"--title It's Rock'n'Roll.mp3", {"--title", "It's", "Rock'n'Roll.mp3"}},
        {"--channel #5 ~ x#y", {"--channel", "#5", "~", "x#y"}},
        {R"(C:\temp\x.txt \\server\share\ end\)",
         {R"(C:\temp\x.txt)", R"(\\server\share\)", R"(end\)"}},
        {R"(one "two  words" 'three four')", {"one", "two  words", "'three", "four'"}},
        {R"(a"b c"d "" "e")", {"ab cd", "", "e"}},
        {R"("a\"b" a\\"b c" a\\\"b)", {R"(a"b)", R"(a\b c)", R"(a\"b)"}},
        {R"("say ""hi"" now")", {R"(say "hi" now)"}},
        {R"(a "open end)", {"a", "open end"}},
        {R"($(touch x) ; echo * > out `id` &&)",
         {"$(touch", "x)", ";", "echo", "*", ">", "out", "`id`", "&&"}},
        {"  one\t\ttwo  ", {"one", "two"}},
        {"  \t ", {}},
        {"", {}},
        {"zażółć \"gęślą jaźń\"", {"zażółć", "gęślą jaźń"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWindowsArguments(c.text), c.words) << c.text;
}

// The warnings Qt would print on standard error while `run` runs.
template <typename Run> QStringList captureWarnings(Run run) {
    static QStringList* captured = nullptr;
    QStringList warnings;
    captured = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                captured->append(text);
        });
    run();
    qInstallMessageHandler(previous);
    captured = nullptr;
    return warnings;
}

class LauncherTest : public testing::Test {
protected:
    QString makeFile(const QString& relative, const QByteArray& text, bool executable) {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }

    // A script that writes its working folder and its arguments, one per line, to `out`.
    QString makeRecorder(const QString& relative, const QString& out) {
        return makeFile(relative,
                        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } "
                        "> '" +
                            out.toUtf8() + ".tmp'\nmv '" + out.toUtf8() + ".tmp' '" + out.toUtf8() +
                            "'\n",
                        true);
    }

    QStringList recorded(const QString& out) {
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(out); })) << out;
        QFile file(out);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};

TEST_F(LauncherTest, PlansExecutablesDocumentsAndUrls) {
    const QString program = makeFile("bin dir/tool", "#!/bin/sh\n", true);
    const QString document = makeFile("docs/notes.txt", "text", false);
    const QString binary = makeFile("bin dir/binary", QByteArray("\177ELF\2\1\1\0", 8), true);
    // As on an NTFS or exFAT mount, where every file has every permission bit.
    const QString mounted = makeFile("mnt/report.pdf", "%PDF-1.4\n", true);
    const QString noInterpreter = makeFile("bin dir/no-interpreter", "echo hi\n", true);
    const QString folder = m_dir.path() + "/";
    test::ScopedEnv path("PATH", "/usr/bin:/bin");
    struct Case {
        QString file;
        QString parameters;
        LaunchPlan plan;
    } cases[] = {
        {program, "-a \"b c\"", LaunchPlan{program, {"-a", "b c"}, folder + "bin dir/"}},
        {program, "", LaunchPlan{program, {}, folder + "bin dir/"}},
        {program, "\"open end", LaunchPlan{program, {"open end"}, folder + "bin dir/"}},
        {binary, "x", LaunchPlan{binary, {"x"}, folder + "bin dir/"}},
        {document, "ignored", LaunchPlan{"xdg-open", {document}, folder + "docs/"}},
        {mounted, "ignored", LaunchPlan{"xdg-open", {mounted}, folder + "mnt/"}},
        {noInterpreter, "", LaunchPlan{"xdg-open", {noInterpreter}, folder + "bin dir/"}},
        {folder + "docs", "", LaunchPlan{"xdg-open", {folder + "docs"}, folder}},
        {"https://example.org/a b", "x", LaunchPlan{"xdg-open", {"https://example.org/a b"}, ""}},
        {"sh", "-c \"exit 0\"",
         LaunchPlan{QStandardPaths::findExecutable("sh"), {"-c", "exit 0"}, ""}},
        {"no-such-program-here", "", LaunchPlan{"xdg-open", {"no-such-program-here"}, ""}},
    };
    for (auto c : cases) {
        const LaunchPlan plan = Launcher::plan(c.file, c.parameters);
        if (c.plan.program == "xdg-open")
            c.plan.program = plan.program; // wherever xdg-open is, if anywhere
        EXPECT_EQ(plan.program, c.plan.program) << c.file;
        EXPECT_EQ(plan.arguments, c.plan.arguments) << c.file;
        EXPECT_EQ(plan.workingFolder, c.plan.workingFolder) << c.file;
    }
}

// The program's own path and its parameters are full of shell syntax; none of it may run.
TEST_F(LauncherTest, StartsAProgramDirectlyWithSplitParametersInItsFolder) {
    const QString out = m_dir.filePath("out");
    const QString program = makeRecorder("we;ird $(touch PWNED) `touch PWNED`/run me;ls.sh", out);
    ASSERT_TRUE(Launcher::launch(program, R"(--title It's "two  words" $HOME #5 C:\temp\x.txt )"
                                          R"($(touch PWNED) ; echo * > x)"));
    EXPECT_EQ(recorded(out),
              (QStringList{m_dir.path() + "/we;ird $(touch PWNED) `touch PWNED`", "[--title]",
                           "[It's]", "[two  words]", "[$HOME]", "[#5]", R"([C:\temp\x.txt])",
                           "[$(touch]", "[PWNED)]", "[;]", "[echo]", "[*]", "[>]", "[x]"}));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"PWNED", "x"}, QDir::AllEntries), QStringList{});
    EXPECT_FALSE(QFile::exists(QFileInfo(program).path() + "/PWNED"));
}

// Also a document with the execute bit, as every file on an NTFS or exFAT mount has.
TEST_F(LauncherTest, OpensOtherFilesWithXdgOpen) {
    const QString out = m_dir.filePath("opened");
    makeRecorder("fake bin/xdg-open", out);
    const QByteArray path = (m_dir.filePath("fake bin") + ":/usr/bin:/bin").toUtf8();
    test::ScopedEnv env("PATH", path.constData());
    for (bool executable : {false, true}) {
        QFile::remove(out);
        const QString document = makeFile("docs/$(touch PWNED).txt", "text", executable);
        ASSERT_TRUE(Launcher::launch(document, "--not-for-documents")) << executable;
        EXPECT_EQ(recorded(out), (QStringList{m_dir.path() + "/docs", "[" + document + "]"}))
            << executable;
    }
}

// Whatever cannot be started is told on standard error, never skipped in silence.
TEST_F(LauncherTest, ALaunchThatCannotBeMadeIsReported) {
    const QString badInterpreter = makeFile("bad.sh", "#!/nonexistent/interpreter\n", true);
    const QString document = makeFile("notes.txt", "text", false);
    test::ScopedEnv path("PATH", m_dir.filePath("empty").toUtf8().constData()); // no xdg-open
    struct Case {
        QString file;
        QString told;
    } cases[] = {
        {badInterpreter, "Cannot start " + badInterpreter + ": "},
        {document, "Cannot open " + document + " with xdg-open: "},
        {"", "Cannot start an application: no file is named"},
    };
    for (const auto& c : cases) {
        const QStringList warnings =
            captureWarnings([&] { EXPECT_FALSE(Launcher::launch(c.file, "x")) << c.file; });
        ASSERT_EQ(warnings.size(), 1) << c.file;
        EXPECT_TRUE(warnings[0].startsWith(c.told)) << warnings[0];
    }
}

} // namespace
} // namespace telvorin
