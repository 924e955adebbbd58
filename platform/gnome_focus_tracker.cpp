#include "gnome_focus_tracker.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace telvorin {
namespace {

QDBusMessage callOf(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(GnomeFocusTracker::kServiceName),
                                          QString::fromLatin1(GnomeFocusTracker::kObjectPath),
                                          QString::fromLatin1(GnomeFocusTracker::kInterface),
                                          QString::fromLatin1(method));
}

} // namespace

GnomeFocusTracker::GnomeFocusTracker(QDBusConnection bus)
    : FocusTracker(FocusSource::GnomeExtension), m_bus(std::move(bus)),
      m_watcher(QString::fromLatin1(kServiceName), m_bus,
                QDBusServiceWatcher::WatchForRegistration |
                    QDBusServiceWatcher::WatchForUnregistration) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &GnomeFocusTracker::appeared);
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &GnomeFocusTracker::vanished);
    // Signals from whoever owns the name; the watch holds before the first question.
    m_bus.connect(QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
                  QString::fromLatin1(kInterface), QStringLiteral("FocusChanged"), this,
                  SLOT(FocusChanged(QStringList, QString)));
    if (m_bus.interface() &&
        m_bus.interface()->isServiceRegistered(QString::fromLatin1(kServiceName)).value())
        appeared();
}

void GnomeFocusTracker::appeared() {
    // Not waited for: GNOME Shell may be busy, and a signal may overtake the answer.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(callOf("Focused")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList, QString> reply = *watcher;
        if (reply.isError())
            return;
        m_present = true;
        FocusChanged(reply.argumentAt<0>(), reply.argumentAt<1>());
    });
}

void GnomeFocusTracker::vanished() {
    m_present = false;
    setFocused(FocusedApplication::unknown());
}

void GnomeFocusTracker::FocusChanged(const QStringList& ids, const QString& title) {
    m_present = true;
    setFocused(FocusedApplication::window(ids, title));
}

std::vector<OpenApplication> GnomeFocusTracker::openApplications() {
    // Asked when the user opens the wizard; its window waits, its events go on.
    const QDBusMessage reply = m_bus.call(callOf("Windows"), QDBus::BlockWithGui);
    std::vector<OpenApplication> windows;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return windows;
    const QDBusArgument list = reply.arguments()[0].value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        OpenApplication window;
        list.beginStructure();
        list >> window.id >> window.title;
        list.endStructure();
        windows.push_back(window);
    }
    list.endArray();
    return uniqueApplications(windows);
}

} // namespace telvorin
