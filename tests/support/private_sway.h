#pragma once

#include "process.h"
#include "scoped_env.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvorin::test {

// A sway of the test's own, run headless (no screen, no input devices: WLR_BACKENDS=headless,
// WLR_LIBINPUT_NO_DEVICES=1) with XWayland unless asked not to, in a runtime folder of its own;
// stopped with the object, and with the test should it crash. sway refuses to run as root, so for
// root it runs as nobody; the programs a test starts on it run as the test.
class PrivateSway {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 1024;

    enum class XWayland { On, Off };

    // `config`: lines added to the configuration.
    explicit PrivateSway(const std::string& config = {}, XWayland xwayland = XWayland::On);
    ~PrivateSway();
    PrivateSway(const PrivateSway&) = delete;
    PrivateSway& operator=(const PrivateSway&) = delete;

    bool ready() const { return m_ready; }
    // What did not come up, when not ready.
    const std::string& problem() const { return m_problem; }
    // WAYLAND_DISPLAY (the socket's path), DISPLAY (XWayland's; empty without it),
    // XDG_RUNTIME_DIR.
    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    const std::string& x11Display() const { return m_x11Display; }
    std::string runtimeFolder() const { return m_runtime.path().toStdString(); }
    // SWAYSOCK: where sway's IPC listens.
    const std::string& ipcSocket() const { return m_ipcSocket; }

    // sway's reply to an IPC message ("get_tree", or "command" with the command).
    QJsonDocument message(const std::string& type, const std::string& payload = {}) const;
    bool command(const std::string& command) const;
    // The tree's nodes that hold windows, tiled or floating.
    std::vector<QJsonObject> windows() const;
    // The window that has the focus; empty when none has.
    QJsonObject focusedWindow() const;
    // What the output shows in `area` (the whole output when empty), layers and all, taken
    // with grim; null when grim fails or is not installed.
    QImage screenshot(const QRect& area = {}) const;

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<Process> m_process;
    std::string m_waylandDisplay;
    std::string m_x11Display;
    std::string m_ipcSocket;
    std::string m_problem;
    bool m_ready = false;
};

// The session's variables in this process while the object lives, for the programs a test
// starts on it.
class OnSway {
public:
    explicit OnSway(const PrivateSway& sway)
        : m_wayland("WAYLAND_DISPLAY", sway.waylandDisplay().c_str()),
          m_x11("DISPLAY", sway.x11Display().empty() ? nullptr : sway.x11Display().c_str()),
          m_runtime("XDG_RUNTIME_DIR", sway.runtimeFolder().c_str()),
          m_session("XDG_SESSION_TYPE", "wayland") {}

private:
    ScopedEnv m_wayland;
    ScopedEnv m_x11;
    ScopedEnv m_runtime;
    ScopedEnv m_session;
};

// A terminal on the session whose shell writes what it is typed, byte for byte, to a file,
// and, if asked, the terminal's mouse reports (buttons, wheel and motion, SGR form).
class TypedText {
public:
    enum class Terminal {
        Foot,  // a native Wayland program
        XTerm, // an X11 program, on XWayland
    };

    // Starts it in `folder`, on the session of the environment (see OnSway).
    TypedText(Terminal terminal, const std::string& folder, bool mouse = false);

    // The shell reads from the terminal, and sway gave the terminal the focus.
    bool waitReady(const PrivateSway& sway);
    // What has come so far.
    std::string text() const;
    // Waits until what has come holds `text`; false when it never does.
    bool waitFor(const std::string& text) const;

private:
    Terminal m_terminal;
    std::string m_file;
    std::string m_readyFile;
    std::unique_ptr<Process> m_process;
};

} // namespace telvorin::test
