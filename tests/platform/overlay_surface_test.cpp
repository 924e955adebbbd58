#include "platform/overlay_surface.h"
#include "support/private_sway.h"
#include "support/private_weston.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace telvorin {
namespace {

using test::PrivateSway;

// An image of one premultiplied colour.
struct Plain {
    std::vector<std::uint32_t> pixels;
    int width;
    int height;

    Plain(int w, int h, std::uint32_t colour)
        : pixels(static_cast<std::size_t>(w) * h, colour), width(w), height(h) {}
    ArgbPixels image() const { return {pixels.data(), width, height, width * 4}; }
};

// Where `screen` has pixels of `colour`, give or take rounding; empty when nowhere.
QRect whereIs(const QImage& screen, QColor colour) {
    QRect found;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= 2 &&
                std::abs(pixel.green() - colour.green()) <= 2 &&
                std::abs(pixel.blue() - colour.blue()) <= 2)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The rectangle an image of `size` takes `right` and `bottom` pixels from the screen's
// bottom right corner.
QRect cornered(QSize size, int right, int bottom) {
    return {PrivateSway::kWidth - right - size.width(),
            PrivateSway::kHeight - bottom - size.height(), size.width(), size.height()};
}

std::string place(const QRect& rect) {
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" +
           std::to_string(rect.x()) + "+" + std::to_string(rect.y());
}

// On sway's overlay layer: in the corner at the distances asked for, blended by its
// alpha, replaced in place by the next image of another size, gone when hidden, and back
// on the next show.
TEST(OverlaySurface, ShowsReplacesAndHidesItsImageOnSway) {
    PrivateSway sway({}, PrivateSway::XWayland::Off);
    ASSERT_TRUE(sway.ready()) << sway.problem();
    const auto overlay = OverlaySurface::create(sway.waylandDisplay());
    ASSERT_NE(overlay, nullptr);
    const QImage empty = sway.screenshot();
    ASSERT_FALSE(empty.isNull()) << "grim took no screenshot";
    const QColor background = empty.pixelColor(0, 0);

    const QColor red(255, 0, 0);
    const Plain opaque(120, 40, 0xFFFF0000);
    // Blue at half opacity, premultiplied.
    const Plain halfBlue(200, 60, 0x80000080);
    const QColor blended(background.red() * 127 / 255, background.green() * 127 / 255,
                         0x80 + background.blue() * 127 / 255);
    ASSERT_TRUE(whereIs(empty, red).isEmpty());

    const auto waitShown = [&](QColor colour, const QRect& wanted) {
        QRect found;
        const bool there = test::waitUntil([&] {
            found = whereIs(sway.screenshot(), colour);
            return found == wanted;
        });
        EXPECT_TRUE(there) << "wanted " << place(wanted) << ", found " << place(found);
    };

    overlay->show(opaque.image(), 75, 75);
    EXPECT_TRUE(overlay->shown());
    waitShown(red, cornered({120, 40}, 75, 75));

    overlay->show(halfBlue.image(), 10, 20);
    waitShown(blended, cornered({200, 60}, 10, 20));
    EXPECT_TRUE(whereIs(sway.screenshot(), red).isEmpty());

    overlay->hide();
    EXPECT_FALSE(overlay->shown());
    waitShown(blended, QRect());

    overlay->show(opaque.image(), 75, 75);
    waitShown(red, cornered({120, 40}, 75, 75));
}

// Where it cannot be, there is none: no compositor, or one without a layer shell.
TEST(OverlaySurface, IsNoneWithoutACompositorOrItsLayerShell) {
    QTemporaryDir folder;
    EXPECT_EQ(OverlaySurface::create(folder.filePath("wayland-9").toStdString()), nullptr);

    test::PrivateWeston weston;
    ASSERT_TRUE(weston.ready()) << weston.problem();
    EXPECT_EQ(OverlaySurface::create(weston.waylandDisplay()), nullptr);
}

} // namespace
} // namespace telvorin
