#pragma once

#include "desktop_services.h"
#include "process.h"

#include <memory>
#include <string>

namespace telvorin::test {

// A desktop of the test's own: Xvfb (1280 × 1024, XTEST) on a free display number, the
// compositor xcompmgr, so translucent windows are blended, and the tray host trayer at the
// bottom right. Stopped with the object.
class PrivateDesktop {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 1024;

    PrivateDesktop();
    // Everything is up: the X server answers, and compositor and tray host own their
    // selections.
    bool ready() const { return m_ready; }
    // ":N", for DISPLAY and XOpenDisplay.
    const std::string& name() const { return m_server.name(); }
    // What did not come up, when not ready.
    const std::string& problem() const { return m_problem; }

private:
    PrivateXServer m_server;
    std::unique_ptr<Process> m_compositor;
    std::unique_ptr<Process> m_trayHost;
    std::string m_problem;
    bool m_ready = false;
};

} // namespace telvorin::test
