#pragma once

#include "client/actions/osd_display.h"
#include "client_engine.h"
#include "connection_thread.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace telvorin {

// velmar without windows, for media PCs and scripted use: the default event table and
// the settings of the data folder, one connection that is retried every 3 s for as long
// as the program runs, and the OSD text written to standard output. Of its files it only
// ever writes the one setting that an action changes.
class HeadlessClient : public QObject, public ConnectionHost, public OsdDisplay {
    Q_OBJECT
public:
    // The server refuses a password by closing the connection at once, and says nothing
    // when it takes one; a connection still open after this long has been taken.
    static constexpr int kPasswordCheckMs = 1000;

    explicit HeadlessClient(ClientEngine& engine, QObject* parent = nullptr);
    ~HeadlessClient() override;

    // Loads the settings and the default event table, and connects.
    void start();
    // Stops the connection. Nothing is saved: there is no editor, and the files may have
    // been edited or copied in meanwhile.
    void finish();

    void ShowConnectionState(bool connected) override;
    void EnableOnOffButton() override {}
    // Retries are made here, each one reported, rather than quietly by the connection.
    bool Unattended() const override { return false; }
    void ClearUnattended() override {}
    bool WizardOpen() const override { return false; }
    void FillWizard(const QString&, const QString&) override {}
    void MatchEvent(const QString& device, const QString& button, int level, const QString& value5,
                    const QString& value6) override;
    void ShowText(const QString& text) override;

private:
    enum class LinkState { Unknown, Connected, PasswordRefused, NoServer, HostUnknown, Lost };

    void connectToServer();
    void connectionEnded();
    void passwordTaken();
    // Prints the state when it differs from the last one printed.
    void report(LinkState state);

    ClientEngine& m_engine;
    std::unique_ptr<TCPThread> m_thread;
    QTimer m_reconnect;
    QTimer m_passwordCheck;
    bool m_socketOpen = false;    // this attempt made a TCP connection
    bool m_passwordTaken = false; // ... and the server kept it
    LinkState m_shown = LinkState::Unknown;
    bool m_finishing = false;
};

} // namespace telvorin
