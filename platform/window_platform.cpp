#include "window_platform.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <X11/Xlib.h>
#include <cstdlib>
#include <wayland-client.h>

namespace telvorin {
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// "wayland-egl:arg" is the Wayland platform "wayland-egl".
std::string platformName(const std::string& entry) {
    return entry.substr(0, entry.find(':'));
}

bool isWayland(const std::string& name) {
    return name.starts_with("wayland");
}

std::vector<std::string> split(const std::string& platforms) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', at), platforms.size());
        if (const std::string name = platformName(platforms.substr(at, end - at)); !name.empty())
            names.push_back(name);
        at = end + 1;
    }
    return names;
}

bool pluginInstalled(const std::string& name, const QStringList& folders) {
    const QString wanted = QString::fromStdString(name);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            // Read from the file without loading it.
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
            const QJsonArray keys = meta.value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const auto& key : keys) {
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

std::string displayProblem(const std::string& name) {
    if (name == "xcb") {
        Display* display = XOpenDisplay(nullptr);
        if (display) {
            XCloseDisplay(display);
            return {};
        }
        const char* set = std::getenv("DISPLAY");
        return set && *set ? std::string("no X display answers on DISPLAY=") + set
                           : "no X display (DISPLAY is not set)";
    }
    if (isWayland(name)) {
        if (wl_display* display = wl_display_connect(nullptr)) {
            wl_display_disconnect(display);
            return {};
        }
        const char* set = std::getenv("WAYLAND_DISPLAY");
        return std::string("no Wayland compositor answers on WAYLAND_DISPLAY=") +
               (set && *set ? set : "wayland-0");
    }
    return {};
}

} // namespace

WindowSessionEnv WindowSessionEnv::fromEnvironment() {
    WindowSessionEnv env;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"))
        env.qtPlatform = platform;
    env.x11Display = isSet("DISPLAY");
    env.waylandDisplay = isSet("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    env.waylandSession = session && std::string_view(session) == "wayland";
    return env;
}

std::string windowPlatforms(const WindowSessionEnv& env) {
    const std::vector<std::string> named = split(env.qtPlatform);
    const bool desktopNamed = named.empty() || std::ranges::any_of(named, [](const auto& name) {
                                  return name == "xcb" || isWayland(name);
                              });
    if (!desktopNamed)
        return env.qtPlatform;
    if (env.x11Display)
        return "xcb";
    if (env.waylandDisplay || env.waylandSession)
        return named.empty() ? "wayland" : env.qtPlatform;
    return named.empty() ? "xcb" : env.qtPlatform;
}

QStringList platformPluginFolders() {
    QStringList folders;
    if (const QString extra = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !extra.isEmpty())
        folders << extra;
    for (const QString& base :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << base + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

std::string windowPlatformProblem(const std::string& platforms, const QStringList& pluginFolders) {
    std::string problems;
    for (const std::string& name : split(platforms)) {
        std::string problem;
        if (!pluginInstalled(name, pluginFolders)) {
            if (isWayland(name))
                problem = "Qt's Wayland platform plugin is not installed (package qt6-wayland)";
            else if (name == "xcb")
                problem = "Qt's X11 platform plugin is not installed (package libqt6gui6)";
            else
                problem = "Qt has no platform plugin \"" + name + "\"";
        } else {
            problem = displayProblem(name);
        }
        if (problem.empty())
            return {};
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return problems.empty() ? "no window system is named" : problems;
}

} // namespace telvorin
