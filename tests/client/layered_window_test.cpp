/*
 * Tests the on-screen text window. Each test may write a "Klawisze.cfg" text map into a fresh
 * temporary folder, then builds a TLayeredWindow over that folder and sends it texts through
 * ShowText. The rendered image is compared with buildOsdImage drawn in the screen's font, and the
 * window's geometry, flags and title are checked. The timing tests rely on the window hiding
 * itself some time after each ShowText, while HideOsd hides it at once.
 */
#include "client/widgets/layered_window.h"
#include "support/qt_wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::waitUntil;

// An OSD reading "Klawisze.cfg" from a data folder of its own.
class LayeredWindowTest : public testing::Test {
protected:
    // Writes the bytes exactly as given, so each test controls its own line endings; if the file
    // cannot be opened, the helper stops before writing anything.
    void writeTextMap(const QByteArray& bytes) {
        QFile file(m_folder.filePath(QStringLiteral("Klawisze.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every test here hands TLayeredWindow the folder with a trailing slash.
    QString folder() const { return m_folder.path() + u'/'; }

    // The font follows the primary screen's vertical logical DPI, so the expected image is drawn
    // at the font size the window is expected to use.
    QFont screenFont() const {
        return osdFont(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }

    QTemporaryDir m_folder;
};

TEST_F(LayeredWindowTest, ShowsTheMappedTextInItsColoursNearTheBottomRightCorner) {
    // Map lines have the form "received=display"; the display side keeps its backslash and digit,
    // and the window must render them as buildOsdImage does.
    writeTextMap("A1=\\2Stop\r\nB2=\\5Wiatr\r\n");
    TLayeredWindow osd(folder());
    ASSERT_FALSE(osd.inert());
    EXPECT_FALSE(osd.shown());

    // The last two cases check that a text with no entry in the map is shown unchanged, even one
    // already written in the display form.
    const struct {
        const char* received;
        const char16_t* display;
    } cases[] = {
        {"A1", u"\\2Stop"},
        {"B2", u"\\5Wiatr"},
        {"C3", u"C3"},
        {"\\2Direct", u"\\2Direct"},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        osd.ShowText(QString::fromLatin1(c.received));
        const QImage expected = buildOsdImage(QString::fromUtf16(c.display), screenFont());
        EXPECT_EQ(osd.image(), expected);
        EXPECT_TRUE(osd.shown());
        const QWidget* window = osd.window();
        // The window's bottom-right corner sits 75 pixels in from the screen's. On a 1920x1080
        // screen at the origin with a 200x40 image, the top-left is (1920 - 75 - 200, 1080 - 75 -
        // 40) = (1645, 965). The code adds 1 to right() and bottom() because those are one less
        // than x plus width.
        EXPECT_EQ(window->geometry(), QRect(QPoint(screen.right() + 1 - 75 - expected.width(),
                                                   screen.bottom() + 1 - 75 - expected.height()),
                                            expected.size()));
    }
}

TEST_F(LayeredWindowTest, WithoutTheFileTextsAreShownAsTheyCome) {
    TLayeredWindow osd(folder());
    // Without the file the map is an empty list, and ShowText shows the received text as it is.
    EXPECT_EQ(osd.textMap(), QStringList());
    osd.ShowText(QStringLiteral("A1"));
    EXPECT_EQ(osd.image(), buildOsdImage(QStringLiteral("A1"), screenFont()));
}

TEST_F(LayeredWindowTest, EmptyDisplayTextShowsAnEmptyWindow) {
    writeTextMap("A1=\r\n");
    TLayeredWindow osd(folder());
    osd.ShowText(QStringLiteral("A1"));
    EXPECT_TRUE(osd.shown());
    // An empty display text still gives a 10 pixel wide image and a shown window, not a missing
    // one.
    EXPECT_EQ(osd.image().width(), 10);
}

TEST_F(LayeredWindowTest, WindowTakesNoFocusAndLetsTheMouseThrough) {
    TLayeredWindow osd(folder());
    const QWidget* window = osd.window();
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    for (const Qt::WindowType flag :
         {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
          Qt::WindowTransparentForInput, Qt::X11BypassWindowManagerHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Telvorin [OSD]"));
}

TEST_F(LayeredWindowTest, HiddenASecondAfterItWasShown) {
    TLayeredWindow osd(folder());
    osd.ShowText(QStringLiteral("A1"));
    EXPECT_TRUE(osd.shown());
    EXPECT_TRUE(waitUntil([&] { return !osd.shown(); }));
}

TEST_F(LayeredWindowTest, HideOsdHidesAtOnceForGood) {
    TLayeredWindow osd(folder());
    osd.ShowText(QStringLiteral("A1"));
    osd.HideOsd();
    EXPECT_FALSE(osd.shown());
    // Waiting 200 ms past the show time gives any timer left by ShowText the chance to fire; the
    // window must still be hidden afterwards.
    QTest::qWait(TLayeredWindow::kShowMs + 200);
    EXPECT_FALSE(osd.shown());
}

// A second text half a second after the first replaces it at once and stays a full second
// from its own showing: still shown after the first one's second has run out.
TEST_F(LayeredWindowTest, SecondTextReplacesTheFirstAndRestartsTheSecond) {
    writeTextMap("A1=First\r\nB2=Second\r\n");
    TLayeredWindow osd(folder());

    osd.ShowText(QStringLiteral("A1"));
    QElapsedTimer sinceFirst; // started after the first show: it runs behind its timer
    sinceFirst.start();
    QTest::qWait(500);
    ASSERT_TRUE(osd.shown());

    QElapsedTimer sinceSecond; // started before the second show: it runs ahead of its timer
    sinceSecond.start();
    osd.ShowText(QStringLiteral("B2"));
    EXPECT_EQ(osd.image(), buildOsdImage(QStringLiteral("Second"), screenFont()));
    EXPECT_TRUE(osd.shown());

    // Spins the event loop until 1100 ms have passed since just after the first show, so the first
    // show's timer has had at least that long to fire.
    while (!sinceFirst.hasExpired(1100))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const bool shown = osd.shown();
    // sinceSecond overstates the time since the second show. While it is under kShowMs, the second
    // deadline has surely not passed, so a hidden window could only be the first timer's doing.
    if (sinceSecond.elapsed() < TLayeredWindow::kShowMs)
        EXPECT_TRUE(shown) << "hidden by the first text's timer";
    else
        GTEST_SKIP() << "too slow to look between the two deadlines; nothing learnt";

    // The second text's own timer must still hide the window in the end.
    EXPECT_TRUE(waitUntil([&] { return !osd.shown(); }));
}

} // namespace
} // namespace telvorin
