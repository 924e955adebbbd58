#pragma once

#include "client/engine/client_session.h"
#include "client/engine/osd_display.h"

#include <QObject>

namespace telvorin {

// velmar without windows, for media PCs and scripted use: the face of a session kept
// connected, that prints what a window would show. One line for each change in how the
// link stands, with its reason, and the on-screen texts.
class HeadlessClient : public QObject, public OsdDisplay {
    Q_OBJECT
public:
    explicit HeadlessClient(ClientSession& session, QObject* parent = nullptr);
    ~HeadlessClient() override;

    // Starts the session and tells how many events it loaded.
    void start();

    void ShowText(const QString& text) override;

private:
    void report(LinkState state);

    ClientSession& m_session;
};

} // namespace telvorin
