#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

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
    // Shows `text` briefly, in place of the one shown before: urgency low, kept in no
    // history, no action.
    void showTransient(const QString& text, int msecs);
    // Takes the one shown down.
    void close();

signals:
    // The user clicked the notification shown.
    void clicked();
    // The service did not take a notification: none runs, or it failed.
    void failed(const QString& why);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void notify(const QString& title, const QString& text, const QString& icon,
                const QStringList& actions, const QVariantMap& hints, int msecs);

    QDBusConnection m_bus;
    uint m_id = 0;          // the one shown, 0 for none
    quint64 m_sent = 0;     // Notify calls made
    quint64 m_closedAt = 0; // the calls made before the last close()
};

} // namespace telvorin
