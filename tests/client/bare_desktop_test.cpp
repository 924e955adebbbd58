// On a desktop that starts as the X server alone: the tests start and stop the tray host and
// the compositor while velmar runs, as a session does at logon or when a panel crashes.
#include "desktop_fixture.h"

#include "client/widgets/layered_window.h"

#include <QPushButton>

namespace telvorin {
namespace {

using test::centreOf;
using test::centreOfIcon;
using test::embeddedTrayIcon;
using test::waitUntil;
using test::XProbe;

test::PrivateDesktop& desktop() {
    return *test::PrivateDesktop::current();
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

class VelmarBeforeItsTray : public test::VelmarWindowOnDesktop {};

// At logon the panel and the autostart programs start together, so the notification area
// often comes after velmar.
TEST_F(VelmarBeforeItsTray, TheIconComesWithTheAreaAndTheWindowStaysWithinReach) {
    // No area yet: the window shows, and "OK" minimises it rather than hide it.
    ASSERT_TRUE(waitUntil([&] { return m_probe.placement(m_form->winId()).viewable; }));
    EXPECT_FALSE(m_form->trayIcon().Visible());
    auto* ok = m_form->findChild<QPushButton*>("Button1");
    ASSERT_NE(ok, nullptr);
    m_probe.click(centreOf(ok), 1);
    EXPECT_TRUE(waitUntil([&] { return m_form->isMinimized(); }));
    EXPECT_TRUE(m_form->isVisible());

    ASSERT_TRUE(desktop().startTrayHost());
    QWidget* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (icon = embeddedTrayIcon(m_probe)) != nullptr; }));
    EXPECT_TRUE(m_form->trayIcon().Visible());
    m_probe.click(centreOfIcon(m_probe, icon), 1);
    ASSERT_TRUE(waitUntil([&] { return m_form->isVisible() && !m_form->isMinimized(); }));
    ASSERT_TRUE(waitUntil([&] { return m_probe.placement(m_form->winId()).viewable; }));
    m_probe.click(centreOf(ok), 1);
    EXPECT_TRUE(waitUntil([&] { return !m_form->isVisible(); })) << "now \"OK\" hides it";

    // The panel goes away with the icon: the hidden window comes back, minimised.
    ASSERT_TRUE(desktop().stopTrayHost());
    EXPECT_TRUE(waitUntil([&] { return m_form->isVisible() && m_form->isMinimized(); }));
    EXPECT_FALSE(m_form->trayIcon().Visible());

    // A panel started anew gets the icon again.
    ASSERT_TRUE(desktop().startTrayHost());
    EXPECT_TRUE(waitUntil([&] { return embeddedTrayIcon(m_probe) != nullptr; }));
    EXPECT_TRUE(m_form->trayIcon().Visible());
}

// Without a compositor nothing blends a translucent window: it shows whatever its pixels
// hold, black around the letters, unless it is cut to them.
TEST(OsdAndCompositor, CutToItsLettersWithoutOneAndBlendedWithOne) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    const QColor backdrop(40, 80, 160);
    probe.coverScreen(backdrop);
    QTemporaryDir folder;
    TLayeredWindow osd(folder.path() + u'/');
    osd.ShowText(QStringLiteral("Telvorin"));
    const QImage image = osd.image();
    QPoint solid;
    for (int y = 0; y < image.height() && solid.isNull(); ++y)
        for (int x = 0; x < image.width() && solid.isNull(); ++x)
            if (qAlpha(image.pixel(x, y)) == 180)
                solid = QPoint(x, y);
    ASSERT_FALSE(solid.isNull());
    const QPoint clear(1, 1);
    ASSERT_EQ(qAlpha(image.pixel(clear)), 0);
    const QPoint corner(test::Desktop::kWidth - 75 - image.width(),
                        test::Desktop::kHeight - 75 - image.height());

    const QRgb letter = image.pixel(solid);
    const QColor inFull = QColor::fromRgba(qUnpremultiply(letter));
    const auto blend = [&](int premultiplied, int below) {
        return premultiplied + (255 - 180) * below / 255;
    };
    const QColor blended(blend(qRed(letter), backdrop.red()),
                         blend(qGreen(letter), backdrop.green()),
                         blend(qBlue(letter), backdrop.blue()));
    const auto shows = [&](const QColor& expectedLetter) {
        QColor seenLetter, seenClear;
        const bool seen = waitUntil([&] {
            // Shown again and again, so it stays while the screen catches up.
            osd.ShowText(QStringLiteral("Telvorin"));
            QCoreApplication::processEvents();
            seenLetter = probe.screenPixel(corner + solid);
            seenClear = probe.screenPixel(corner + clear);
            return near(seenLetter, expectedLetter) && near(seenClear, backdrop);
        });
        EXPECT_TRUE(seen) << "letter " << seenLetter.name().toStdString() << " expected "
                          << expectedLetter.name().toStdString() << ", clear "
                          << seenClear.name().toStdString();
    };

    {
        SCOPED_TRACE("without a compositor");
        shows(inFull);
    }
    ASSERT_TRUE(desktop().startCompositor());
    {
        SCOPED_TRACE("a compositor started");
        shows(blended);
    }
    ASSERT_TRUE(desktop().stopCompositor());
    {
        SCOPED_TRACE("the compositor gone");
        shows(inFull);
    }
}

} // namespace
} // namespace telvorin
