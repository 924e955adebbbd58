#pragma once

#include "tray_shell.h"

#include <QSystemTrayIcon>

namespace telvorin {

// The notification area through QSystemTrayIcon: an XEmbed tray on X11, a
// StatusNotifierItem where the desktop has one. Needs a QApplication. On X11 the XEmbed
// notification area is watched, so that one starting later gets the icon.
class SystemTrayShell : public TrayShell {
    Q_OBJECT
public:
    SystemTrayShell();
    ~SystemTrayShell() override;

    bool isAvailable() const override;
    bool supportsMessages() const override;
    bool show(const QIcon& icon, const QString& tip) override;
    void hide() override;
    void showMessage(const QString& title, const QString& text, TIconType icon, int msecs) override;
    void hideMessage() override;

private slots:
    void areaChanged();

private:
    QSystemTrayIcon m_icon;
    bool m_messageUp = false; // Qt may still show one
};

} // namespace telvorin
