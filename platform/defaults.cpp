#include "defaults.h"

#include "platform/profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace telvorin {
namespace {

const QLatin1String kFileName("Vorsk/Telvorin/Domyslne.cfg");
const QLatin1String kSection("Domyslne");
const QLatin1String kPasswordKey("Haslo");
const QLatin1String kPassword("K4m");

QStringList configDirs() {
    QStringList dirs;
    const QString value = QFile::decodeName(std::getenv("XDG_CONFIG_DIRS"));
    for (const QString& dir : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are invalid by the base-directory rules; skip them.
        if (QDir::isAbsolutePath(dir))
            dirs.append(dir);
    }
    if (dirs.isEmpty())
        dirs.append(QStringLiteral("/etc/xdg"));
    return dirs;
}

} // namespace

QString defaultsFilePath() {
    for (const QString& dir : configDirs()) {
        const QString path = QDir(dir).filePath(kFileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString defaultPassword() {
    const QString path = defaultsFilePath();
    if (path.isEmpty())
        return kPassword;
    // Hand-written files put blanks around '='; they are no part of the password.
    return ProfileFile(path).readString(kSection, kPasswordKey, kPassword).trimmed();
}

} // namespace telvorin
