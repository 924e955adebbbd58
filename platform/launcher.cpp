#include "launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace telvorin {

QStringList splitWindowsArguments(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (!quoted && (c == u' ' || c == u'\t')) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            qsizetype backslashes = 0;
            while (i < text.size() && text[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < text.size() && text[i] == u'"') {
                word += QString(backslashes / 2, u'\\');
                if (backslashes % 2 == 0)
                    continue; // the quote groups
                word += u'"';
                ++i;
            } else {
                word += QString(backslashes, u'\\');
            }
        } else if (c == u'"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                word += u'"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord)
        words.append(word);
    return words;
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

LaunchPlan Launcher::plan(const QString& file, const QString& parameters) {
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
        plan.opener = true;
        return plan;
    }
    plan.program = executable;
    plan.arguments = splitWindowsArguments(parameters);
    return plan;
}

bool Launcher::launch(const QString& file, const QString& parameters) {
    if (file.isEmpty()) {
        qWarning("Cannot start an application: no file is named");
        return false;
    }
    const LaunchPlan planned = plan(file, parameters);
    QProcess process;
    process.setProgram(planned.program);
    process.setArguments(planned.arguments);
    if (!planned.workingFolder.isEmpty())
        process.setWorkingDirectory(planned.workingFolder);
    if (process.startDetached())
        return true;
    if (planned.opener)
        qWarning("Cannot open %s with xdg-open: %s", qPrintable(file),
                 qPrintable(process.errorString()));
    else
        qWarning("Cannot start %s: %s", qPrintable(file), qPrintable(process.errorString()));
    return false;
}

} // namespace telvorin
