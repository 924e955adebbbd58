#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

namespace telvorin {

// The icon drawn inside a balloon; User is the tray icon's own image.
enum class TIconType { None, Info, Warning, Error, User };

// The desktop's notification area as the tray icon needs it: one icon with its hover tip
// and one balloon. It reports in QSystemTrayIcon's own words, on the main thread.
class TrayShell : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether there is a notification area now.
    virtual bool isAvailable() const = 0;
    // Whether it can show balloons beside the icon.
    virtual bool supportsMessages() const = 0;

    // The icon appears, or a shown one takes the new image and tip; false without an area.
    virtual bool show(const QIcon& icon, const QString& tip) = 0;
    // The icon goes, and its balloon with it.
    virtual void hide() = 0;
    // `msecs` is a wish; the desktop may keep the balloon shorter or longer.
    virtual void showMessage(const QString& title, const QString& text, TIconType icon,
                             int msecs) = 0;
    virtual void hideMessage() = 0;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void messageClicked();
    // A notification area started, after the program or anew (true), or went away with
    // the icon (false).
    void availabilityChanged(bool available);
};

} // namespace telvorin
