/*
 * Tests TTrayIcon against a RecordingTrayShell, which writes each request that reaches the desktop
 * as a line of text and lets a test make the notification area appear, vanish or lack balloon
 * support. Each test sets tray properties, then drains the shell's log with calls() and the tray's
 * signals with events() and compares both with expected lines. The tray owns the shell, so m_shell
 * is only valid while m_tray lives. Together the tests pin down when a show, hide or balloon goes
 * out and when a request is dropped or remembered.
 */
#include "client/trayicon/recording_tray_shell.h"
#include "client/trayicon/tray_icon.h"
#include "support/qt_print.h"
#include "support/qt_wait.h"

#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

namespace telvorin {
namespace {

using test::waitUntil;

const QString kTip = QStringLiteral("Telvorin");
const QString kText = QStringLiteral("Kliknij, by włączyć konfigurację zdalnego sterowania");
// The log line for a balloon whose title is kTip and body is kText, with the User type and 10000,
// which is how TTrayIcon::kDefaultTimeout is logged (the "asked away" case sets that timeout and
// expects this line).
const QString kBalloon =
    QStringLiteral("balloon Telvorin | ") + kText + QStringLiteral(" | User | 10000");

// A single-colour 16x16 icon, so that icons can be told apart by cacheKey.
QIcon filledIcon(Qt::GlobalColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A tray icon on a recording notification area, what it reports written down as text.
class TrayIconTest : public testing::Test {
protected:
    // Each test starts with a fresh tray; tests may call make() again, and replacing m_tray
    // destroys the old tray together with its shell.
    TrayIconTest() { make(); }

    void make() {
        auto shell = std::make_unique<RecordingTrayShell>();
        // The raw pointer is taken before ownership moves into the tray; it dangles once m_tray is
        // reset or replaced.
        m_shell = shell.get();
        m_tray = std::make_unique<TTrayIcon>(std::move(shell));
        // Each signal is appended as text, with its argument as an integer, so events() can check
        // both the order and the arguments.
        QObject::connect(m_tray.get(), &TTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             m_events << QStringLiteral("activated %1").arg(reason);
                         });
        QObject::connect(m_tray.get(), &TTrayIcon::messageClicked,
                         [this] { m_events << QStringLiteral("messageClicked"); });
        QObject::connect(m_tray.get(), &TTrayIcon::availabilityChanged, [this](bool available) {
            m_events << QStringLiteral("availabilityChanged %1").arg(available);
        });
    }

    // The properties the main window gives its icon, the icon shown last.
    void setUpLikeMainWindow(bool autoBalloon) {
        // SetVisible comes last, so the show and any automatic balloon carry the tip, text and
        // type set before it.
        m_tray->SetIconType(TIconType::User);
        m_tray->SetTip(kTip);
        m_tray->SetText(kText);
        m_tray->SetAutoBalloon(autoBalloon);
        m_tray->SetVisible(true);
    }

    // takeCalls empties the log, so an expectation sees only the calls since the previous drain; a
    // bare calls() throws away the setup's calls.
    QStringList calls() { return m_shell->takeCalls(); }
    // Returns the collected events and leaves the list empty.
    QStringList events() { return std::exchange(m_events, {}); }

    RecordingTrayShell* m_shell;
    std::unique_ptr<TTrayIcon> m_tray;
    QStringList m_events;
};

TEST_F(TrayIconTest, NothingReachesTheDesktopBeforeTheIconIsShown) {
    m_tray->SetTip(kTip);
    m_tray->SetBalloonVisible(true);
    // Before the icon is shown, a tip or balloon request sends nothing, and the balloon is not
    // remembered as visible.
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());

    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin")});
    EXPECT_TRUE(m_tray->Visible());
}

TEST_F(TrayIconTest, AutoBalloonShowsTheBalloonWithTheIcon) {
    setUpLikeMainWindow(true);
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("show Telvorin"), kBalloon}));
    EXPECT_TRUE(m_tray->BalloonVisible());
}

TEST_F(TrayIconTest, DestroyingTheComponentTakesTheIconAway) {
    setUpLikeMainWindow(false);
    calls();
    const auto log = m_shell->calls(); // the shell goes with the component, its log stays
    m_tray.reset();
    EXPECT_EQ(*log, QStringList{QStringLiteral("hide")});

    // A tray that was never shown sends no hide when it is destroyed.
    make();
    const auto neverShown = m_shell->calls();
    m_tray.reset();
    EXPECT_EQ(*neverShown, QStringList());
}

TEST_F(TrayIconTest, WithoutNotificationAreaTheIconStaysHiddenAndIsTriedAgain) {
    m_shell->setAvailable(false);
    setUpLikeMainWindow(true);
    // A refused show leaves Visible false, and the automatic balloon is not sent.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin (refused)")});
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());

    // A balloon request for a refused icon sends nothing.
    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->BalloonVisible());

    // Asking again retries the show, which the shell refuses again.
    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin (refused)")});
    EXPECT_FALSE(m_tray->Visible());
}

// At logon the panel and the programs start together: the area often comes after the
// program, and a panel may also go away and start again.
TEST_F(TrayIconTest, AnAreaThatStartsLaterOrAnewGetsTheIconWithoutABalloon) {
    m_shell->setAvailable(false);
    events();
    setUpLikeMainWindow(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin (refused)")});
    EXPECT_FALSE(m_tray->Visible());

    // When the area appears, the tray shows itself without being asked, sends no balloon even with
    // autoBalloon on, and emits availabilityChanged 1.
    m_shell->setAvailable(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin")});
    EXPECT_TRUE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());
    EXPECT_EQ(events(), QStringList{QStringLiteral("availabilityChanged 1")});

    m_tray->SetBalloonVisible(true);
    calls();
    // Losing the area clears both Visible and BalloonVisible; the show when it returns carries no
    // balloon.
    m_shell->setAvailable(false);
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());
    EXPECT_EQ(events(), QStringList{QStringLiteral("availabilityChanged 0")});
    m_shell->setAvailable(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin")});
    EXPECT_TRUE(m_tray->Visible());

    // An icon taken away while there was no area stays away.
    m_shell->setAvailable(false);
    // A hide made while there is no area is remembered, so the area's return shows nothing.
    m_tray->SetVisible(false);
    m_shell->setAvailable(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->Visible());
}

// A second request while a balloon is up shows nothing new; once it is gone, however it
// went, the next request shows it again.
TEST_F(TrayIconTest, BalloonShownOnceUntilItIsGone) {
    const struct {
        const char* how;
        std::function<void()> gone;
    } cases[] = {
        {"clicked", [this] { emit m_shell->messageClicked(); }},
        {"timed out",
         [this] { EXPECT_TRUE(waitUntil([&] { return !m_tray->BalloonVisible(); })); }},
        {"asked away", [this] { m_tray->SetBalloonVisible(false); }},
    };
    setUpLikeMainWindow(false);
    calls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Only the "timed out" case uses a timeout of 1, so the balloon expires while waitUntil
        // polls; the other cases keep the default, so the balloon stays up until it is clicked or
        // hidden.
        m_tray->SetTimeout(c.how == std::string_view("timed out") ? 1 : TTrayIcon::kDefaultTimeout);
        m_tray->SetBalloonVisible(true);
        // A duplicate request; a single logged call shows that only the first one reached the
        // shell.
        m_tray->SetBalloonVisible(true);
        EXPECT_EQ(calls().size(), 1);
        EXPECT_TRUE(m_tray->BalloonVisible());

        c.gone();
        EXPECT_FALSE(m_tray->BalloonVisible());
        calls();

        // The default is restored so that the shown balloon matches kBalloon's 10000.
        m_tray->SetTimeout(TTrayIcon::kDefaultTimeout);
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

// The main window changes the texts on a connection change, then asks for a balloon.
TEST_F(TrayIconTest, NewTipIsTheNextBalloonTitleButNotTheHoverTip) {
    setUpLikeMainWindow(false);
    calls();
    m_tray->SetTip(QStringLiteral("Telvorin (włączone)"));
    m_tray->SetText(QStringLiteral("Kliknij, aby skonfigurować zdarzenia.."));
    // Changing the tip and text of a shown icon sends nothing; the next balloon carries them, and
    // the hover tip changes only at the next show.
    EXPECT_EQ(calls(), QStringList());

    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("balloon Telvorin (włączone) | Kliknij, aby "
                                                  "skonfigurować zdarzenia.. | User | 10000")});

    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin (włączone)")});
}

TEST_F(TrayIconTest, NewIconShowsOnlyWhenTheIconIsShownAgain) {
    const QIcon first = filledIcon(Qt::green);
    m_tray->SetIcon(first);
    setUpLikeMainWindow(false);
    calls();
    // Comparing cacheKey checks which QIcon the shell last displayed.
    EXPECT_EQ(m_shell->shownIcon().cacheKey(), first.cacheKey());

    const QIcon red = filledIcon(Qt::red);
    m_tray->SetIcon(red);
    // A new icon on a shown tray sends nothing until the next SetVisible(true).
    EXPECT_EQ(calls(), QStringList());
    EXPECT_EQ(m_shell->shownIcon().cacheKey(), first.cacheKey());

    m_tray->SetVisible(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin")});
    EXPECT_EQ(m_shell->shownIcon().cacheKey(), red.cacheKey());
}

TEST_F(TrayIconTest, ShowingAShownIconRefreshesItAndWithAutoBalloonShowsTheBalloonAgain) {
    for (const bool autoBalloon : {false, true}) {
        SCOPED_TRACE(autoBalloon);
        make();
        setUpLikeMainWindow(autoBalloon);
        calls();
        // Showing an already shown icon sends show again and, with autoBalloon on, the balloon
        // again.
        m_tray->SetVisible(true);
        if (autoBalloon)
            EXPECT_EQ(calls(), (QStringList{QStringLiteral("show Telvorin"), kBalloon}));
        else
            EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin")});
        EXPECT_EQ(m_tray->BalloonVisible(), autoBalloon);
    }
}

// The clicks reach the owner as Qt reports them, with nothing sent to the desktop.
TEST_F(TrayIconTest, ClicksOnTheIconAndTheBalloonArePassedOn) {
    setUpLikeMainWindow(false);
    calls();
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick,
                              QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
        // Emitting on the shell plays a desktop click; every reason is passed on unchanged.
        emit m_shell->activated(reason);
        EXPECT_EQ(events(), QStringList{QStringLiteral("activated %1").arg(reason)});
    }
    m_tray->SetBalloonVisible(true);
    calls();
    emit m_shell->messageClicked();
    EXPECT_EQ(events(), QStringList{QStringLiteral("messageClicked")});
    // A clicked balloon counts as gone without any "hide balloon" being sent.
    EXPECT_FALSE(m_tray->BalloonVisible());
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(TrayIconTest, HiddenIconsHaveNoBalloons) {
    setUpLikeMainWindow(true);
    calls();
    // With the automatic balloon up, hiding the icon logs only "hide", and BalloonVisible goes
    // false as well.
    m_tray->SetVisible(false);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("hide")});
    EXPECT_FALSE(m_tray->Visible());
    EXPECT_FALSE(m_tray->BalloonVisible());

    // A balloon request on a hidden icon is dropped, and hiding an icon that is already hidden
    // sends nothing.
    m_tray->SetBalloonVisible(true);
    m_tray->SetVisible(false);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->BalloonVisible());
}

// A desktop that cannot show balloons: balloon requests are ignored.
TEST_F(TrayIconTest, WithoutBalloonSupportBalloonsAreIgnored) {
    // Set before setup, so even the automatic balloon is skipped.
    m_shell->setSupportsMessages(false);
    setUpLikeMainWindow(true);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("show Telvorin")});
    EXPECT_FALSE(m_tray->BalloonVisible());
    m_tray->SetBalloonVisible(true);
    EXPECT_EQ(calls(), QStringList());
    EXPECT_FALSE(m_tray->BalloonVisible());
}

TEST_F(TrayIconTest, BalloonCarriesIconTypeAndTimeout) {
    const struct {
        TIconType type;
        const char* name;
    } cases[] = {
        {TIconType::None, "None"},   {TIconType::Info, "Info"}, {TIconType::Warning, "Warning"},
        {TIconType::Error, "Error"}, {TIconType::User, "User"},
    };
    setUpLikeMainWindow(false);
    m_tray->SetTip(QStringLiteral("T"));
    m_tray->SetText(QStringLiteral("x"));
    // The short tip and text and the 2500 timeout appear in every expected line; hiding the
    // balloon after each request keeps the next request from being taken as a duplicate.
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
