#include "desktop_services.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <X11/Xlib.h>
#include <thread>
#include <unistd.h>

namespace telvorin::test {

using namespace std::chrono_literals;

PrivateXServer::PrivateXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // Xvfb picks a free display itself and tells its number, so tests running side by
    // side never race for one.
    auto process = std::make_unique<Process>(
        xvfb.toStdString(),
        std::vector<std::string>{"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten",
                                 "tcp", "+extension", "XTEST"},
        true);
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
    m_process = std::make_unique<Process>(
        daemon.toStdString(),
        std::vector<std::string>{"--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + socket.toStdString()});
    m_ready = waitUntil([&] { return QFileInfo::exists(socket); });
}

QString PrivateBus::address() const {
    return QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("bus"));
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address(), name);
}

} // namespace telvorin::test
