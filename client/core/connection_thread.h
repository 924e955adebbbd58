#pragma once

#include "base/unique_fd.h"
#include "base/wakeup.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

namespace telvorin {

// What the connection needs of the main window. Everything but `Unattended` and
// `ClearUnattended` is called on the main thread.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual void ShowConnectionState(bool connected) = 0;
    virtual void EnableOnOffButton() = 0;
    // Thread-safe: read and cleared by the connection thread.
    virtual bool Unattended() const = 0;
    virtual void ClearUnattended() = 0;
    // The event definition wizard takes device and button while it is open.
    virtual bool WizardOpen() const = 0;
    virtual void FillWizard(const QString& device, const QString& button) = 0;
    virtual void MatchEvent(const QString& device, const QString& button, int level,
                            const QString& value5, const QString& value6) = 0;
};

// Why the last attempt made no connection.
enum class ConnectFailure { None, HostUnknown, NoServer };

// The client's one connection to the event server: connects, sends the password block,
// and hands every event line to the main thread, one at a time, waiting for each.
class TCPThread : public QThread {
    Q_OBJECT
public:
    // Longest line kept; the server never sends more than 1023 bytes, and a longer line
    // is dropped whole so a faulty server cannot exhaust our memory.
    static constexpr std::size_t kMaxLine = 4096;
    static constexpr int kRetryMs = 3000;

    // Takes copies of the settings and starts at once.
    TCPThread(ConnectionHost& host, QString host_, std::uint16_t port, QString password);
    ~TCPThread() override;

    const QString& Host() const { return m_host; }
    std::uint16_t Port() const { return m_port; }
    const QString& Password() const { return m_password; }
    bool Connected() const { return m_connected.load(); }
    ConnectFailure failure() const { return m_failure.load(); }

    // Runs on the main thread: fills the wizard or matches the event.
    static void DispatchLine(ConnectionHost& host, const QByteArray& line);

signals:
    // Posted to the main thread as the last thing the thread does.
    void runEnded();

protected:
    void run() override;

private:
    friend void StopConnectionThread(TCPThread& thread);

    bool openConnection();
    bool HandleSocketError();
    void HandleConnected();
    void closeSocket();
    bool stopRequested() const;
    // Up to CR LF, without it; empty when the connection ended or failed.
    QByteArray receiveLine();
    // Runs `call` on the main thread and waits for it.
    template <typename Call> void synchronize(Call call);

    ConnectionHost& m_owner;
    const QString m_host;
    const std::uint16_t m_port;
    const QString m_password;

    std::atomic<bool> m_connected{false};
    std::atomic<ConnectFailure> m_failure{ConnectFailure::None};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_runEnded{false};
    Wakeup m_stopWakeup;
    UniqueFd m_socket;
    QByteArray m_buffer;
    bool m_overlong = false; // the buffer holds the tail of a line being dropped
    bool m_ended = false;
};

// Closes the connection, asks the thread to stop and waits for it, serving the calls it
// makes onto the main thread meanwhile (waiting without them would deadlock).
void StopConnectionThread(TCPThread& thread);

} // namespace telvorin
