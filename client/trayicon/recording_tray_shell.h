#pragma once

#include "tray_shell.h"

#include <QStringList>
#include <memory>
#include <utility>

namespace telvorin {

// A notification area that writes down what it is asked, one line per call:
//   add <tip> | modify <tip> | delete | balloon <title> | <text> | <icon type> | <ms>
//   hide balloon | menu <title>
// Refused calls are written down too, with " (refused)" after them. Tests play the
// desktop's part with notify().
class RecordingTrayShell : public TrayShell {
public:
    bool available() const override { return m_available; }
    bool supportsBalloons() const override { return m_balloons; }
    bool add(const QIcon& icon, const QString& tip) override;
    bool modify(const QIcon& icon, const QString& tip) override;
    bool remove() override;
    void showBalloon(const QString& title, const QString& text, TIconType icon,
                     unsigned timeoutMs) override;
    void hideBalloon() override;
    void popUpMenu(QMenu& menu) override;

    // No notification area: adding the icon is refused.
    void setAvailable(bool available) { m_available = available; }
    void setSupportsBalloons(bool balloons) { m_balloons = balloons; }
    void setRefuseRemove(bool refuse) { m_refuseRemove = refuse; }

    // What the desktop would report about the icon.
    void notify(TrayNotification notification) const { report(notification); }

    // The calls since the last take.
    QStringList takeCalls() { return std::exchange(*m_calls, {}); }
    // Every call not yet taken, still readable once the shell is gone.
    std::shared_ptr<const QStringList> calls() const { return m_calls; }
    // The image last handed over with add or modify.
    const QIcon& shownIcon() const { return m_shownIcon; }
    bool shown() const { return m_shown; }

private:
    bool m_available = true;
    bool m_balloons = true;
    bool m_refuseRemove = false;
    bool m_shown = false;
    QIcon m_shownIcon;
    std::shared_ptr<QStringList> m_calls = std::make_shared<QStringList>();
};

// The balloon's icon type as the recording writes it: "itNone", "itInfo", ...
QString iconTypeName(TIconType type);

} // namespace telvorin
