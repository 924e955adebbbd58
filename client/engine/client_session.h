#pragma once

#include "client_engine.h"
#include "event_table.h"
#include "server_connection.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace telvorin {

// Whatever takes device and button from the server while a new event is being defined.
class EventCapture {
public:
    virtual ~EventCapture() = default;
    virtual void CaptureEvent(const QString& device, const QString& button) = 0;
};

// How a session treats its connection and its files: the tray client's way or the headless
// client's. One flag for each way the two differ.
struct SessionPolicy {
    static constexpr int kRetryMs = 3000;

    // Keep the connection up: connect at start whatever the settings say, and after every
    // attempt that ends (a refused password and a lost connection included) try again, for
    // as long as the session runs. Otherwise the settings say whether to connect at start,
    // and only a connection that cannot be made is retried, quietly, while unattended.
    bool keepConnected = false;
    // Write the default event file and the settings back at stop, as the window's editors
    // change them only in memory. Otherwise no file is ever rewritten but the one setting
    // an action flips, at once, so that files edited meanwhile stay as they are.
    bool saveOnStop = true;
    // How long after an attempt ends the next one starts, when one does.
    int retryMs = kRetryMs;

    static constexpr SessionPolicy window() { return {}; }
    static constexpr SessionPolicy headless() {
        return {.keepConnected = true, .saveOnStop = false};
    }
};

// How the link stands after each attempt, for a face without buttons to tell.
enum class LinkState { Unknown, Connected, PasswordRefused, NoServer, HostUnknown, Lost };

// The client's whole run, without a window: the settings and the event table in their
// files, the connection to the server with its unattended and retry rules, and where each
// event line goes. The tray client's main window and the headless client are two faces of
// it that only show what it says. Everything here, the connection included, runs on the
// main thread's event loop.
class ClientSession : public QObject {
    Q_OBJECT
public:
    // The server refuses a password by closing the connection at once, and says nothing
    // when it takes one; a connection still open after this long has been taken.
    static constexpr int kPasswordCheckMs = 1000;

    ClientSession(InputBackend& input, ActionExecutor::LaunchCall launch,
                  ActionExecutor::SessionCall session, SessionPolicy policy,
                  QObject* parent = nullptr);
    ~ClientSession() override;

    ClientEngine& engine() { return m_engine; }
    TConfig& config() { return m_engine.config(); }
    const TConfig& config() const { return m_engine.config(); }
    EventTable& table() { return m_engine.table(); }
    const EventTable& table() const { return m_engine.table(); }

    // Loads the settings and the default event table, then connects when the policy or
    // the settings say so. A default file that cannot be loaded leaves the table as it was
    // and is told in the result.
    std::optional<EventFileProblem> start();
    // Writes back what the policy says and ends the connection. Nothing more happens until
    // the next start().
    void stop();

    // --- the connection ------------------------------------------------------------------

    // A TCP connection to the server is up (the password may yet be refused).
    bool connected() const { return m_connected; }
    // An attempt, or the wait for its retry, is under way and nothing is connected yet.
    bool connecting() const { return m_connecting; }
    LinkState linkState() const { return m_linkState; }

    // Started at logon: connection changes show no balloons, and a connection that cannot
    // be made is retried until one is made.
    bool unattended() const { return m_unattended; }
    void setUnattended(bool unattended) { m_unattended = unattended; }

    // Connects when not connected, else ends the connection.
    void toggleConnection();
    // Ends the connection and any attempt or retry.
    void stopConnection();
    // Takes new settings, as the options dialog's OK does: attended from now on, and
    // connected anew when the server's address, port or password changed while connected.
    void applySettings(const TConfig& settings);
    // The last attempt, also once it has ended; none before the first or after a stop.
    TCPThread* connectionThread() const { return m_thread.get(); }

    // --- event files ---------------------------------------------------------------------

    // The working copy of the table: "Domyślna konfiguracja.ini" in the data folder.
    QString defaultEventFile() const;
    std::optional<EventFileProblem> loadEventFile(const QString& path, bool replace);
    bool saveDefaultEventFile() const;
    // The set list, with the entry for `path` selected, and the file of an entry of it.
    ConfigSetList configSets(const QString& path) const;
    QString configSetFile(int entry, const QString& text) const;

    // --- event lines ---------------------------------------------------------------------

    // While a capture is set (the wizard waits for a press), event lines go to it instead
    // of the table.
    void setEventCapture(EventCapture* capture) { m_capture = capture; }
    bool capturing() const { return m_capture != nullptr; }
    // One line from the server: dropped, captured or matched.
    void dispatchLine(const QByteArray& line);

signals:
    void connectionChanged(bool connected);
    void connectingChanged(bool connecting);
    void linkStateChanged(LinkState state);

private:
    // Stops any connection, then starts an attempt when connected before or `force`.
    void reconnect(bool force);
    void startAttempt();
    void threadConnectionChanged(bool connected);
    void attemptEnded();
    void passwordTaken();
    void setConnected(bool connected);
    void setConnecting(bool connecting);
    void setLinkState(LinkState state);

    ClientEngine m_engine;
    const SessionPolicy m_policy;
    std::unique_ptr<TCPThread> m_thread;
    QTimer m_retry;
    QTimer m_passwordCheck;
    EventCapture* m_capture = nullptr;
    bool m_running = false;
    bool m_unattended = false;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_socketOpen = false;    // the present attempt made a TCP connection
    bool m_passwordTaken = false; // ... and the server kept it
    LinkState m_linkState = LinkState::Unknown;
    // The default event file could not be loaded at start: it stays for the user to mend
    // unless the table gets rows to replace it.
    bool m_defaultFileUnloaded = false;
};

} // namespace telvorin
