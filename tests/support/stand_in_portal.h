#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <mutex>

class QThread;

namespace telvorin::test {

// A stand-in for the desktop portal's remote desktop session (org.freedesktop.portal.Desktop
// at /org/freedesktop/portal/desktop), as its documentation describes it: every method
// answers with the path of a request object at once, named by the caller's handle_token,
// and its result comes as that object's Response signal. Notify calls are noted as
// "Method(arg,arg)", without the session and options they carry; Session calls by name.
class StandInPortal : public QDBusVirtualObject {
public:
    struct Behaviour {
        std::uint32_t version = 2;
        std::uint32_t deviceTypes = 1 | 2 | 4;
        std::uint32_t startResponse = 0; // 1: the user refuses, 2: something else failed
        std::uint32_t granted = 1 | 2;
        QString restoreToken; // handed out by Start; none when empty
        bool holdStart = false;
    };

    static const QString kService;
    static const QString kPath;

    explicit StandInPortal(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {}

    // Serves on `bus`, answering on `thread`, so that callers blocking the test's own
    // thread are answered.
    bool serve(QDBusConnection bus, QThread* thread);
    // Gives the name and the object up.
    void withdraw();

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // Gives the user's answer to a held Start.
    void answerStart();
    // The user ends the session from the desktop.
    void closeSession();

    QStringList calls() const;
    QVariantMap selectOptions() const;
    bool started() const;

private:
    void answerStart(const QDBusConnection& connection);
    static void respond(const QDBusConnection& connection, const QString& request,
                        std::uint32_t response, const QVariantMap& results);

    Behaviour m_behaviour;
    QDBusConnection m_bus{QString()};
    mutable std::mutex m_mutex;
    QStringList m_calls;
    QVariantMap m_selectOptions;
    QString m_session;
    QString m_startRequest;
    bool m_closed = false;
};

} // namespace telvorin::test
