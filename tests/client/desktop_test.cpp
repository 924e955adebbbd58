#include "desktop_fixture.h"

#include "client/engine/event_table.h"
#include "client/widgets/event_wizard.h"
#include "client/widgets/layered_window.h"
#include "support/norrik_server.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvorin {
namespace {

using velmar::TForm2;

using test::centreOf;
using test::centreOfIcon;
using test::Desktop;
using test::embeddedTrayIcon;
using test::topLevelOfClass;
using test::waitUntil;
using test::XProbe;

// A tray icon set up as the main window sets its own, its events written down.
class TrayOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_probe.ready());
        // Qt keeps a balloon up while the mouse rests on it.
        m_probe.movePointer(QPoint(0, 0));
        m_tray.SetIconType(TIconType::User);
        m_tray.SetTip(QStringLiteral("Telvorin (włączone)"));
        m_tray.SetText(QStringLiteral("Kliknij, aby skonfigurować zdarzenia.."));
        QObject::connect(&m_tray, &TTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             m_events << QStringLiteral("activated %1").arg(reason);
                         });
        QObject::connect(&m_tray, &TTrayIcon::messageClicked,
                         [this] { m_events << QStringLiteral("messageClicked"); });
        m_tray.SetVisible(true);
    }

    QWidget* embeddedIcon() { return embeddedTrayIcon(m_probe); }

    QStringList takeEvents() { return std::exchange(m_events, {}); }

    QWidget* shownBalloon() { return test::shownBalloon(m_probe); }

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
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(m_tray.Visible());
    EXPECT_TRUE(waitUntil([&] { return embeddedIcon() != nullptr; }));
}

TEST_F(TrayOnDesktop, ClicksOnTheIconAreReportedWithTheirButton) {
    QWidget* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (icon = embeddedIcon()) != nullptr; }));
    const QPoint centre = m_probe.placement(icon->winId()).geometry.center();
    const struct {
        unsigned button; // X's numbering
        QStringList events;
    } cases[] = {
        {1, {QStringLiteral("activated %1").arg(QSystemTrayIcon::Trigger)}},
        {2, {QStringLiteral("activated %1").arg(QSystemTrayIcon::MiddleClick)}},
        {3, {QStringLiteral("activated %1").arg(QSystemTrayIcon::Context)}},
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
    EXPECT_TRUE(m_tray.BalloonVisible());

    m_probe.click(balloon->geometry().center(), 1);
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("messageClicked")); }));
    EXPECT_FALSE(m_tray.BalloonVisible());
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") == nullptr; }));

    // Asked for again, it comes again.
    m_tray.SetBalloonVisible(true);
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") != nullptr; }));
}

// A balloon asked for at once, before the tray host has embedded the icon (velmar's
// "connected" balloon at start), still points at the icon.
TEST_F(TrayOnDesktop, ABalloonAskedForAtOnceIsShownAtTheIcon) {
    m_tray.SetBalloonVisible(true);
    QWidget* balloon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (balloon = shownBalloon()) != nullptr; }));
    QWidget* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (icon = embeddedIcon()) != nullptr; }));
    const QRect iconPlace = m_probe.placement(icon->winId()).geometry;
    EXPECT_TRUE(balloon->geometry().adjusted(-8, -8, 8, 8).intersects(iconPlace))
        << "balloon at " << balloon->geometry().x() << ',' << balloon->geometry().y()
        << ", icon at " << iconPlace.x() << ',' << iconPlace.y();
}

TEST_F(TrayOnDesktop, BalloonTimesOutOrIsTakenDown) {
    ASSERT_TRUE(waitUntil([&] { return embeddedIcon() != nullptr; }));
    m_tray.SetTimeout(300);
    m_tray.SetBalloonVisible(true);
    EXPECT_TRUE(waitUntil([&] { return !m_tray.BalloonVisible(); }));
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
    EXPECT_TRUE(waitUntil([&] { return !m_tray.BalloonVisible(); }));
    QWidget* balloon = topLevelOfClass("QBalloonTip");
    ASSERT_NE(balloon, nullptr);
    m_probe.click(balloon->geometry().center(), 1);
    EXPECT_TRUE(waitUntil([&] { return m_events.contains(QStringLiteral("messageClicked")); }));
    EXPECT_TRUE(waitUntil([&] { return topLevelOfClass("QBalloonTip") == nullptr; }));

    takeEvents();
    m_tray.SetBalloonVisible(true);
    ASSERT_TRUE(restOnBalloon());
    EXPECT_TRUE(waitUntil([&] { return !m_tray.BalloonVisible(); }));
    ASSERT_NE(topLevelOfClass("QBalloonTip"), nullptr);
    m_tray.SetVisible(false);
    EXPECT_EQ(topLevelOfClass("QBalloonTip"), nullptr);
}

// The OSD over a window of ours in a known colour that has the focus.
TEST(OsdOnDesktop, ShownTranslucentAtTheCornerWithoutFocusThenGone) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    const QColor backdrop(40, 80, 160);
    const XProbe::WindowId below = probe.coverScreen(backdrop);

    QTemporaryDir folder;
    TLayeredWindow osd(folder.path() + u'/');
    osd.ShowText(QStringLiteral("Telvorin"));
    XProbe::WindowId window = 0;
    ASSERT_TRUE(waitUntil([&] {
        window = probe.windowNamed("Telvorin [OSD]");
        return window && probe.placement(window).viewable;
    }));

    const QImage image = osd.image();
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
    EXPECT_FALSE(osd.shown());
}

// The whole client as a user starts it: a remote press reaches velmar through norrik and
// its name shows at the corner for a second.
TEST(VelmarOnDesktop, ARemotePressShowsItsNameAtTheCorner) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    test::VelmarHome home;
    const std::string fifo = (home.path() + "/events").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::NorrikServer norrik({"-source", "script:" + fifo});

    ASSERT_TRUE(home.writeSettings(test::VelmarHome::serverAt("127.0.0.1", norrik.port())));
    EventTable table;
    table.append({{"A1", "", "On", QString::fromUtf8("Symulacja klawiatury"), "[+AF][-AF]",
                   QString::fromUtf8("Głośniej")}});
    ASSERT_TRUE(table.SaveEventFile(home.eventFile()));

    test::Process velmar("velmar", {"--dry-run"}, true);
    const int writer = test::openFifoWriter(fifo, norrik.process());
    ASSERT_GE(writer, 0);

    // Pressed until velmar, connecting meanwhile, shows it.
    XProbe::WindowId osd = 0;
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

// A text too long for the space left of the corner starts at the screen's left edge, and
// one wider than the screen is drawn smaller.
TEST(OsdOnDesktop, ALongTextStaysOnTheScreen) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    QTemporaryDir folder;
    TLayeredWindow osd(folder.path() + u'/');
    const QRect screen(0, 0, Desktop::kWidth, Desktop::kHeight);
    for (const QString& text :
         {QString::fromUtf8("Głośniej w salonie, ciszej w kuchni"),
          QString::fromUtf8("Głośniej w salonie i w kuchni, ciszej w sypialni i w łazience")}) {
        SCOPED_TRACE(text.toStdString());
        osd.ShowText(text);
        XProbe::WindowId window = 0;
        QRect placed;
        ASSERT_TRUE(waitUntil([&] {
            window = probe.windowNamed("Telvorin [OSD]");
            const XProbe::Placement placement = probe.placement(window);
            placed = placement.geometry;
            return window && placement.viewable && placed.size() == osd.image().size();
        }));
        EXPECT_TRUE(screen.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        EXPECT_EQ(placed.bottom() + 1, Desktop::kHeight - 75);
        osd.HideOsd();
    }
}

class VelmarWindow : public test::VelmarWindowOnDesktop {};

// Qt's balloon takes the whole click, release and all: the icon hears no release after it.
TEST_F(VelmarWindow, AClickOnTheIconAfterABalloonsClickHidesTheWindow) {
    QWidget* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (icon = embeddedTrayIcon(m_probe)) != nullptr; }));
    ASSERT_FALSE(m_form->isVisible());
    m_form->ShowConnectionState(true); // a real change, with balloons on
    QWidget* balloon = test::shownBalloon(m_probe);
    ASSERT_NE(balloon, nullptr);
    m_probe.click(balloon->geometry().center(), 1);
    ASSERT_TRUE(waitUntil([&] { return m_form->isVisible(); }));

    m_probe.click(centreOfIcon(m_probe, icon), 1);
    EXPECT_TRUE(waitUntil([&] { return !m_form->isVisible(); }));
    m_probe.click(centreOfIcon(m_probe, icon), 1);
    EXPECT_TRUE(waitUntil([&] { return m_form->isVisible(); }));
}

TEST_F(VelmarWindow, TheIconsHoverTipIsTheProgramsName) {
    QWidget* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (icon = embeddedTrayIcon(m_probe)) != nullptr; }));
    // Resting on the icon after a move onto it; moved off and on again should Qt have
    // missed the first one.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        m_probe.movePointer(QPoint(0, 0));
        m_probe.movePointer(centreOfIcon(m_probe, icon));
        shown = waitUntil([&] { return QToolTip::isVisible(); }, std::chrono::seconds(2));
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(QToolTip::text(), "Telvorin");
    m_probe.movePointer(QPoint(0, 0));
}

TEST_F(VelmarWindow, EnterPressesOk) {
    const struct {
        const char* focus;
        const char* key;
    } cases[] = {
        {"ListView1", "Return"},
        {"ListView1", "KP_Enter"},
        {"ComboBox1", "Return"},
        {"Button1", "KP_Enter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + c.key);
        bringUp();
        auto* focus = m_form->findChild<QWidget*>(QLatin1String(c.focus));
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        ASSERT_EQ(m_form->focusWidget(), focus);
        m_probe.tap(c.key);
        EXPECT_TRUE(waitUntil([&] { return !m_form->isVisible(); }));
    }
}

// The wizard on its key page with the focus in the key field, as the user leaves it after
// a click into the field.
class WizardOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_probe.ready());
        m_wizard = std::make_unique<TForm2>(nullptr);
        m_wizard->CaptureEvent("A1", "On");
        m_wizard->findChild<QPushButton*>("Button1")->click(); // "Dalej >"
        m_wizard->show();
        m_wizard->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == m_wizard.get(); }));
        m_keys = m_wizard->findChild<QLineEdit*>("Edit3");
        ASSERT_NE(m_keys, nullptr);
        m_probe.click(centreOf(m_keys), 1);
        ASSERT_TRUE(waitUntil([&] { return m_keys->hasFocus(); }));
    }

    // Typed last, so that everything sent before it has arrived once it shows.
    bool settled() {
        m_probe.tap("z");
        return waitUntil([&] { return m_keys->text().endsWith("[+5A][-5A]"); });
    }

    XProbe m_probe;
    std::unique_ptr<TForm2> m_wizard;
    QLineEdit* m_keys = nullptr;
};

// The X server repeats a held key as releases and presses.
TEST_F(WizardOnDesktop, AHeldKeyRecordsItsRepeatsAndOneRelease) {
    // Held for two seconds, while the program waits for events as it does when the user
    // works with it; Qt takes a release for a repeat's only when the press behind it has
    // already come in, which an idle program often misses.
    m_probe.key("a", true);
    QEventLoop idle;
    QTimer::singleShot(2000, &idle, &QEventLoop::quit);
    idle.exec();
    m_probe.key("a", false);
    ASSERT_TRUE(settled());
    const QString text = m_keys->text();
    EXPECT_TRUE(
        QRegularExpression(R"(^(\[\+41\]){3,}\[-41\]\[\+5A\]\[-5A\]$)").match(text).hasMatch())
        << text.toStdString();
}

TEST_F(WizardOnDesktop, ASpecialKeyChosenByKeyboardAddsOnlyItsToken) {
    auto* special = m_wizard->findChild<QToolButton*>("ToolButton2");
    ASSERT_NE(special, nullptr);
    // The menu runs its own event loop: the keys are played from within it, one step each
    // time a new menu has opened. Enter is let go as a hand lets it go, after the menu has
    // taken the press and closed.
    const char* const steps[][2] = {{"Down", "Right"}, {"Right", nullptr}};
    std::size_t step = 0;
    QWidget* lastMenu = nullptr;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu || menu == lastMenu || step == std::size(steps))
            return;
        lastMenu = menu;
        for (const char* key : steps[step])
            if (key)
                m_probe.tap(key);
        if (++step == std::size(steps))
            m_probe.key("Return", true);
    });
    player.start(10);
    // "Wstaw klawisz specjalny" → "A - Z" → "A" → "Naciśnięcie"
    m_probe.click(special->mapToGlobal(QPoint(special->width() - 4, special->height() / 2)), 1);
    ASSERT_TRUE(waitUntil(
        [&] { return step == std::size(steps) && QApplication::activePopupWidget() == nullptr; }));
    player.stop();
    m_probe.key("Return", false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_keys->text(), "[+41][+5A][-5A]");
}

} // namespace
} // namespace telvorin
