#include "private_kwin.h"

#include "qt_wait.h"

#include <QDBusMessage>
#include <QFile>
#include <QStandardPaths>

namespace telvorin::test {

using namespace std::chrono_literals;

namespace {

constexpr const char* kSocket = "wayland-kwin";

std::string program(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

} // namespace

PrivateKWin::PrivateKWin(const std::vector<std::string>& environment, bool xwayland) {
    const std::string kwin = program("kwin_wayland");
    if (kwin.empty() || !m_runtime.isValid() || !m_bus.ready())
        return;
    const QString copy = m_runtime.filePath("kwin_wayland");
    if (!QFile::copy(QString::fromStdString(kwin), copy))
        return;
    const std::string folder = runtimeFolder();
    std::vector<std::string> arguments{"XDG_RUNTIME_DIR=" + folder, "HOME=" + folder,
                                       "DBUS_SESSION_BUS_ADDRESS=" + m_bus.address().toStdString(),
                                       "QT_QPA_PLATFORM=offscreen"};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.insert(arguments.end(),
                     {copy.toStdString(), "--virtual", "--no-lockscreen", "--socket", kSocket});
    // KWin tells XWayland's display only to the session it starts, which writes it down and
    // stays, ending with KWin.
    const std::string session = folder + "/session.env";
    if (xwayland)
        arguments.insert(arguments.end(),
                         {"--xwayland", "--exit-with-session",
                          program("setpriv") + " --pdeathsig KILL -- sh -c 'env > " + session +
                              ".part && mv " + session + ".part " + session +
                              " && exec sleep infinity'"});
    m_process =
        std::make_unique<Process>(program("env"), arguments, false, false, folder + "/kwin.log");
    m_connection = m_bus.connect(QStringLiteral("kwin-test"));
    m_ready = waitUntil(
        [&] {
            // Its name comes a moment before its scripting.
            auto ping = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting",
                                                       "org.kde.kwin.Scripting", "isScriptLoaded");
            ping.setArguments({QStringLiteral("none")});
            return m_connection.call(ping).type() == QDBusMessage::ReplyMessage &&
                   QFile::exists(m_runtime.filePath(kSocket)) &&
                   (!xwayland || QFile::exists(QString::fromStdString(session)));
        },
        60s);
    if (m_ready && xwayland) {
        QFile variables(QString::fromStdString(session));
        if (variables.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : variables.readAll().split('\n')) {
                if (line.startsWith("DISPLAY="))
                    m_x11Display = line.mid(8).toStdString();
            }
        }
        m_ready = !m_x11Display.empty();
    }
}

std::string PrivateKWin::waylandDisplay() const {
    return runtimeFolder() + "/" + kSocket;
}

std::unique_ptr<Process> PrivateKWin::qtClient(const std::string& path,
                                               const std::vector<std::string>& arguments) const {
    const std::string folder = runtimeFolder();
    std::vector<std::string> command{"XDG_RUNTIME_DIR=" + folder, "HOME=" + folder,
                                     std::string("WAYLAND_DISPLAY=") + kSocket,
                                     "QT_QPA_PLATFORM=wayland", path};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<Process>(program("env"), command);
}

} // namespace telvorin::test
