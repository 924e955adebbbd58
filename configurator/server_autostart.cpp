#include "server_autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace telvorin {
namespace {

const QLatin1String kPasswordOption("-password");
const QLatin1String kPasswordFileOption("-password-file");

// The first line of the password file as the server reads it: only the line end goes.
std::optional<QString> readPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// The value of the first `option` that has an argument after it.
std::optional<QString> optionValue(const QStringList& arguments, QLatin1String option) {
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option)
            return arguments[i + 1];
    }
    return std::nullopt;
}

} // namespace

const QString ServerAutostart::kEntryName = QStringLiteral("Telvorin - serwer");

ServerAutostart::ServerAutostart(QString programFolder, AutostartEntries entries)
    : m_programFolder(std::move(programFolder)), m_entries(std::move(entries)) {
    if (!m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
}

QString ServerAutostart::serverPath() const {
    return m_programFolder + QLatin1String("norrik");
}

QString ServerAutostart::passwordPath() const {
    QString path = m_entries.filePath(kEntryName);
    path.chop(QLatin1String(".desktop").size());
    return path + QLatin1String(".password");
}

std::optional<ServerStartSettings> ServerAutostart::read() const {
    const auto arguments = m_entries.readArguments(kEntryName);
    if (!arguments)
        return std::nullopt;
    // Joined by blanks, an entry whose path was written bare, blanks and all, still
    // begins with the path.
    const QString path = serverPath();
    if (!arguments->join(QLatin1Char(' ')).startsWith(path) || !QFileInfo(path).isFile())
        return std::nullopt;

    ServerStartSettings settings;
    settings.port = optionValue(*arguments, QLatin1String("-port"));
    if (settings.port && settings.port->isEmpty())
        settings.port.reset();
    // As the server does: the file comes first.
    if (const auto file = optionValue(*arguments, kPasswordFileOption))
        settings.password = readPasswordFile(*file);
    else
        settings.password = optionValue(*arguments, kPasswordOption);
    return settings;
}

bool ServerAutostart::write(const QString& port, const QString& password) const {
    const QString path = passwordPath();
    if (!QDir().mkpath(m_entries.folder()) ||
        !writeFileAtomically(path, (password + QLatin1Char('\n')).toUtf8(), FileMode::OwnerOnly))
        return false;
    return m_entries.write(kEntryName,
                           {serverPath(), QStringLiteral("-port"), port, kPasswordFileOption, path},
                           FileMode::OwnerOnly);
}

bool ServerAutostart::remove() const {
    const QString path = passwordPath();
    const bool passwordGone = !QFile::exists(path) || QFile::remove(path);
    return m_entries.remove(kEntryName) && passwordGone;
}

} // namespace telvorin
