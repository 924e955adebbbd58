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

// Where `name` is found in PATH; empty when nowhere.
std::string findProgram(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

bool selectionOwned(Display* display, const char* selection) {
    return XGetSelectionOwner(display, XInternAtom(display, selection, False)) != 0;
}

} // namespace

PrivateDesktop::PrivateDesktop() : m_server(kWidth, kHeight) {
    const std::string compositor = findProgram("xcompmgr");
    const std::string trayHost = findProgram("trayer");
    if (compositor.empty() || trayHost.empty()) {
        m_problem = "xcompmgr or trayer is not installed (tools/setup.sh installs them)";
        return;
    }
    if (!m_server.ready()) {
        m_problem = "Xvfb did not start";
        return;
    }
    const std::string& name = m_server.name();
    m_compositor = std::make_unique<Process>(compositor, std::vector<std::string>{"-d", name});
    m_trayHost = std::make_unique<Process>(
        trayHost,
        std::vector<std::string>{"--display=" + name, "--edge", "bottom", "--align", "right",
                                 "--widthtype", "pixel", "--width", "200", "--height", "32"});
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        m_problem = "the X server went away";
        return;
    }
    m_ready = waitUntil([&] {
        return selectionOwned(display, "_NET_WM_CM_S0") &&
               selectionOwned(display, "_NET_SYSTEM_TRAY_S0");
    });
    XCloseDisplay(display);
    if (!m_ready)
        m_problem = "xcompmgr or trayer did not take its selection";
}

} // namespace telvorin::test
