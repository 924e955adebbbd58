#pragma once

#include "process.h"

#include <QTemporaryDir>
#include <memory>
#include <string>

namespace telvorin::test {

// A weston of the test's own, run headless in a runtime folder of its own: a Wayland
// desktop without wlroots' protocols (no layer shell, no virtual keyboard) and without
// XWayland, as GNOME's is to its clients. Stopped with the object.
class PrivateWeston {
public:
    PrivateWeston();
    ~PrivateWeston();
    PrivateWeston(const PrivateWeston&) = delete;
    PrivateWeston& operator=(const PrivateWeston&) = delete;

    bool ready() const { return m_ready; }
    // What did not come up, when not ready.
    const std::string& problem() const { return m_problem; }
    // WAYLAND_DISPLAY (the socket's path) and XDG_RUNTIME_DIR.
    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    std::string runtimeFolder() const { return m_runtime.path().toStdString(); }

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<Process> m_process;
    std::string m_waylandDisplay;
    std::string m_problem;
    bool m_ready = false;
};

} // namespace telvorin::test
