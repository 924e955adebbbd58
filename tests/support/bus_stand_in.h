/*
 * A StandIn, registered as a virtual object on a test D-Bus connection, records each incoming call
 * as text and replies to it. Tests then read calls() to check what was sent. handleMessage can run
 * on another thread while the test reads, so a mutex guards the recorded list.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>
#include <mutex>

namespace telvorin::test {

// A desktop service's stand-in: answers every call with `reply` (a property's value for
// Get), and notes each as "Method arguments"; a list's items joined by ",", a dictionary as
// "{key=value,...}" (nothing when empty).
class StandIn : public QDBusVirtualObject {
public:
    explicit StandIn(QVariantList reply = {}) : m_reply(std::move(reply)) {}

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt the call is handled. Get is always answered with a true boolean
    // wrapped in a variant, whatever m_reply holds; every other method gets m_reply's values.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QStringList values;
        for (const QVariant& argument : message.arguments())
            values.append(text(argument));
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(message.member() + u' ' + values.join(u' '));
        }
        QDBusMessage reply = message.createReply();
        if (message.member() == QLatin1String("Get"))
            reply << QVariant::fromValue(QDBusVariant(true));
        else
            reply.setArguments(m_reply);
        connection.send(reply);
        return true;
    }

    QStringList calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    // An a{sv} dictionary is shown in the map's iteration order, and other D-Bus structures become
    // empty text; UChar values go through toUInt so they print as numbers.
    static QString text(const QVariant& argument) {
        if (argument.typeId() == QMetaType::QStringList)
            return argument.toStringList().join(u',');
        if (argument.canConvert<QDBusArgument>()) {
            const auto dbus = argument.value<QDBusArgument>();
            if (dbus.currentSignature() != QLatin1String("a{sv}"))
                return {};
            const auto map = qdbus_cast<QVariantMap>(dbus);
            if (map.isEmpty())
                return {};
            QStringList entries;
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
                const QVariant& value = entry.value();
                entries.append(entry.key() + u'=' +
                               (value.typeId() == QMetaType::UChar ? QString::number(value.toUInt())
                                                                   : value.toString()));
            }
            return u'{' + entries.join(u',') + u'}';
        }
        return argument.toString();
    }

    QVariantList m_reply;
    // Mutable so that calls() can lock it while staying const.
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

} // namespace telvorin::test
