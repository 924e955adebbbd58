#include "client/trayicon/recording_tray_shell.h"
#include "client/trayicon/tray_icon.h"
#include "support/qt_print.h"

#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

const QString kTip = QStringLiteral("Telvorin");
const QString kText = QStringLiteral("Kliknij, by włączyć konfigurację zdalnego sterowania");
const QString kBalloon =
    QStringLiteral("balloon Telvorin | ") + kText + QStringLiteral(" | itUser | 10000");

QString buttonName(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::RightButton:
        return QStringLiteral("right");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    default:
        return QStringLiteral("other");
    }
}

QIcon filledIcon(Qt::GlobalColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A tray icon on a recording notification area, its events written down as text.
class TrayIconTest : public testing::Test {
protected:
    TrayIconTest() {
        auto shell = std::make_unique<RecordingTrayShell>();
        m_shell = shell.get();
        m_tray = std::make_unique<TTrayIcon>(std::move(shell));
        const auto plain = [this](const QString& name) {
            return [this, name](TTrayIcon& sender, TrayNotification) {
                EXPECT_EQ(&sender, m_tray.get());
                m_events << name;
            };
        };
        const auto withButton = [this](const QString& name) {
            return [this, name](TTrayIcon& sender, Qt::MouseButton button, TrayNotification) {
                EXPECT_EQ(&sender, m_tray.get());
                m_events << name + u' ' + buttonName(button);
            };
        };
        m_tray->OnContextMenu = plain(QStringLiteral("ContextMenu"));
        m_tray->OnMouseMove = plain(QStringLiteral("MouseMove"));
        m_tray->OnButtonDblClick = withButton(QStringLiteral("ButtonDblClick"));
        m_tray->OnButtonDown = withButton(QStringLiteral("ButtonDown"));
        m_tray->OnButtonUp = withButton(QStringLiteral("ButtonUp"));
        m_tray->OnSelect = plain(QStringLiteral("Select"));
        m_tray->OnKeySelect = plain(QStringLiteral("KeySelect"));
        m_tray->OnBalloonShow = plain(QStringLiteral("BalloonShow"));
        m_tray->OnBalloonHide = plain(QStringLiteral("BalloonHide"));
        m_tray->OnBalloonTimeOut = plain(QStringLiteral("BalloonTimeOut"));
        m_tray->OnBalloonUserClick = plain(QStringLiteral("BalloonUserClick"));
        m_tray->OnAreaChange = plain(QStringLiteral("AreaChange"));
    }

    // The properties the main window gives its icon, then Loaded().
    void setUpLikeMainWindow(bool autoBalloon) {
        m_tray->SetShellVersion50(true);
        m_tray->SetVisible(true);
        m_tray->SetIconType(TIconType::itUser);
        m_tray->SetTip(kTip);
        m_tray->SetText(kText);
        m_tray->SetAutoBalloon(autoBalloon);
        m_tray->Loaded();
    }

    QStringList calls() { return m_shell->takeCalls(); }
    QStringList events() { return std::exchange(m_events, {}); }

    RecordingTrayShell* m_shell;
    std::unique_ptr<TTrayIcon> m_tray;
    QStringList m_events;
};

TEST_F(TrayIconTest, NothingReachesTheDesktopBeforeLoaded) {
    m_tray->SetShellVersion50(true);
    m_tray->SetVisible(true);
    m_tray->SetTip(kTip);
    m_tray->SetBalloonVisible(true);
    m_tray->SetVisible(false);
    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_TRUE(m_tray->Visible());

    m_tray->Loaded();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("add Telvorin")});
    EXPECT_TRUE(m_tray->Visible());
    EXPECT_TRUE(m_shell->shown());
}

TEST_F(TrayIconTest, AutoBalloonShowsTheBalloonWithTheIcon) {
    setUpLikeMainWindow(true);
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("add Telvorin"), kBalloon}));
    EXPECT_TRUE(m_tray->BalloonVisible());
}

TEST_F(TrayIconTest, IconNotShownWithoutLoaded) {
    m_tray->SetVisible(true);
    const auto log = m_shell->calls(); // the shell goes with the component, its log stays
    m_tray.reset();
    EXPECT_EQ(*log, QStringList());
}

TEST_F(TrayIconTest, DestroyingTheComponentTakesTheIconAway) {
    setUpLikeMainWindow(false);
    calls();
    const auto log = m_shell->calls();
    m_tray.reset();
    EXPECT_EQ(*log, QStringList{QStringLiteral("delete")});
}

TEST_F(TrayIconTest, WithoutNotificationAreaTheIconStaysHiddenAndIsTriedAgain) {
    m_shell->setAvailable(false);
    EXPECT_FALSE(m_tray->NotificationAreaAvailable());
    setUpLikeMainWindow(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("add Telvorin (refused)")});
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());

    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->BalloonVisible());

    m_shell->setAvailable(true);
    EXPECT_TRUE(m_tray->NotificationAreaAvailable());
    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("add Telvorin"), kBalloon}));
    EXPECT_TRUE(m_tray->Visible());
}

// At logon the panel and the programs start together: the area often comes after the
// program, and a panel may also go away and start again.
TEST_F(TrayIconTest, AnAreaThatStartsLaterOrAnewGetsTheIconWithoutABalloon) {
    m_shell->setAvailable(false);
    setUpLikeMainWindow(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("add Telvorin (refused)")});
    EXPECT_FALSE(m_tray->Visible());

    m_shell->setAvailable(true);
    m_shell->notify(TrayNotification::AreaCreated);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("add Telvorin")});
    EXPECT_TRUE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());
    EXPECT_EQ(events(), QStringList{QStringLiteral("AreaChange")});

    m_shell->notify(TrayNotification::BalloonShow);
    m_shell->setAvailable(false);
    m_shell->notify(TrayNotification::AreaGone);
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());
    EXPECT_EQ(events(), (QStringList{QStringLiteral("BalloonShow"), QStringLiteral("AreaChange")}));
    m_shell->setAvailable(true);
    m_shell->notify(TrayNotification::AreaCreated);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("add Telvorin")});
    EXPECT_TRUE(m_tray->Visible());

    // An icon taken away while there was no area stays away.
    m_shell->notify(TrayNotification::AreaGone);
    m_tray->SetVisible(false);
    m_shell->notify(TrayNotification::AreaCreated);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->Visible());
}

// A second request while a balloon is up shows nothing new; once the desktop reports it
// gone, however it went, the next request shows it again.
TEST_F(TrayIconTest, BalloonShownOnceUntilReportedGone) {
    const struct {
        TrayNotification gone;
        const char* event;
    } cases[] = {
        {TrayNotification::BalloonHide, "BalloonHide"},
        {TrayNotification::BalloonTimeOut, "BalloonTimeOut"},
        {TrayNotification::BalloonUserClick, "BalloonUserClick"},
    };
    setUpLikeMainWindow(false);
    calls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        m_tray->SetBalloonVisible(true);
        m_tray->SetBalloonVisible(true);
        EXPECT_EQ(calls(), QStringList{kBalloon});

        m_shell->notify(c.gone);
        EXPECT_EQ(events(), QStringList{QString::fromLatin1(c.event)});
        EXPECT_FALSE(m_tray->BalloonVisible());

        m_tray->SetBalloonVisible(true);
        EXPECT_EQ(calls(), QStringList{kBalloon});
        m_tray->SetBalloonVisible(false);
        EXPECT_EQ(calls(), QStringList{QStringLiteral("hide balloon")});
    }
}

TEST_F(TrayIconTest, HidingAHiddenBalloonSendsNothing) {
    setUpLikeMainWindow(false);
    calls();
    m_tray->SetBalloonVisible(false);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TrayIconTest, BalloonShownByTheDesktopCountsAsShown) {
    setUpLikeMainWindow(false);
    calls();
    m_shell->notify(TrayNotification::BalloonShow);
    EXPECT_EQ(events(), QStringList{QStringLiteral("BalloonShow")});
    EXPECT_TRUE(m_tray->BalloonVisible());
    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList());
}

// The main window changes the texts on a connection change, then asks for a balloon.
TEST_F(TrayIconTest, NewTipIsTheNextBalloonTitleButNotTheHoverTip) {
    setUpLikeMainWindow(false);
    calls();
    m_tray->SetTip(QStringLiteral("Telvorin (włączone)"));
    m_tray->SetText(QStringLiteral("Kliknij, aby skonfigurować zdarzenia.."));
    EXPECT_EQ(calls(), QStringList());

    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("balloon Telvorin (włączone) | Kliknij, aby "
                                                  "skonfigurować zdarzenia.. | itUser | 10000")});

    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("modify Telvorin (włączone)")});
}

TEST_F(TrayIconTest, NewIconShowsOnlyWhenTheIconIsShownAgain) {
    setUpLikeMainWindow(false);
    calls();
    const QIcon first = m_tray->Icon();
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(m_shell->shownIcon().cacheKey(), first.cacheKey());

    const QIcon red = filledIcon(Qt::red);
    m_tray->SetIcon(red);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_EQ(m_shell->shownIcon().cacheKey(), first.cacheKey());

    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("modify Telvorin")});
    EXPECT_EQ(m_shell->shownIcon().cacheKey(), red.cacheKey());

    // No icon puts the default one back.
    m_tray->SetIcon(QIcon());
    EXPECT_FALSE(m_tray->Icon().isNull());
    EXPECT_NE(m_tray->Icon().cacheKey(), red.cacheKey());
}

TEST_F(TrayIconTest, ShowingAShownIconRefreshesItAndWithAutoBalloonShowsTheBalloonAgain) {
    for (const bool autoBalloon : {false, true}) {
        SCOPED_TRACE(autoBalloon);
        auto shell = std::make_unique<RecordingTrayShell>();
        m_shell = shell.get();
        m_tray = std::make_unique<TTrayIcon>(std::move(shell));
        setUpLikeMainWindow(autoBalloon);
        calls();
        m_tray->SetVisible(true);
        if (autoBalloon)
            EXPECT_EQ(calls(), (QStringList{QStringLiteral("modify Telvorin"), kBalloon}));
        else
            EXPECT_EQ(calls(), QStringList{QStringLiteral("modify Telvorin")});
        EXPECT_EQ(m_tray->BalloonVisible(), autoBalloon);
    }
}

TEST_F(TrayIconTest, RightButtonPopsTheMenuUpAfterTheHandler) {
    QMenu menu(QStringLiteral("Menu"));
    setUpLikeMainWindow(false);
    calls();
    m_tray->SetPopupMenu(&menu);

    m_tray->OnButtonDown = [this](TTrayIcon&, Qt::MouseButton button, TrayNotification) {
        m_events << QStringLiteral("ButtonDown ") + buttonName(button);
        // Not popped up yet.
        EXPECT_EQ(calls(), QStringList());
    };
    m_shell->notify(TrayNotification::RightButtonDown);
    EXPECT_EQ(events(), QStringList{QStringLiteral("ButtonDown right")});
    EXPECT_EQ(calls(), QStringList{QStringLiteral("menu Menu")});

    m_tray->OnButtonDown = nullptr;
    m_shell->notify(TrayNotification::RightButtonDown);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("menu Menu")});

    // The other buttons pop nothing up.
    m_shell->notify(TrayNotification::LeftButtonDown);
    m_shell->notify(TrayNotification::MiddleButtonDown);
    m_shell->notify(TrayNotification::RightButtonUp);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TrayIconTest, EachNotificationRunsItsEvent) {
    const struct {
        TrayNotification msg;
        const char* event;
    } cases[] = {
        {TrayNotification::ContextMenu, "ContextMenu"},
        {TrayNotification::MouseMove, "MouseMove"},
        {TrayNotification::LeftButtonDown, "ButtonDown left"},
        {TrayNotification::LeftButtonUp, "ButtonUp left"},
        {TrayNotification::LeftButtonDblClk, "ButtonDblClick left"},
        {TrayNotification::RightButtonDown, "ButtonDown right"},
        {TrayNotification::RightButtonUp, "ButtonUp right"},
        {TrayNotification::RightButtonDblClk, "ButtonDblClick right"},
        {TrayNotification::MiddleButtonDown, "ButtonDown middle"},
        {TrayNotification::MiddleButtonUp, "ButtonUp middle"},
        {TrayNotification::MiddleButtonDblClk, "ButtonDblClick middle"},
        {TrayNotification::Select, "Select"},
        {TrayNotification::KeySelect, "KeySelect"},
        {TrayNotification::BalloonShow, "BalloonShow"},
        {TrayNotification::BalloonHide, "BalloonHide"},
        {TrayNotification::BalloonTimeOut, "BalloonTimeOut"},
        {TrayNotification::BalloonUserClick, "BalloonUserClick"},
    };
    setUpLikeMainWindow(false);
    calls();
    for (const auto& c : cases) {
        m_shell->notify(c.msg);
        EXPECT_EQ(events(), QStringList{QString::fromLatin1(c.event)});
    }
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TrayIconTest, NotificationsWithoutHandlersStillKeepTheBalloonState) {
    m_tray = std::make_unique<TTrayIcon>(std::make_unique<RecordingTrayShell>());
    setUpLikeMainWindow(false);
    m_tray->Notify(TrayNotification::LeftButtonDown);
    m_tray->Notify(TrayNotification::BalloonShow);
    EXPECT_TRUE(m_tray->BalloonVisible());
    m_tray->Notify(TrayNotification::BalloonUserClick);
    EXPECT_FALSE(m_tray->BalloonVisible());
}

TEST_F(TrayIconTest, RefusedRemovalLeavesTheIconVisible) {
    setUpLikeMainWindow(true);
    calls();
    m_shell->setRefuseRemove(true);
    m_tray->SetVisible(false);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("delete (refused)")});
    EXPECT_TRUE(m_tray->Visible());
    EXPECT_TRUE(m_tray->BalloonVisible());

    m_shell->setRefuseRemove(false);
    m_tray->SetVisible(false);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("delete")});
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());

    // Gone icons have no balloons.
    m_tray->SetBalloonVisible(true);
    m_tray->SetVisible(false);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->BalloonVisible());
}

TEST_F(TrayIconTest, TipsAndBalloonTextsAreCutToWhatTheDesktopShows) {
    const QString tip = QString(200, u'ż');
    const QString text = QString(300, u'ą');
    setUpLikeMainWindow(false);
    calls();
    m_tray->SetTip(tip);
    m_tray->SetText(text);
    m_tray->SetVisible(true);
    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(),
              (QStringList{QStringLiteral("modify ") + tip.left(127),
                           QStringLiteral("balloon ") + tip.left(63) + QStringLiteral(" | ") +
                               text.left(255) + QStringLiteral(" | itUser | 10000")}));

    // A character outside the BMP is never cut in half.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    m_tray->SetTip(QString(126, u'x') + face);
    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("modify ") + QString(126, u'x')});
}

// A desktop that cannot show balloons: short tips, balloon requests ignored.
TEST_F(TrayIconTest, WithoutBalloonSupportTipsAreShortAndBalloonsIgnored) {
    m_shell->setSupportsBalloons(false);
    setUpLikeMainWindow(true);
    m_tray->SetTip(QString(100, u'ś'));
    calls();
    EXPECT_FALSE(m_tray->ShellVersion50());

    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("modify ") + QString(63, u'ś')});
    EXPECT_FALSE(m_tray->BalloonVisible());
    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->BalloonVisible());
}

TEST_F(TrayIconTest, SwitchingBalloonsOffAndOnAfterLoaded) {
    setUpLikeMainWindow(true);
    calls();
    m_tray->SetShellVersion50(false);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("hide balloon")});
    EXPECT_FALSE(m_tray->BalloonVisible());
    EXPECT_FALSE(m_tray->ShellVersion50());

    m_tray->SetTip(QString(100, u'x'));
    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("modify ") + QString(63, u'x')});

    m_tray->SetTip(kTip);
    m_tray->SetShellVersion50(true);
    EXPECT_EQ(calls(), QStringList{kBalloon});
    EXPECT_TRUE(m_tray->ShellVersion50());

    // The same value again changes nothing.
    m_tray->SetShellVersion50(true);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TrayIconTest, BalloonCarriesIconTypeAndTimeout) {
    const struct {
        TIconType type;
        const char* name;
    } cases[] = {
        {TIconType::itNone, "itNone"},       {TIconType::itInfo, "itInfo"},
        {TIconType::itWarning, "itWarning"}, {TIconType::itError, "itError"},
        {TIconType::itUser, "itUser"},       {TIconType::itNoSound, "itNoSound"},
    };
    setUpLikeMainWindow(false);
    m_tray->SetTip(QStringLiteral("T"));
    m_tray->SetText(QStringLiteral("x"));
    m_tray->SetTimeout(2500);
    calls();
    for (const auto& c : cases) {
        m_tray->SetIconType(c.type);
        m_tray->SetBalloonVisible(true);
        m_tray->SetBalloonVisible(false);
        EXPECT_EQ(calls(), (QStringList{QStringLiteral("balloon T | x | %1 | 2500").arg(c.name),
                                        QStringLiteral("hide balloon")}));
    }
}

} // namespace
} // namespace telvorin
