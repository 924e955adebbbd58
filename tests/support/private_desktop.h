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

    enum class Parts {
        All,        // compositor and tray host from the start
        ServerOnly, // the X server alone; tests start the rest when they want it
    };

    explicit PrivateDesktop(Parts parts = Parts::All);
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // The desktop the test program runs on; null before it starts.
    static PrivateDesktop* current();

    // Everything asked for is up: the X server answers, and compositor and tray host own
    // their selections.
    bool ready() const { return m_ready; }
    // ":N", for DISPLAY and XOpenDisplay.
    const std::string& name() const { return m_server.name(); }
    // What did not come up, when not ready.
    const std::string& problem() const { return m_problem; }

    // Each starts its program and waits until it owns its selection, or stops it at once
    // (as if it crashed) and waits until the selection is free.
    bool startCompositor();
    bool stopCompositor();
    bool startTrayHost();
    bool stopTrayHost();

private:
    // Waits until `selection` has an owner, or none.
    bool waitForSelection(const char* selection, bool owned) const;

    PrivateXServer m_server;
    std::string m_compositorPath;
    std::string m_trayHostPath;
    std::unique_ptr<Process> m_compositor;
    std::unique_ptr<Process> m_trayHost;
    std::string m_problem;
    bool m_ready = false;
};

} // namespace telvorin::test
