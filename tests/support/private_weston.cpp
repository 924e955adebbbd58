#include "private_weston.h"

#include "qt_wait.h"
#include "scoped_env.h"

#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>

namespace telvorin::test {

using namespace std::chrono_literals;

PrivateWeston::PrivateWeston() {
    const std::string weston =
        QStandardPaths::findExecutable(QStringLiteral("weston")).toStdString();
    if (weston.empty()) {
        m_problem = "weston is not installed";
        return;
    }
    if (!m_runtime.isValid()) {
        m_problem = "no runtime folder";
        return;
    }
    const std::string folder = runtimeFolder();
    ::chmod(folder.c_str(), 0700);
    m_waylandDisplay = folder + "/wayland-telvorin";
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", folder.c_str());
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv noX("DISPLAY", nullptr);
        m_process = std::make_unique<Process>(
            weston,
            std::vector<std::string>{"--backend=headless-backend.so", "--socket=wayland-telvorin",
                                     "--idle-time=0", "--width=1280", "--height=1024",
                                     "--no-config"},
            false, false, folder + "/weston.log");
    }
    if (!waitUntil(
            [&] {
                return QFile::exists(QString::fromStdString(m_waylandDisplay)) ||
                       !m_process->running();
            },
            20s) ||
        !m_process->running()) {
        QFile log(QString::fromStdString(folder + "/weston.log"));
        m_problem = "weston did not start: " +
                    (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string());
        return;
    }
    m_ready = true;
}

PrivateWeston::~PrivateWeston() = default;

} // namespace telvorin::test
