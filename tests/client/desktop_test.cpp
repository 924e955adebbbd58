// clang-format off
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
// clang-format on

#include "client/actions/layered_window.h"
#include "client/core/config.h"
#include "client/core/event_table.h"
#include "client/trayicon/tray_icon.h"
#include "support/norrik_server.h"
#include "support/private_desktop.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/x_probe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvorin {
namespace {

using test::waitUntil;
using Desktop = test::PrivateDesktop;
using test::XProbe;

QWidget* topLevelOfClass(const char* className) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isWindow() && widget->isVisible() &&
            qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    return nullptr;
}

// The corner where trayer keeps its panel.
const QRect kTrayPanel(Desktop::kWidth - 200, Desktop::kHeight - 32, 200, 32);

// A tray icon set up as the main window sets its own, its events written down.
class TrayOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_probe.ready());
        // Qt keeps a balloon up while the mouse rests on it.
        m_probe.movePointer(QPoint(0, 0));
        m_tray.SetShellVersion50(true);
        m_tray.SetVisible(true);
        m_tray.SetIconType(TIconType::itUser);
        m_tray.SetTip(QStringLiteral("Telvorin (włączone)"));
        m_tray.SetText(QStringLiteral("Kliknij, aby skonfigurować zdarzenia.."));
        const auto plain = [this](const char* name) {
            return [this, name](TTrayIcon&, TrayNotification) { m_events << name; };
        };
        const auto withButton = [this](const char* name) {
            return [this, name](TTrayIcon&, Qt::MouseButton button, TrayNotification) {
                const char* side = button == Qt::LeftButton     ? "left"
                                   : button == Qt::RightButton  ? "right"
                                   : button == Qt::MiddleButton ? "middle"
                                                                : "other";
                m_events << QStringLiteral("%1 %2").arg(QLatin1String(name), QLatin1String(side));
            };
        };
        m_tray.OnButtonDown = withButton("ButtonDown");
        m_tray.OnButtonUp = withButton("ButtonUp");
        m_tray.OnButtonDblClick = withButton("ButtonDblClick");
        m_tray.OnContextMenu = plain("ContextMenu");
        m_tray.OnBalloonShow = plain("BalloonShow");
        m_tray.OnBalloonHide = plain("BalloonHide");
        m_tray.OnBalloonTimeOut = plain("BalloonTimeOut");
        m_tray.OnBalloonUserClick = plain("BalloonUserClick");
        m_tray.Loaded();
    }

    // The icon's own window, once the tray host has taken it in; null until then.
    QWidget* embeddedIcon() {
        QWidget* icon = topLevelOfClass("QSystemTrayIconSys");
        if (!icon)
            return nullptr;
        const XProbe::Placement placed = m_probe.placement(icon->winId());
        return placed.viewable && kTrayPanel.contains(placed.geometry) ? icon : nullptr;
    }

    QStringList takeEvents() { return std::exchange(m_events, {}); }

    // The balloon, once the X server shows it where Qt put it; null when none comes.
    QWidget* shownBalloon() {
        QWidget* balloon = nullptr;
        const bool shown = waitUntil([&] {
            balloon = topLevelOfClass("QBalloonTip");
            if (!balloon)
                return false;
            const Window window = m_probe.windowAt(balloon->geometry().center());
            return window && m_probe.placement(window).geometry == balloon->geometry();
        });
        return shown ? balloon : nullptr;
    }

    // Moves the mouse onto the balloon until Qt sees it there.
    bool restOnBalloon() {
        int step = 0;
        return waitUntil([&] {
            const QWidget* balloon = shownBalloon();
            if (!balloon)
                return false;
            m_probe.movePointer(balloon->geometry().center() + QPoint(++step % 2, 0));
            return balloon->underMouse();
        });
    }

    XProbe m_probe;
    QStringList m_events;
    TTrayIcon m_tray;
};

TEST_F(TrayOnDesktop, IconIsEmbeddedInTheTrayHost) {
    EXPECT_TRUE(m_tray.NotificationAreaAvailable());
    EXPECT_TRUE(m_tray.Visible());
    EXPECT_TRUE(waitUntil([&] { return embeddedIcon() != nullptr; }));
}

TEST_F(TrayOnDesktop, ClicksOnTheIconBecomeButtonEvents) {
    QWidget* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (icon = embeddedIcon()) != nullptr; }));
    const QPoint centre = m_probe.placement(icon->winId()).geometry.center();
    const struct {
        unsigned button; // X's numbering
        QStringList events;
    } cases[] = {
        {1, {"ButtonDown left", "ButtonUp left"}},
        {2, {"ButtonDown middle", "ButtonUp middle"}},
        {3, {"ButtonDown right", "ButtonUp right", "ContextMenu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        m_probe.click(centre, c.button);
        EXPECT_TRUE(waitUntil([&] { return m_events.size() >= c.events.size(); }));
        EXPECT_EQ(takeEvents(), c.events);
    }
}

TEST_F(TrayOnDesktop, BalloonShowsItsTextsAndReportsTheUsersClick) {
    ASSERT_TRUE(waitUntil([&] { return embeddedIcon() != nullptr; }));
    m_tray.SetBalloonVisible(true);
    QWidget* balloon = shownBalloon();
    ASSERT_NE(balloon, nullptr);
    QStringList texts;
    for (const QLabel* label : balloon->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Telvorin (włączone)"))) << texts.join(u'|');
    EXPECT_TRUE(texts.contains(QStringLiteral("Kliknij, aby skonfigurować zdarzenia..")))
        << texts.join(u'|');
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("BalloonShow")); }));
    EXPECT_TRUE(m_tray.BalloonVisible());

    m_probe.click(balloon->geometry().center(), 1);
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("BalloonUserClick")); }));
    EXPECT_FALSE(m_tray.BalloonVisible());
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") == nullptr; }));

    // Asked for again, it comes again.
    m_tray.SetBalloonVisible(true);
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") != nullptr; }));
}

TEST_F(TrayOnDesktop, BalloonTimesOutOrIsTakenDown) {
    ASSERT_TRUE(waitUntil([&] { return embeddedIcon() != nullptr; }));
    m_tray.SetTimeout(300);
    m_tray.SetBalloonVisible(true);
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("BalloonTimeOut")); }));
    EXPECT_FALSE(m_tray.BalloonVisible());
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") == nullptr; }));

    m_tray.SetTimeout(TTrayIcon::kDefaultTimeout);
    m_tray.SetBalloonVisible(true);
    ASSERT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") != nullptr; }));
    m_tray.SetBalloonVisible(false);
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") == nullptr; }));
}

// Qt keeps its balloon up past the time-out while the mouse rests on it; a click on it then
// still counts, and taking the icon away takes that balloon with it.
TEST_F(TrayOnDesktop, BalloonUnderTheMouseOutlivesItsTimeOut) {
    ASSERT_TRUE(waitUntil([&] { return embeddedIcon() != nullptr; }));
    m_tray.SetTimeout(2000);
    m_tray.SetBalloonVisible(true);
    ASSERT_TRUE(restOnBalloon());
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("BalloonTimeOut")); }));
    EXPECT_FALSE(m_tray.BalloonVisible());
    QWidget* balloon = topLevelOfClass("QBalloonTip");
    ASSERT_NE(balloon, nullptr);
    m_probe.click(balloon->geometry().center(), 1);
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("BalloonUserClick")); }));
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") == nullptr; }));

    takeEvents();
    m_tray.SetBalloonVisible(true);
    ASSERT_TRUE(restOnBalloon());
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("BalloonTimeOut")); }));
    ASSERT_NE(topLevelOfClass("QBalloonTip"), nullptr);
    m_tray.SetVisible(false);
    EXPECT_EQ(topLevelOfClass("QBalloonTip"), nullptr);
}

// The OSD over a window of ours in a known colour that has the focus.
TEST(OsdOnDesktop, ShownTranslucentAtTheCornerWithoutFocusThenGone) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    const QColor backdrop(40, 80, 160);
    const Window below = probe.coverScreen(backdrop);

    QTemporaryDir folder;
    TLayeredWindow osd(folder.path() + u'/');
    osd.ShowText(QStringLiteral("Telvorin"));
    Window window = 0;
    ASSERT_TRUE(waitUntil([&] {
        window = probe.windowNamed("Telvorin [OSD]");
        return window && probe.placement(window).viewable;
    }));

    const QImage image = osd.Image();
    const XProbe::Placement placed = probe.placement(window);
    EXPECT_EQ(placed.geometry, QRect(QPoint(Desktop::kWidth - 75 - image.width(),
                                            Desktop::kHeight - 75 - image.height()),
                                     image.size()));
    EXPECT_EQ(placed.depth, 32); // with alpha
    EXPECT_TRUE(placed.overrideRedirect);
    EXPECT_EQ(probe.focus(), below);

    // The compositor blends the letters over what lies below; the rest lets it through.
    QPoint solid, clear(1, 1);
    for (int y = 0; y < image.height() && solid.isNull(); ++y)
        for (int x = 0; x < image.width() && solid.isNull(); ++x)
            if (qAlpha(image.pixel(x, y)) == 180)
                solid = QPoint(x, y);
    ASSERT_FALSE(solid.isNull());
    ASSERT_EQ(qAlpha(image.pixel(clear)), 0);
    const QRgb letter = image.pixel(solid);
    const auto blend = [&](int premultiplied, int below) {
        return premultiplied + (255 - 180) * below / 255;
    };
    const QColor expected(blend(qRed(letter), backdrop.red()),
                          blend(qGreen(letter), backdrop.green()),
                          blend(qBlue(letter), backdrop.blue()));
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    QColor seenLetter, seenClear;
    EXPECT_TRUE(waitUntil([&] {
        // Shown again and again, so it stays while the compositor catches up.
        osd.ShowText(QStringLiteral("Telvorin"));
        QCoreApplication::processEvents();
        seenLetter = probe.screenPixel(placed.geometry.topLeft() + solid);
        seenClear = probe.screenPixel(placed.geometry.topLeft() + clear);
        return near(seenLetter, expected) && near(seenClear, backdrop);
    })) << "letter "
        << seenLetter.name().toStdString() << " expected " << expected.name().toStdString()
        << ", clear " << seenClear.name().toStdString();

    // A click on the letters goes to the window below.
    probe.click(placed.geometry.topLeft() + solid, 1);
    EXPECT_TRUE(probe.buttonPressArrived());

    EXPECT_TRUE(waitUntil([&] { return !probe.placement(window).viewable; }));
    EXPECT_FALSE(osd.Shown());
}

// The whole client as a user starts it: a remote press reaches velmar through norrik and
// its name shows at the corner for a second.
TEST(VelmarOnDesktop, ARemotePressShowsItsNameAtTheCorner) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    QTemporaryDir home;
    const QString data = home.path() + "/Vorsk/Telvorin/";
    QDir().mkpath(data);
    const std::string fifo = (home.path() + "/events").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::NorrikServer norrik({"-source", "script:" + fifo});

    TConfig config;
    config.Address = "127.0.0.1";
    config.Port = norrik.port();
    ASSERT_TRUE(config.SaveSettings(data + "Konfiguracja.cfg"));
    EventTable table;
    table.append({{"A1", "", "On", QString::fromUtf8("Symulacja klawiatury"), "[+AF][-AF]",
                   QString::fromUtf8("Głośniej")}});
    ASSERT_TRUE(table.SaveEventFile(data + QString::fromUtf8(kDefaultEventFile)));

    test::ScopedEnv xdg("XDG_CONFIG_HOME", QFile::encodeName(home.path()).constData());
    test::Process velmar("velmar", {"--dry-run"}, true);
    const int writer = test::openFifoWriter(fifo, norrik.process());
    ASSERT_GE(writer, 0);

    // Pressed until velmar, connecting meanwhile, shows it.
    Window osd = 0;
    ASSERT_TRUE(waitUntil([&] {
        const char press[] = "recvrf\tA1\tOn\t0\n";
        [[maybe_unused]] auto written = ::write(writer, press, sizeof press - 1);
        osd = probe.windowNamed("Telvorin [OSD]");
        return osd && probe.placement(osd).viewable;
    }));
    const QRect placed = probe.placement(osd).geometry;
    EXPECT_EQ(placed.right() + 1, Desktop::kWidth - 75);
    EXPECT_EQ(placed.bottom() + 1, Desktop::kHeight - 75);
    EXPECT_TRUE(waitUntil([&] { return !probe.placement(osd).viewable; }));
    ::close(writer);

    velmar.signal(SIGTERM);
    EXPECT_EQ(velmar.wait(), 0);
    EXPECT_NE(velmar.output().find("key down 0xAF"), std::string::npos) << velmar.output();
}

} // namespace
} // namespace telvorin
