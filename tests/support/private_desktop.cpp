#include "private_desktop.h"

#include <X11/Xlib.h>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace telvorin::test {
namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Where `name` is found in PATH; empty when nowhere.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool selectionOwned(Display* display, const char* selection) {
    return XGetSelectionOwner(display, XInternAtom(display, selection, False)) != 0;
}

} // namespace

PrivateDesktop::PrivateDesktop() {
    const std::string xvfb = findProgram("Xvfb");
    const std::string compositor = findProgram("xcompmgr");
    const std::string trayHost = findProgram("trayer");
    const std::string setpriv = findProgram("setpriv");
    if (xvfb.empty() || compositor.empty() || trayHost.empty()) {
        m_problem = "Xvfb, xcompmgr or trayer is not installed (tools/setup.sh installs them)";
        return;
    }
    // Tests run side by side; start somewhere of our own and step over taken numbers.
    const int first = 600 + static_cast<int>(::getpid() % 300);
    for (int number = first; number < first + 20 && m_name.empty(); ++number) {
        const std::string name = ":" + std::to_string(number);
        if (::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0 ||
            ::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            continue;
        std::vector<std::string> command{xvfb,
                                         name,
                                         "-screen",
                                         "0",
                                         std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                             "x24",
                                         "-nolisten",
                                         "tcp",
                                         "-noreset",
                                         "+extension",
                                         "XTEST"};
        // A test that crashes leaves no X server behind; compositor and tray host end
        // with the server.
        if (!setpriv.empty())
            command.insert(command.begin(), {setpriv, "--pdeathsig", "KILL", "--"});
        auto server = std::make_unique<Process>(
            command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
        bool up = false;
        waitFor([&] {
            if (!server->running())
                return true;
            if (Display* display = XOpenDisplay(name.c_str())) {
                XCloseDisplay(display);
                up = true;
            }
            return up;
        });
        if (up) {
            m_server = std::move(server);
            m_name = name;
        }
    }
    if (m_name.empty()) {
        m_problem = "Xvfb did not start";
        return;
    }

    m_compositor = std::make_unique<Process>(compositor, std::vector<std::string>{"-d", m_name});
    m_trayHost = std::make_unique<Process>(
        trayHost,
        std::vector<std::string>{"--display=" + m_name, "--edge", "bottom", "--align", "right",
                                 "--widthtype", "pixel", "--width", "200", "--height", "32"});
    Display* display = XOpenDisplay(m_name.c_str());
    if (!display) {
        m_problem = "the X server went away";
        return;
    }
    m_ready = waitFor([&] {
        return selectionOwned(display, "_NET_WM_CM_S0") &&
               selectionOwned(display, "_NET_SYSTEM_TRAY_S0");
    });
    XCloseDisplay(display);
    if (!m_ready)
        m_problem = "xcompmgr or trayer did not take its selection";
}

} // namespace telvorin::test
