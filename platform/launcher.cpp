#include "launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <glib.h>

namespace telvorin {

std::optional<QStringList> splitShellWords(const QString& text) {
    int count = 0;
    gchar** words = nullptr;
    GError* error = nullptr;
    const QByteArray utf8 = text.toUtf8();
    if (!g_shell_parse_argv(utf8.constData(), &count, &words, &error)) {
        // Blank text, or nothing but a comment, is no words rather than a fault.
        const bool empty =
            error->domain == G_SHELL_ERROR && error->code == G_SHELL_ERROR_EMPTY_STRING;
        g_error_free(error);
        return empty ? std::optional<QStringList>(QStringList()) : std::nullopt;
    }
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QString::fromUtf8(words[i]));
    g_strfreev(words);
    return result;
}

namespace {

// Documents on NTFS or exFAT mounts carry every permission bit, and a script without
// "#!" fails to start; only what the kernel can run is started, the rest is opened.
bool isProgram(const QFileInfo& info) {
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(4);
    return start == "\177ELF" || start.startsWith("#!");
}

} // namespace

std::optional<LaunchPlan> Launcher::plan(const QString& file, const QString& parameters) {
    LaunchPlan plan;
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // A URL's "folder part" is no folder; the client's own will do for it.
    if (const QString folder = file.left(slash + 1); QFileInfo(folder).isDir())
        plan.workingFolder = folder;

    // Paths are made absolute, since the working folder changes before they are used.
    const QFileInfo info(file);
    QString executable;
    if (slash >= 0) {
        if (isProgram(info))
            executable = info.absoluteFilePath();
    } else if (!file.isEmpty()) {
        executable = QStandardPaths::findExecutable(file);
    }

    if (executable.isEmpty()) {
        plan.program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (plan.program.isEmpty())
            plan.program = QStringLiteral("xdg-open");
        plan.arguments = QStringList{info.exists() ? info.absoluteFilePath() : file};
        return plan;
    }
    const auto words = splitShellWords(parameters);
    if (!words)
        return std::nullopt;
    plan.program = executable;
    plan.arguments = *words;
    return plan;
}

bool Launcher::launch(const QString& file, const QString& parameters) {
    const auto planned = plan(file, parameters);
    if (!planned)
        return false;
    QProcess process;
    process.setProgram(planned->program);
    process.setArguments(planned->arguments);
    if (!planned->workingFolder.isEmpty())
        process.setWorkingDirectory(planned->workingFolder);
    return process.startDetached();
}

} // namespace telvorin
