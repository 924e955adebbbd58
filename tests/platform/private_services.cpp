#include "private_services.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <X11/Xlib.h>
#include <thread>
#include <unistd.h>

namespace telvorin::test {

using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

PrivateXServer::PrivateXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // Tests run side by side; start somewhere of our own and step over taken numbers.
    const int first = 200 + static_cast<int>(::getpid() % 500);
    for (int number = first; number < first + 20; ++number) {
        const std::string name = ":" + std::to_string(number);
        if (::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0 ||
            ::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            continue;
        auto process = std::make_unique<Process>(
            xvfb.toStdString(),
            std::vector<std::string>{name, "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                     "+extension", "XTEST"});
        bool up = false;
        waitUntil([&] {
            if (!process->running())
                return true;
            if (Display* display = XOpenDisplay(name.c_str())) {
                XCloseDisplay(display);
                up = true;
            }
            return up;
        });
        if (up) {
            m_process = std::move(process);
            m_name = name;
            return;
        }
    }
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
