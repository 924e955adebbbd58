#include "data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>

namespace telvorin {
namespace {

const QLatin1String kSubfolder("Vorsk/Telvorin/");

QString withSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString absoluteEnv(const char* name) {
    const QString value = QFile::decodeName(std::getenv(name));
    return QDir::isAbsolutePath(value) ? value : QString();
}

bool makeFolder(const QString& path) {
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

} // namespace

QString configHome() {
    if (const QString xdg = absoluteEnv("XDG_CONFIG_HOME"); !xdg.isEmpty())
        return withSlash(xdg);
    if (const QString home = absoluteEnv("HOME"); !home.isEmpty())
        return withSlash(home) + QLatin1String(".config/");
    return {};
}

QString programFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return withSlash(QDir::currentPath());
    return withSlash(QFile::decodeName(exe.parent_path().c_str()));
}

QString dataFolder() {
    return dataFolder(programFolder());
}

QString dataFolder(const QString& fallback) {
    if (const QString base = configHome(); !base.isEmpty()) {
        const QString folder = base + kSubfolder;
        if (makeFolder(folder))
            return folder;
    }
    const QString folder = fallback + kSubfolder;
    makeFolder(folder);
    return folder;
}

} // namespace telvorin
