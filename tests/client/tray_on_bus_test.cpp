// The tray icon where the desktop serves it over the session bus: a StatusNotifier host
// (waybar, Plasma, GNOME's AppIndicator extension) through its watcher, and balloons as the
// notification service's (mako, GNOME).
#include "client/trayicon/system_tray_shell.h"
#include "client/trayicon/tray_icon.h"
#include "client/widgets/main_window.h"
#include "platform/recording_input.h"
#include "support/bus_stand_in.h"
#include "support/desktop_services.h"
#include "support/qt_print.h"
#include "velmar_home.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

namespace telvorin {
namespace {

using test::StandIn;
using test::waitUntil;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// The desktop's side on a private bus: stand-ins that come and go, and the host reading
// what velmar serves.
class TrayOnBus : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bus.ready());
        m_worker.start();
        m_host = connect();
    }
    void TearDown() override {
        m_tray.reset();
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_worker.quit();
        m_worker.wait();
    }

    struct Served {
        StandIn* standIn;
        QString connection;
    };

    Served serve(const QString& service, const QString& path, QVariantList reply = {}) {
        auto* standIn = new StandIn(std::move(reply));
        m_standIns.emplace_back(standIn);
        standIn->moveToThread(&m_worker); // calls must not wait for the busy test thread
        QDBusConnection connection = connect();
        EXPECT_TRUE(connection.registerVirtualObject(path, standIn));
        EXPECT_TRUE(connection.registerService(service));
        return {standIn, connection.name()};
    }

    // The stand-in's process ends.
    void withdraw(const Served& served) {
        QDBusConnection::disconnectFromBus(served.connection);
        m_connections.removeAll(served.connection);
    }

    QDBusConnection connect() {
        static int counter = 0;
        const QString name = QStringLiteral("connection %1").arg(++counter);
        m_connections.append(name);
        return m_bus.connect(name);
    }

    void makeTray() {
        m_tray = std::make_unique<TTrayIcon>(std::make_unique<SystemTrayShell>(connect()));
        QObject::connect(m_tray.get(), &TTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             m_events << QStringLiteral("activated %1").arg(reason);
                         });
        QObject::connect(m_tray.get(), &TTrayIcon::availabilityChanged, [this](bool available) {
            m_events << QStringLiteral("availabilityChanged %1").arg(available);
        });
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        m_tray->SetIcon(QIcon(pixmap));
        m_tray->SetTip(QStringLiteral("Telvorin"));
        m_tray->SetVisible(true);
    }

    // The answer to a call from the host, the event loop running meanwhile.
    QDBusMessage call(const QDBusMessage& message) { return call(m_host, message); }
    QDBusMessage call(QDBusConnection& from, const QDBusMessage& message) {
        QDBusPendingCallWatcher pending(from.asyncCall(message));
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    QVariant property(const QString& service, const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kItemInterface << name;
        const QDBusMessage reply = call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().front().value<QDBusVariant>().variant();
    }

    // The host's hover tip of the item: its title and text.
    QStringList toolTip(const QString& item) {
        const QDBusArgument tip = property(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString iconName, title, text;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            int width = 0, height = 0;
            QByteArray bytes;
            tip.beginStructure();
            tip >> width >> height >> bytes;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        return {title, text};
    }

    // The calls a stand-in has received whose names start with `prefix`, once there are.
    QStringList callsOf(const StandIn* standIn, const QString& prefix) {
        QStringList found;
        waitUntil([&] {
            found = standIn->calls().filter(QRegularExpression(u'^' + prefix));
            return !found.isEmpty();
        });
        return found;
    }

    // The item a watcher was handed, once it has been.
    QString registeredItem(const StandIn* watcher) {
        QString item;
        waitUntil([&] {
            for (const QString& call : watcher->calls())
                if (call.startsWith(QLatin1String("RegisterStatusNotifierItem ")))
                    item = call.section(u' ', 1);
            return !item.isEmpty();
        });
        return item;
    }

    QStringList takeEvents() { return std::exchange(m_events, {}); }

    test::PrivateBus m_bus;
    QThread m_worker;
    QStringList m_connections;
    std::vector<std::unique_ptr<StandIn>> m_standIns;
    QDBusConnection m_host{QString()};
    std::unique_ptr<TTrayIcon> m_tray;
    QStringList m_events;
};

TEST_F(TrayOnBus, AWatcherStartedLaterGetsTheIconAndSoDoesItsSuccessor) {
    makeTray();
    EXPECT_FALSE(m_tray->Visible());

    const Served first = serve(kWatcher, kWatcherPath);
    const QString item = registeredItem(first.standIn);
    ASSERT_FALSE(item.isEmpty());
    EXPECT_TRUE(m_tray->Visible());
    EXPECT_EQ(takeEvents(), QStringList{"availabilityChanged 1"});

    // What the host shows, and a click on it.
    EXPECT_EQ(property(item, QStringLiteral("Title")).toString(), "Telvorin");
    EXPECT_FALSE(property(item, QStringLiteral("ItemIsMenu")).toBool());
    const QDBusArgument pixmaps =
        property(item, QStringLiteral("IconPixmap")).value<QDBusArgument>();
    int sizes = 0;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> bytes;
        pixmaps.endStructure();
        EXPECT_EQ(bytes.size(), width * height * 4);
        // Opaque red, in network byte order.
        if (bytes.size() >= 4) {
            EXPECT_EQ(bytes.left(4), QByteArray::fromHex("ffff0000"));
        }
        ++sizes;
    }
    pixmaps.endArray();
    EXPECT_GT(sizes, 0);
    QDBusMessage activate = QDBusMessage::createMethodCall(
        item, QStringLiteral("/StatusNotifierItem"), kItemInterface, QStringLiteral("Activate"));
    activate << 0 << 0;
    EXPECT_EQ(call(activate).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(takeEvents(),
              QStringList{QStringLiteral("activated %1").arg(QSystemTrayIcon::Trigger)});

    // The panel restarts: the icon goes with the watcher and comes with the next one.
    withdraw(first);
    EXPECT_TRUE(waitUntil([&] { return !m_tray->Visible(); }));
    EXPECT_EQ(takeEvents(), QStringList{"availabilityChanged 0"});
    const Served second = serve(kWatcher, kWatcherPath);
    EXPECT_EQ(registeredItem(second.standIn), item);
    EXPECT_TRUE(m_tray->Visible());
    EXPECT_EQ(takeEvents(), QStringList{"availabilityChanged 1"});

    // Hidden, the item leaves the bus, and the host drops it.
    m_tray->SetVisible(false);
    EXPECT_FALSE(m_host.interface()->isServiceRegistered(item));
}

// A host that starts beside its watcher may miss the item's registration: when one
// registers, the item comes again under a new name, and the old one leaves.
TEST_F(TrayOnBus, AHostRegisteringLaterIsToldOfTheItemAnew) {
    const Served watcher = serve(kWatcher, kWatcherPath);
    makeTray();
    const QString first = registeredItem(watcher.standIn);
    ASSERT_FALSE(first.isEmpty());
    QDBusConnection desktop(watcher.connection);
    desktop.send(QDBusMessage::createSignal(kWatcherPath, kWatcher,
                                            QStringLiteral("StatusNotifierHostRegistered")));
    QStringList registered;
    EXPECT_TRUE(waitUntil([&] {
        registered = watcher.standIn->calls().filter(
            QRegularExpression(QStringLiteral("^RegisterStatusNotifierItem ")));
        return registered.size() == 2;
    })) << registered.join(u'|');
    const QString second = registered.value(1).section(u' ', 1);
    EXPECT_NE(second, first);
    EXPECT_FALSE(m_host.interface()->isServiceRegistered(first));
    EXPECT_TRUE(m_host.interface()->isServiceRegistered(second));
    EXPECT_TRUE(m_tray->Visible());
}

// velmar's window on a desktop whose tray is a StatusNotifier host.
class WindowOnBus : public TrayOnBus {
protected:
    void SetUp() override {
        TrayOnBus::SetUp();
        TConfig config;
        config.AutoConnect = false;
        config.BalloonHints = true;
        ASSERT_TRUE(m_home.writeSettings(config));
        m_watcher = serve(kWatcher, kWatcherPath).standIn;
    }
    void TearDown() override {
        m_form.reset();
        TrayOnBus::TearDown();
    }

    void create() {
        m_form = std::make_unique<velmar::TForm1>(
            m_session, std::make_unique<TTrayIcon>(std::make_unique<SystemTrayShell>(connect())),
            QStringList{"velmar"});
        m_item = registeredItem(m_watcher);
        ASSERT_FALSE(m_item.isEmpty());
        ASSERT_FALSE(m_form->isVisible());
    }

    test::VelmarHome m_home;
    RecordingInput m_input;
    ClientSession m_session{m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
                            SessionPolicy::window()};
    StandIn* m_watcher = nullptr;
    QString m_item;
    std::unique_ptr<velmar::TForm1> m_form;
};

TEST_F(WindowOnBus, AClickOnTheBalloonsNotificationOpensTheWindow) {
    const Served service = serve(kNotifications, kNotificationsPath, {7u});
    create();
    m_form->ShowConnectionState(true); // a real change, with balloons on
    const QStringList notified = callsOf(service.standIn, QStringLiteral("Notify "));
    ASSERT_EQ(notified.size(), 1);
    EXPECT_TRUE(notified.front().startsWith(
        QString::fromUtf8("Notify Telvorin 0  Telvorin (włączone) "
                          "Kliknij, aby skonfigurować zdarzenia.. default,")))
        << notified.front();

    // Another program's notification clicked, or ours by another of its actions, leaves the
    // window hidden; the click on ours opens it.
    QDBusConnection desktop(service.connection);
    const auto invoke = [&](uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotifications,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        desktop.send(signal);
    };
    invoke(8, QStringLiteral("default"));
    invoke(7, QStringLiteral("settings"));
    // Answered after the signals sent before it have reached velmar.
    QDBusMessage get = QDBusMessage::createMethodCall(
        m_item, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kItemInterface << QStringLiteral("Title");
    ASSERT_EQ(call(desktop, get).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(m_form->isVisible());
    invoke(7, QStringLiteral("default"));
    EXPECT_TRUE(waitUntil([&] { return m_form->isVisible(); }));
    EXPECT_FALSE(m_form->trayIcon().BalloonVisible());
    // Taken down, where the service leaves it up after the click.
    EXPECT_TRUE(waitUntil([&] {
        return callsOf(service.standIn, QStringLiteral("CloseNotification ")) ==
               QStringList{QStringLiteral("CloseNotification 7")};
    })) << callsOf(service.standIn, QStringLiteral("CloseNotification ")).join(u'|');
}

TEST_F(WindowOnBus, WithoutANotificationServiceTheStateStaysInTheTipAndTheWindow) {
    create();
    m_form->ShowConnectionState(true);
    EXPECT_EQ(toolTip(m_item),
              (QStringList{QString::fromUtf8("Telvorin (włączone)"),
                           QString::fromUtf8("Kliknij, aby skonfigurować zdarzenia..")}));
    EXPECT_EQ(m_form->findChild<QPushButton*>("Button4")->text(), QString::fromUtf8("Wyłącz"));
}

} // namespace
} // namespace telvorin
