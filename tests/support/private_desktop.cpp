#include "private_desktop.h"

#include <QStandardPaths>
#include <X11/Xlib.h>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace telvorin::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCompositorSelection = "_NET_WM_CM_S0";
constexpr const char* kTraySelection = "_NET_SYSTEM_TRAY_S0";

PrivateDesktop* s_current = nullptr;

// Where `name` is found in PATH; empty when nowhere.
std::string findProgram(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

} // namespace

PrivateDesktop* PrivateDesktop::current() {
    return s_current;
}

PrivateDesktop::PrivateDesktop(Parts parts)
    : m_server(kWidth, kHeight), m_compositorPath(findProgram("xcompmgr")),
      m_trayHostPath(findProgram("trayer")) {
    s_current = this;
    if (m_compositorPath.empty() || m_trayHostPath.empty()) {
        m_problem = "xcompmgr or trayer is not installed (tools/setup.sh installs them)";
        return;
    }
    if (!m_server.ready()) {
        m_problem = "Xvfb did not start";
        return;
    }
    m_ready = parts == Parts::ServerOnly || (startCompositor() && startTrayHost());
    if (!m_ready)
        m_problem = "xcompmgr or trayer did not take its selection";
}

PrivateDesktop::~PrivateDesktop() {
    s_current = nullptr;
}

bool PrivateDesktop::waitForSelection(const char* selection, bool owned) const {
    Display* display = XOpenDisplay(name().c_str());
    if (!display)
        return false;
    const Atom atom = XInternAtom(display, selection, False);
    const bool reached = waitUntil([&] {
        if ((XGetSelectionOwner(display, atom) != 0) == owned)
            return true;
        // Before the application exists there is no event loop to wait in.
        if (!QCoreApplication::instance())
            std::this_thread::sleep_for(10ms);
        return false;
    });
    XCloseDisplay(display);
    return reached;
}

bool PrivateDesktop::startCompositor() {
    m_compositor =
        std::make_unique<Process>(m_compositorPath, std::vector<std::string>{"-d", name()});
    return waitForSelection(kCompositorSelection, true);
}

bool PrivateDesktop::stopCompositor() {
    m_compositor.reset();
    return waitForSelection(kCompositorSelection, false);
}

bool PrivateDesktop::startTrayHost() {
    m_trayHost = std::make_unique<Process>(
        m_trayHostPath,
        std::vector<std::string>{"--display=" + name(), "--edge", "bottom", "--align", "right",
                                 "--widthtype", "pixel", "--width", "200", "--height", "32"});
    return waitForSelection(kTraySelection, true);
}

bool PrivateDesktop::stopTrayHost() {
    m_trayHost.reset();
    return waitForSelection(kTraySelection, false);
}

} // namespace telvorin::test
