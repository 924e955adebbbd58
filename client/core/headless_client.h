#pragma once

#include "client/actions/osd_display.h"
#include "client_engine.h"
#include "connection_thread.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

namespace telvorin {

// velmar without windows, for media PCs and scripted use: the default event table and
// the settings of the data folder, one connection that is retried every 3 s for as long
// as the program runs, and the OSD text written to standard output. Of its files it only
// ever writes the one setting that an action changes.
class HeadlessClient : public QObject, public ConnectionHost, public OsdDisplay {
    Q_OBJECT
public:
    explicit HeadlessClient(ClientEngine& engine, QObject* parent = nullptr);
    ~HeadlessClient() override;

    // Loads the settings and the default event table, and connects.
    void start();
    // Stops the connection. Nothing is saved: there is no editor, and the files may have
    // been edited or copied in meanwhile.
    void finish();

    void ShowConnectionState(bool connected) override;
    void EnableOnOffButton() override {}
    bool Unattended() const override { return m_unattended.load(); }
    void ClearUnattended() override { m_unattended.store(false); }
    bool WizardOpen() const override { return false; }
    void FillWizard(const QString&, const QString&) override {}
    void MatchEvent(const QString& device, const QString& button, int level, const QString& value5,
                    const QString& value6) override;
    void ShowText(const QString& text) override;

private:
    void connectToServer();
    void connectionEnded();

    ClientEngine& m_engine;
    std::unique_ptr<TCPThread> m_thread;
    std::atomic<bool> m_unattended{true};
    QTimer m_reconnect;
    int m_shownState = -1;
    bool m_finishing = false;
};

} // namespace telvorin
