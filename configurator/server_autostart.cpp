#include "server_autostart.h"

#include <QFileInfo>

namespace telvorin {
namespace {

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
    settings.password = optionValue(*arguments, QLatin1String("-password"));
    return settings;
}

bool ServerAutostart::write(const QString& port, const QString& password) const {
    return m_entries.write(
        kEntryName,
        {serverPath(), QStringLiteral("-port"), port, QStringLiteral("-password"), password},
        FileMode::OwnerOnly);
}

bool ServerAutostart::remove() const {
    return m_entries.remove(kEntryName);
}

} // namespace telvorin
