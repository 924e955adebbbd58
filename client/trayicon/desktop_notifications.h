#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>

namespace telvorin {

// Balloons as the desktop's notifications (mako, GNOME, Plasma), each with a default action,
// so that a click on one is reported. Qt's own balloons over the bus carry none.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";

    explicit DesktopNotifications(QDBusConnection bus, QObject* owner = nullptr);
    ~DesktopNotifications() override;

    // A notification service runs, or the bus starts one when asked.
    bool available() const;
    // Shows a notification in place of the one shown before. `icon` is a name from the
    // desktop's icon theme, or empty; `image`, when not null, is shown in its place;
    // `msecs` is a wish.
    void show(const QString& title, const QString& text, const QString& icon, int msecs,
              const QImage& image = {});
    // Takes the one shown down.
    void close();

signals:
    // The user clicked the notification shown.
    void clicked();

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_id = 0;          // the one shown, 0 for none
    bool m_waiting = false; // shown, its number not yet known
};

} // namespace telvorin
