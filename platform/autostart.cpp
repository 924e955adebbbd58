#include "autostart.h"

#include "platform/data_folder.h"
#include "platform/desktop_exec.h"

#include <QDir>
#include <QFile>

namespace telvorin {
namespace {

const QLatin1String kGroup("[Desktop Entry]");

struct DesktopEntry {
    QString exec;
    bool switchedOff = false;
    bool hasExec = false;
};

// Only the format's own blanks go: any other (a non-breaking space ending a password, say)
// belongs to the value.
QString trimBlanks(const QString& text) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::optional<DesktopEntry> readEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = trimBlanks(line);
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == kGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = trimBlanks(line.left(equals));
        const QString value = trimBlanks(line.mid(equals + 1));
        if (key == QLatin1String("Exec")) {
            entry.exec = value;
            entry.hasExec = true;
        } else if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
                   (key == QLatin1String("X-GNOME-Autostart-enabled") &&
                    value == QLatin1String("false"))) {
            entry.switchedOff = true;
        }
    }
    if (!entry.hasExec || entry.switchedOff)
        return std::nullopt;
    return entry;
}

// Letters, digits and '-' stand for themselves; every other byte of the UTF-8 name
// becomes '_' and two hex digits.
QString escapeFileName(const QString& valueName) {
    QString out;
    for (char byte : valueName.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            out += QLatin1Char(static_cast<char>(c));
        else
            out += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

AutostartEntries::AutostartEntries()
    : AutostartEntries(configHome() + QLatin1String("autostart/")) {}

AutostartEntries::AutostartEntries(QString folder) : m_folder(std::move(folder)) {
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString AutostartEntries::filePath(const QString& valueName) const {
    return m_folder + escapeFileName(valueName) + QLatin1String(".desktop");
}

bool AutostartEntries::exists(const QString& valueName) const {
    return readEntry(filePath(valueName)).has_value();
}

std::optional<QStringList> AutostartEntries::readArguments(const QString& valueName) const {
    const auto entry = readEntry(filePath(valueName));
    if (!entry)
        return std::nullopt;
    return desktopExecArguments(entry->exec);
}

std::optional<QString> AutostartEntries::read(const QString& valueName) const {
    const auto arguments = readArguments(valueName);
    if (!arguments)
        return std::nullopt;
    return arguments->join(QLatin1Char(' '));
}

bool AutostartEntries::write(const QString& valueName, const QStringList& arguments,
                             FileMode mode) const {
    if (arguments.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    QString name = valueName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString text = kGroup + QLatin1String("\nType=Application\nName=") + name +
                         QLatin1String("\nExec=") + desktopExecValue(arguments) +
                         QLatin1String("\n");
    return writeFileAtomically(filePath(valueName), text.toUtf8(), mode);
}

bool AutostartEntries::remove(const QString& valueName) const {
    const QString path = filePath(valueName);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace telvorin
