// The real velmar's tray icon and balloons on a real sway, with waybar's tray as the
// StatusNotifier host and mako as the notification service, all on a session bus of the
// test's own.
#include "desktop/app_icon.h"
#include "support/desktop_services.h"
#include "support/norrik_server.h"
#include "support/private_sway.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/sway_panel.h"
#include "velmar_home.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QPainter>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::Process;
using test::waitUntil;
using namespace std::chrono_literals;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QRect kBar(0, 0, test::PrivateSway::kWidth, test::Waybar::kHeight);

// velmar's icon as a bar or a notification draws it at `size`, over black.
QImage iconOverBlack(int size) {
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawImage(0, 0, telvorinIconImage(size));
    painter.end();
    return picture.copy(test::drawnBox(picture, {QColor(Qt::black).rgb()}));
}

// The largest difference of a colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

class TrayOnSway : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"waybar", "mako", "makoctl", "grim", "dbus-monitor"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_privateBus.ready());
        m_busAddress.emplace("DBUS_SESSION_BUS_ADDRESS",
                             m_privateBus.address().toUtf8().constData());
        m_bus = m_privateBus.connect(QStringLiteral("tray-on-sway"));
        ASSERT_TRUE(m_bus.isConnected());
        m_sway = std::make_unique<test::PrivateSway>();
        ASSERT_TRUE(m_sway->ready()) << m_sway->problem();
        m_session.emplace(*m_sway);
        // English texts, whatever the machine's language.
        m_language.emplace("LANGUAGE", nullptr);
        m_all.emplace("LC_ALL", nullptr);
        m_lang.emplace("LANG", "C.UTF-8");
    }

    std::string folder() const { return m_home.path().toStdString(); }

    void startVelmar(std::vector<std::string> args = {}) {
        m_velmar = std::make_unique<Process>("velmar", std::move(args), true, true);
    }

    bool onBus(const QString& service) const {
        return m_bus.interface()->isServiceRegistered(service);
    }

    // What the watcher holds, "service/path" each.
    QStringList registeredItems() const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kWatcher, QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = m_bus.call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
    }

    // velmar's item, and no other, is with the watcher.
    bool velmarRegistered() const {
        const QStringList items = registeredItems();
        return items.size() == 1 &&
               items.constFirst().startsWith(
                   QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(m_velmar->pid()));
    }

    // Where the bar draws an icon; empty while it draws none.
    QRect iconOnBar() const {
        const QImage bar = m_sway->screenshot(kBar);
        return bar.isNull() ? QRect() : test::drawnBox(bar, {test::Waybar::kBackground});
    }

    // sway manages a window of velmar's.
    bool velmarWindowShown() const {
        return std::ranges::any_of(m_sway->windows(), [&](const QJsonObject& window) {
            return window.value(QStringLiteral("pid")).toInt() == m_velmar->pid();
        });
    }

    // waybar and mako on the bus, then velmar, whose icon waybar draws.
    void startOnDesktop() {
        m_waybar = std::make_unique<test::Waybar>(folder());
        m_mako = std::make_unique<test::Mako>(folder());
        ASSERT_TRUE(waitUntil([&] { return onBus(kWatcher) && onBus(kNotifications); }, 20s));
        startVelmar();
        ASSERT_TRUE(waitUntil([&] { return velmarRegistered(); }, 20s))
            << registeredItems().join(", ");
        ASSERT_TRUE(waitUntil([&] {
            m_icon = iconOnBar();
            return !m_icon.isEmpty();
        }));
    }

    // The one notification mako shows; empty while there is none.
    QJsonObject waitForBalloon() const {
        QJsonArray shown;
        waitUntil([&] {
            shown = m_mako->notifications();
            return !shown.isEmpty();
        });
        EXPECT_LE(shown.size(), 1);
        return shown.isEmpty() ? QJsonObject() : shown.first().toObject();
    }

    test::VelmarHome m_home;
    test::PrivateBus m_privateBus;
    std::optional<test::ScopedEnv> m_busAddress;
    QDBusConnection m_bus{QString()};
    std::unique_ptr<test::PrivateSway> m_sway;
    std::optional<test::OnSway> m_session;
    std::optional<test::ScopedEnv> m_language;
    std::optional<test::ScopedEnv> m_all;
    std::optional<test::ScopedEnv> m_lang;
    std::unique_ptr<Process> m_velmar;
    std::unique_ptr<test::Waybar> m_waybar;
    std::unique_ptr<test::Mako> m_mako;
    QRect m_icon; // where the bar draws velmar's icon
};

// As when sway runs "exec velmar -autorun" beside waybar and waybar comes
// second, and when waybar crashes and is started again.
TEST_F(TrayOnSway, TheIconGoesOntoABarStartedLaterAndAgainAfterItsRestart) {
    startVelmar({"-autorun"});
    // Settled with no notification area: its window is the way to it.
    ASSERT_TRUE(waitUntil([&] { return velmarWindowShown(); }, 20s));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("waybar start " + std::to_string(start));
        auto waybar = std::make_unique<test::Waybar>(folder());
        EXPECT_TRUE(waitUntil([&] { return velmarRegistered(); }, 20s))
            << registeredItems().join(", ");
        // waybar draws it: the very picture, in its colours (its soft edges come out a
        // shade apart).
        const QImage expected = iconOverBlack(test::Waybar::kIconSize);
        QImage drawn;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QImage bar = m_sway->screenshot(kBar);
                drawn = bar.copy(test::drawnBox(bar, {test::Waybar::kBackground}));
                return largestDifference(drawn, expected) <= 32;
            },
            20s))
            << "drawn on the bar: " << drawn.width() << "x" << drawn.height();
        waybar.reset();
        ASSERT_TRUE(waitUntil([&] { return !onBus(kWatcher); }));
    }
}

// The balloon of a new connection on mako, and its click.
TEST_F(TrayOnSway, TheBalloonOnMakoOpensTheWindowWhenClicked) {
    test::NorrikServer norrik({"-password", "K4m"});
    ASSERT_TRUE(
        m_home.writeSettings(test::VelmarHome::serverAt("127.0.0.1", norrik.port(), "K4m")));
    startOnDesktop();
    const QJsonObject balloon = waitForBalloon();
    EXPECT_EQ(balloon.value("app-name").toString(), "Telvorin");
    EXPECT_EQ(balloon.value("summary").toString(), "Telvorin (connected)");
    EXPECT_EQ(balloon.value("body").toString(), "Click to set up your events.");
    EXPECT_TRUE(balloon.value("actions").toObject().contains("default"))
        << QJsonDocument(balloon).toJson().toStdString();
    // It shows the tray icon's own picture: the one thing mako draws in it here, in the
    // screen's corner below the bar, over sway's own background.
    const QImage expected = iconOverBlack(test::Mako::kLargestIcon);
    QImage drawn;
    EXPECT_TRUE(waitUntil([&] {
        const QRect corner(test::PrivateSway::kWidth - 400, test::Waybar::kHeight, 400, 200);
        const QImage screen = m_sway->screenshot(corner.adjusted(0, 0, 0, 1));
        const QRgb desktop = screen.pixel(0, screen.height() - 1);
        const QImage shown = screen.copy(0, 0, corner.width(), corner.height());
        drawn = shown.copy(test::drawnBox(shown, {test::Mako::kBackground, desktop}));
        return largestDifference(drawn, expected) <= 32;
    })) << "drawn in the balloon: "
        << drawn.width() << "x" << drawn.height();
    // The icon stands for the window until asked.
    EXPECT_FALSE(velmarWindowShown());

    // A click on the balloon opens the window, and takes the balloon down.
    ASSERT_TRUE(m_mako->invokeDefault());
    EXPECT_TRUE(waitUntil([&] { return velmarWindowShown(); }));
    EXPECT_TRUE(waitUntil([&] { return m_mako->notifications().isEmpty(); }))
        << QJsonDocument(m_mako->notifications()).toJson().toStdString();
}

// The icon's clicks in waybar: the right button opens no menu, the left one shows and
// hides the window, the middle one shows the balloon again.
TEST_F(TrayOnSway, TheIconsClicksInWaybar) {
    TConfig config;
    config.AutoConnect = false;
    ASSERT_TRUE(m_home.writeSettings(config));
    startOnDesktop();

    // Right-clicked, waybar asks the item for its context menu, having no menu of its own
    // to open; nothing pops up, and no window opens.
    const QRect around =
        QRect(m_icon.center().x() - 300, 0, 600, 250)
            .intersected(QRect(0, 0, test::PrivateSway::kWidth, test::PrivateSway::kHeight));
    ASSERT_TRUE(test::movePointer(*m_sway, m_icon.center()));
    // Until the bar has drawn what the pointer's coming changes.
    QImage before;
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = m_sway->screenshot(around);
        return !now.isNull() && std::exchange(before, now) == now;
    }));
    Process monitor(QStandardPaths::findExecutable("dbus-monitor").toStdString(),
                    {"--session", "interface=org.kde.StatusNotifierItem"}, true);
    ASSERT_TRUE(monitor.readLine()); // listening
    ASSERT_TRUE(test::click(*m_sway, "button3"));
    bool asked = false;
    while (const auto line = monitor.readLine()) {
        if (line->find("member=ContextMenu") != std::string::npos) {
            asked = true;
            break;
        }
    }
    EXPECT_TRUE(asked) << "waybar opened a menu of its own";
    EXPECT_TRUE(m_sway->screenshot(around) == before) << "something popped up";
    EXPECT_FALSE(velmarWindowShown());

    // Two clicks apart by more than GTK's double-click distance: waybar passes a double
    // click on as one more Activate.
    ASSERT_GE(m_icon.width(), 10);
    ASSERT_TRUE(test::movePointer(*m_sway, {m_icon.left() + 1, m_icon.center().y()}));
    ASSERT_TRUE(test::click(*m_sway, "button1"));
    EXPECT_TRUE(waitUntil([&] { return velmarWindowShown(); }));
    ASSERT_TRUE(test::movePointer(*m_sway, {m_icon.right() - 1, m_icon.center().y()}));
    ASSERT_TRUE(test::click(*m_sway, "button1"));
    EXPECT_TRUE(waitUntil([&] { return !velmarWindowShown(); }));

    EXPECT_TRUE(m_mako->notifications().isEmpty());
    ASSERT_TRUE(test::click(*m_sway, "button2"));
    const QJsonObject balloon = waitForBalloon();
    EXPECT_EQ(balloon.value("summary").toString(), "Telvorin (disconnected)");
    EXPECT_EQ(balloon.value("body").toString(), "Click to change the settings.");
}

} // namespace
} // namespace telvorin
