#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QDBusServiceWatcher;

namespace telvorin {

// One icon on the desktop's StatusNotifier host (waybar, Plasma, GNOME's AppIndicator
// extension), served on the session bus and handed to the host's watcher. Unlike Qt's own,
// it follows a watcher that starts after the program or anew, and a host that registers
// after the item.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";

    explicit StatusNotifierItem(QDBusConnection bus, QObject* owner = nullptr);
    ~StatusNotifierItem() override;

    // A watcher runs on the bus now.
    bool hostAvailable() const;
    // Serves the icon and hands it to the watcher; false without one.
    bool show(const QIcon& icon, const QString& tip);
    void hide();
    bool shown() const { return m_shown; }
    // The hover tip shows the last balloon's texts, so that they stay to be read where no
    // notification service shows them.
    void setMessage(const QString& title, const QString& text);

    // What the host reads; the names are the interface's own.
    const QIcon& icon() const { return m_icon; }
    const QString& tip() const { return m_tip; }
    const QString& messageTitle() const { return m_messageTitle; }
    const QString& message() const { return m_message; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // A watcher came (true) or went (false).
    void hostChanged(bool available);

private slots:
    void hostRegistered();

private:
    void registerWithWatcher();
    bool serve();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher;
    QString m_service;
    QIcon m_icon;
    QString m_tip;
    QString m_messageTitle;
    QString m_message;
    bool m_shown = false;
    bool m_served = false;
};

} // namespace telvorin
