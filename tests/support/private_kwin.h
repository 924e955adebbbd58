#pragma once

#include "desktop_services.h"
#include "process.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace telvorin::test {

// kwin_wayland on its virtual back end, on a bus and runtime folder of the test's own. Its
// file capability (CAP_SYS_RESOURCE, for real-time scheduling) cannot be granted inside a
// container, so a copy without it runs.
class PrivateKWin {
public:
    // `environment`: more of KWin's variables, "NAME=value". With `xwayland`, KWin runs
    // XWayland for X11 programs too.
    explicit PrivateKWin(const std::vector<std::string>& environment = {}, bool xwayland = false);

    bool ready() const { return m_ready; }
    QDBusConnection bus() const { return m_connection; }
    std::string runtimeFolder() const { return m_runtime.path().toStdString(); }
    // WAYLAND_DISPLAY for a client of this process: the socket's full path.
    std::string waylandDisplay() const;
    // DISPLAY of its XWayland; empty without one.
    const std::string& x11Display() const { return m_x11Display; }
    // A Qt program on this compositor, its app_id its file's name.
    std::unique_ptr<Process> qtClient(const std::string& path,
                                      const std::vector<std::string>& arguments = {}) const;

private:
    QTemporaryDir m_runtime;
    PrivateBus m_bus;
    std::unique_ptr<Process> m_process;
    QDBusConnection m_connection{QString()};
    std::string m_x11Display;
    bool m_ready = false;
};

} // namespace telvorin::test
