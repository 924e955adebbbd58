#pragma once

#include "process.h"
#include "qt_wait.h"

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace telvorin::test {

// An Xvfb of the test's own, with XTEST, on a free display number; stopped with the object,
// and with the test should it crash.
class PrivateXServer {
public:
    explicit PrivateXServer(int width = 640, int height = 480);
    bool ready() const { return !m_name.empty(); }
    // ":N", for XOpenDisplay.
    const std::string& name() const { return m_name; }

private:
    std::unique_ptr<Process> m_process;
    std::string m_name;
};

// A dbus-daemon of the test's own, on a socket in a temporary folder.
class PrivateBus {
public:
    PrivateBus();
    bool ready() const { return m_ready; }
    QString address() const;
    // A new connection under `name`, unique within the process.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Process> m_process;
    bool m_ready = false;
};

} // namespace telvorin::test
