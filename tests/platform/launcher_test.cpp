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

TEST(ShellWords, SplitLikeAShellButExpandNothing) {
    struct Case {
        QString text;
        std::optional<QStringList> words;
    } cases[] = {
        {R"(one "two words" 'three $HOME' four\ five)",
         QStringList{"one", "two words", "three $HOME", "four five"}},
        {R"($(touch x) ; echo * > out `id` &&)",
         QStringList{"$(touch", "x)", ";", "echo", "*", ">", "out", "`id`", "&&"}},
        {R"("a\"b" 'c\d' "e\\f")", QStringList{"a\"b", "c\\d", "e\\f"}},
        {R"(~ x#y #comment)", QStringList{"~", "x#y"}},
        {"  \t ", QStringList{}},
        {"", QStringList{}},
        {"zażółć \"gęślą jaźń\"", QStringList{"zażółć", "gęślą jaźń"}},
        {R"(a "open)", std::nullopt},
        {R"(a 'open)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitShellWords(c.text), c.words) << c.text;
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
        std::optional<LaunchPlan> plan;
    } cases[] = {
        {program, "-a \"b c\"", LaunchPlan{program, {"-a", "b c"}, folder + "bin dir/"}},
        {program, "", LaunchPlan{program, {}, folder + "bin dir/"}},
        {program, "\"open", std::nullopt},
        {binary, "x", LaunchPlan{binary, {"x"}, folder + "bin dir/"}},
        {document, "ignored", LaunchPlan{"xdg-open", {document}, folder + "docs/"}},
        {mounted, "ignored", LaunchPlan{"xdg-open", {mounted}, folder + "mnt/"}},
        {noInterpreter, "", LaunchPlan{"xdg-open", {noInterpreter}, folder + "bin dir/"}},
        {folder + "docs", "", LaunchPlan{"xdg-open", {folder + "docs"}, folder}},
        {"https://example.org/a b", "x", LaunchPlan{"xdg-open", {"https://example.org/a b"}, ""}},
        {"sh", "-c 'exit 0'",
         LaunchPlan{QStandardPaths::findExecutable("sh"), {"-c", "exit 0"}, ""}},
        {"no-such-program-here", "", LaunchPlan{"xdg-open", {"no-such-program-here"}, ""}},
    };
    for (auto c : cases) {
        auto plan = Launcher::plan(c.file, c.parameters);
        if (plan && c.plan && c.plan->program == "xdg-open")
            c.plan->program = plan->program; // wherever xdg-open is, if anywhere
        ASSERT_EQ(plan.has_value(), c.plan.has_value()) << c.file;
        if (plan) {
            EXPECT_EQ(plan->program, c.plan->program) << c.file;
            EXPECT_EQ(plan->arguments, c.plan->arguments) << c.file;
            EXPECT_EQ(plan->workingFolder, c.plan->workingFolder) << c.file;
        }
    }
}

// The program's own path and its parameters are full of shell syntax; none of it may run.
TEST_F(LauncherTest, StartsAProgramDirectlyWithSplitParametersInItsFolder) {
    const QString out = m_dir.filePath("out");
    const QString program = makeRecorder("we;ird $(touch PWNED) `touch PWNED`/run me;ls.sh", out);
    ASSERT_TRUE(Launcher::launch(
        program, R"(one "two  words" 'three $HOME' four\ five $(touch PWNED) ; echo * > x)"));
    EXPECT_EQ(recorded(out),
              (QStringList{m_dir.path() + "/we;ird $(touch PWNED) `touch PWNED`", "[one]",
                           "[two  words]", "[three $HOME]", "[four five]", "[$(touch]", "[PWNED)]",
                           "[;]", "[echo]", "[*]", "[>]", "[x]"}));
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

TEST_F(LauncherTest, StartsNothingWhenTheParametersDoNotSplit) {
    const QString out = m_dir.filePath("out");
    const QString program = makeRecorder("run.sh", out);
    EXPECT_FALSE(Launcher::launch(program, "'unfinished"));
}

} // namespace
} // namespace telvorin
