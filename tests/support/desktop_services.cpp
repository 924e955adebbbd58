#include "desktop_services.h"

#include <QFile>
#include <QStandardPaths>
#include <X11/Xlib.h>
#include <thread>
#include <unistd.h>

namespace telvorin::test {

using namespace std::chrono_literals;

PrivateXServer::PrivateXServer(int width, int height) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // Xvfb picks a free display itself and tells its number, so tests running side by
    // side never race for one.
    std::vector<std::string> command{xvfb.toStdString(),
                                     "-displayfd",
                                     "1",
                                     "-screen",
                                     "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten",
                                     "tcp",
                                     "-noreset",
                                     "+extension",
                                     "XTEST"};
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (!setpriv.isEmpty())
        command.insert(command.begin(), {setpriv.toStdString(), "--pdeathsig", "KILL", "--"});
    auto process = std::make_unique<Process>(
        command.front(), std::vector<std::string>(command.begin() + 1, command.end()), true);
    const auto number = process->readLine();
    if (!number || number->empty())
        return;
    m_name = ":" + *number;
    m_process = std::move(process);
}

PrivateBus::PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_folder.isValid())
        return;
    const QString socket = m_folder.filePath(QStringLiteral("bus"));
    // A session bus without the machine's service files, so that no service the test does
    // not serve itself is started on demand.
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><auth>EXTERNAL</auth><listen>unix:path=" +
                   QFile::encodeName(socket) +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                   "eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n") < 0)
        return;
    file.close();
    // The daemon prints its address once it accepts connections; the socket's file
    // appears a moment before that.
    m_process = std::make_unique<Process>(
        daemon.toStdString(),
        std::vector<std::string>{"--config-file=" + config.toStdString(), "--nofork", "--nopidfile",
                                 "--print-address"},
        true);
    const auto printed = m_process->readLine();
    m_ready = printed && !printed->empty();
}

QString PrivateBus::address() const {
    return QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("bus"));
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address(), name);
}

} // namespace telvorin::test
