#include "desktop_services.h"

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
    // The daemon prints its address once it accepts connections; the socket's file
    // appears a moment before that.
    m_process = std::make_unique<Process>(
        daemon.toStdString(),
        std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--print-address",
                                 "--address=unix:path=" + socket.toStdString()},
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
