#include "private_sway.h"

#include "qt_wait.h"

#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvorin::test {

using namespace std::chrono_literals;

namespace {

std::string readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The value of `name` in the output of env(1).
std::string variable(const std::string& environment, const std::string& name) {
    const std::string key = name + "=";
    std::size_t at = 0;
    while (at < environment.size()) {
        const std::size_t end = std::min(environment.find('\n', at), environment.size());
        if (environment.compare(at, key.size(), key) == 0)
            return environment.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

std::string executable(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

void collectWindows(const QJsonObject& node, std::vector<QJsonObject>& windows) {
    const QString type = node.value(QStringLiteral("type")).toString();
    if ((type == QLatin1String("con") || type == QLatin1String("floating_con")) &&
        node.contains(QStringLiteral("pid")))
        windows.push_back(node);
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const auto& child : node.value(QLatin1String(children)).toArray())
            collectWindows(child.toObject(), windows);
    }
}

} // namespace

PrivateSway::PrivateSway(const std::string& config, XWayland xwayland) {
    const bool withX = xwayland == XWayland::On;
    const std::string sway = executable("sway");
    if (sway.empty() || executable("swaymsg").empty() ||
        (withX && (executable("Xwayland").empty() || executable("xhost").empty()))) {
        m_problem = "sway, swaymsg, Xwayland or xhost is not installed";
        return;
    }
    if (!m_runtime.isValid()) {
        m_problem = "no runtime folder";
        return;
    }
    const std::string folder = runtimeFolder();
    ::chmod(folder.c_str(), 0700);
    std::vector<std::string> command{sway, "-c", folder + "/config"};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        const std::string setpriv = executable("setpriv");
        if (!nobody || setpriv.empty()) {
            m_problem = "running as root, with no user nobody or no setpriv to run sway as";
            return;
        }
        if (::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_problem = "cannot give the runtime folder to nobody";
            return;
        }
        command.insert(command.begin(), {setpriv, "--reuid=" + std::to_string(nobody->pw_uid),
                                         "--regid=" + std::to_string(nobody->pw_gid),
                                         "--clear-groups", "--pdeathsig", "KILL", "--"});
    }
    // Once it runs, sway lets the test's user onto XWayland (which starts it) and writes
    // the session's variables for the test to read.
    const passwd* user = ::getpwuid(::geteuid());
    const std::string environment = folder + "/session.env";
    {
        std::ofstream file(folder + "/config");
        file << (withX ? "xwayland enable\n" : "xwayland disable\n")
             << "output HEADLESS-1 resolution " << kWidth << "x" << kHeight << "\n"
             << config << "\n"
             << "exec ";
        if (withX)
            file << "xhost +si:localuser:" << (user ? user->pw_name : "root") << " && ";
        file << "env > " << environment << ".part && mv " << environment << ".part " << environment
             << "\n";
    }
    {
        ScopedEnv backends("WLR_BACKENDS", "headless");
        ScopedEnv devices("WLR_LIBINPUT_NO_DEVICES", "1");
        ScopedEnv renderer("WLR_RENDERER", "pixman");
        ScopedEnv runtime("XDG_RUNTIME_DIR", folder.c_str());
        ScopedEnv home("HOME", folder.c_str());
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv noX("DISPLAY", nullptr);
        ScopedEnv noSock("SWAYSOCK", nullptr);
        m_process = std::make_unique<Process>(
            command.front(), std::vector<std::string>(command.begin() + 1, command.end()), false,
            false, folder + "/sway.log");
    }
    if (!waitUntil(
            [&] {
                return QFile::exists(QString::fromStdString(environment)) || !m_process->running();
            },
            20s) ||
        !m_process->running()) {
        m_problem = "sway did not start: " + readFile(folder + "/sway.log");
        return;
    }
    const std::string variables = readFile(environment);
    m_waylandDisplay = folder + "/" + variable(variables, "WAYLAND_DISPLAY");
    m_x11Display = variable(variables, "DISPLAY");
    m_ipcSocket = variable(variables, "SWAYSOCK");
    m_ready = (!withX || !m_x11Display.empty()) && !m_ipcSocket.empty();
    if (!m_ready)
        m_problem = "sway told no DISPLAY or SWAYSOCK";
}

PrivateSway::~PrivateSway() = default;

QJsonDocument PrivateSway::message(const std::string& type, const std::string& payload) const {
    std::vector<std::string> args{"-s", m_ipcSocket, "-r", "-t", type};
    if (!payload.empty())
        args.push_back(payload);
    Process swaymsg(executable("swaymsg"), args, true);
    swaymsg.wait();
    return QJsonDocument::fromJson(QByteArray::fromStdString(swaymsg.output()));
}

bool PrivateSway::command(const std::string& command) const {
    const QJsonArray replies = message("command", command).array();
    return !replies.isEmpty() && std::ranges::all_of(replies, [](const auto& reply) {
        return reply.toObject().value(QStringLiteral("success")).toBool();
    });
}

std::vector<QJsonObject> PrivateSway::windows() const {
    std::vector<QJsonObject> found;
    collectWindows(message("get_tree").object(), found);
    return found;
}

QJsonObject PrivateSway::focusedWindow() const {
    for (const QJsonObject& window : windows()) {
        if (window.value(QStringLiteral("focused")).toBool())
            return window;
    }
    return {};
}

QImage PrivateSway::screenshot(const QRect& area) const {
    const std::string grim = executable("grim");
    if (grim.empty())
        return {};
    const std::string file = runtimeFolder() + "/screen.ppm";
    ::unlink(file.c_str());
    const ScopedEnv wayland("WAYLAND_DISPLAY", m_waylandDisplay.c_str());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder().c_str());
    // PPM: the quickest for grim to write and for QImage to read.
    std::vector<std::string> arguments{"-t", "ppm", file};
    if (!area.isEmpty())
        arguments.insert(arguments.begin(),
                         {"-g", std::to_string(area.x()) + "," + std::to_string(area.y()) + " " +
                                    std::to_string(area.width()) + "x" +
                                    std::to_string(area.height())});
    Process shot(grim, arguments);
    if (shot.wait() != 0)
        return {};
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
}

TypedText::TypedText(Terminal terminal, const std::string& folder, bool mouse)
    : m_terminal(terminal), m_file(folder + (terminal == Terminal::Foot ? "/foot" : "/xterm")),
      m_readyFile(m_file + ".ready") {
    // Raw, so that every byte comes as typed; the terminal reports the mouse as text too.
    const std::string script = std::string(mouse ? "printf '\\033[?1003h\\033[?1006h'; " : "") +
                               "stty raw -echo && : > '" + m_readyFile + "' && exec cat > '" +
                               m_file + "'";
    if (terminal == Terminal::Foot) {
        ScopedEnv noX("DISPLAY", nullptr);
        m_process = std::make_unique<Process>(executable("foot"),
                                              std::vector<std::string>{"sh", "-c", script});
    } else {
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        m_process = std::make_unique<Process>(executable("xterm"),
                                              std::vector<std::string>{"-e", "sh", "-c", script});
    }
}

bool TypedText::waitReady(const PrivateSway& sway) {
    const QString wanted =
        m_terminal == Terminal::Foot ? QStringLiteral("foot") : QStringLiteral("XTerm");
    return waitUntil(
        [&] {
            if (!QFile::exists(QString::fromStdString(m_readyFile)))
                return false;
            const QJsonObject focused = sway.focusedWindow();
            return focused.value(QStringLiteral("app_id")).toString() == wanted ||
                   focused.value(QStringLiteral("window_properties"))
                           .toObject()
                           .value(QStringLiteral("class"))
                           .toString() == wanted;
        },
        20s);
}

std::string TypedText::text() const {
    return readFile(m_file);
}

bool TypedText::waitFor(const std::string& wanted) const {
    return waitUntil([&] { return text().find(wanted) != std::string::npos; }, 10s);
}

} // namespace telvorin::test
