#pragma once

#include "tray_shell.h"

#include <QStringList>
#include <memory>
#include <utility>

namespace telvorin {

// A notification area that writes down what it is asked, one line per call:
//   show <tip> | hide | balloon <title> | <text> | <icon type> | <ms> | hide balloon
// An icon shown while there is no area is written down with " (refused)" after it. Tests
// play the desktop's part by emitting the signals, and with setAvailable().
class RecordingTrayShell : public TrayShell {
    Q_OBJECT
public:
    bool isAvailable() const override { return m_available; }
    bool supportsMessages() const override { return m_messages; }
    bool show(const QIcon& icon, const QString& tip) override;
    void hide() override;
    void showMessage(const QString& title, const QString& text, TIconType icon, int msecs) override;
    void hideMessage() override;

    // The notification area starts or goes away, and says so.
    void setAvailable(bool available);
    void setSupportsMessages(bool messages) { m_messages = messages; }

    // The calls since the last take.
    QStringList takeCalls() { return std::exchange(*m_calls, {}); }
    // Every call not yet taken, still readable once the shell is gone.
    std::shared_ptr<const QStringList> calls() const { return m_calls; }
    // The image last handed over with show.
    const QIcon& shownIcon() const { return m_shownIcon; }

private:
    bool m_available = true;
    bool m_messages = true;
    QIcon m_shownIcon;
    std::shared_ptr<QStringList> m_calls = std::make_shared<QStringList>();
};

} // namespace telvorin
