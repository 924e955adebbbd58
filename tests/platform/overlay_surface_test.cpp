#include "platform/overlay_surface.h"
#include "platform/wlroots_input.h"
#include "support/private_sway.h"
#include "support/private_weston.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/screen_pixels.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <regex>
#include <vector>

namespace telvorin {
namespace {

using test::PrivateSway;
using test::TypedText;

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
    return test::pixelsWhere(screen, [&](QColor pixel) {
        return std::abs(pixel.red() - colour.red()) <= 2 &&
               std::abs(pixel.green() - colour.green()) <= 2 &&
               std::abs(pixel.blue() - colour.blue()) <= 2;
    });
}

// Waits until sway shows `colour` just on `wanted` (nowhere, when empty).
void expectShown(const PrivateSway& sway, QColor colour, const QRect& wanted) {
    QRect found;
    EXPECT_TRUE(test::waitUntil([&] {
        found = whereIs(sway.screenshot(), colour);
        return found == wanted;
    })) << "wanted "
        << wanted << ", found " << found;
}

// The rectangle an image of `size` takes `right` and `bottom` pixels from the screen's
// bottom right corner.
QRect cornered(QSize size, int right, int bottom) {
    return {PrivateSway::kWidth - right - size.width(),
            PrivateSway::kHeight - bottom - size.height(), size.width(), size.height()};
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

    overlay->show(opaque.image(), 75, 75);
    EXPECT_TRUE(overlay->shown());
    expectShown(sway, red, cornered({120, 40}, 75, 75));

    overlay->show(halfBlue.image(), 10, 20);
    expectShown(sway, blended, cornered({200, 60}, 10, 20));
    EXPECT_TRUE(whereIs(sway.screenshot(), red).isEmpty());

    overlay->hide();
    EXPECT_FALSE(overlay->shown());
    expectShown(sway, blended, QRect());

    overlay->show(opaque.image(), 75, 75);
    expectShown(sway, red, cornered({120, 40}, 75, 75));
}

// On an output of scale 2 the image keeps its own pixels, the distances count twice, and an
// odd size is made even with transparent pixels at the right and bottom.
TEST(OverlaySurface, DrawsInTheOutputsOwnPixelsOnAScaledOutput) {
    PrivateSway sway("output HEADLESS-1 scale 2", PrivateSway::XWayland::Off);
    ASSERT_TRUE(sway.ready()) << sway.problem();
    const auto overlay = OverlaySurface::create(sway.waylandDisplay());
    ASSERT_NE(overlay, nullptr);
    const Plain opaque(241, 81, 0xFFFF0000);
    overlay->show(opaque.image(), 75, 75, 2);
    expectShown(sway, QColor(255, 0, 0),
                {PrivateSway::kWidth - 2 * 75 - 242, PrivateSway::kHeight - 2 * 75 - 82, 241, 81});
}

// The left-button presses a terminal reports (SGR form), as its cells' column and row.
std::vector<std::pair<int, int>> leftPresses(const std::string& text) {
    static const std::regex press("\x1b\\[<0;(\\d+);(\\d+)M");
    std::vector<std::pair<int, int>> cells;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), press);
         it != std::sregex_iterator(); ++it)
        cells.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return cells;
}

// Over a native program with the focus, the image takes neither the keys nor the mouse:
// a click on it and the keys typed meanwhile reach the program below.
TEST(OverlaySurface, LeavesTheKeysAndTheMouseToTheProgramBelow) {
    PrivateSway sway({}, PrivateSway::XWayland::Off);
    ASSERT_TRUE(sway.ready()) << sway.problem();
    test::OnSway session(sway);
    // The seat's keyboard and mouse, there before the program starts, as a session's are.
    const auto input = WlrootsInput::create(sway.waylandDisplay());
    ASSERT_NE(input, nullptr);
    QTemporaryDir folder;
    TypedText typed(TypedText::Terminal::Foot, folder.path().toStdString(), true);
    ASSERT_TRUE(typed.waitReady(sway));
    const auto overlay = OverlaySurface::create(sway.waylandDisplay());
    ASSERT_NE(overlay, nullptr);
    const Plain opaque(200, 100, 0xFFFF0000);
    const QRect placed = cornered({200, 100}, 75, 75);
    overlay->show(opaque.image(), 75, 75);
    ASSERT_TRUE(
        test::waitUntil([&] { return whereIs(sway.screenshot(), QColor(255, 0, 0)) == placed; }));

    const auto click = [&] {
        input->pressButton(MouseButton::Left);
        input->releaseButton(MouseButton::Left);
    };
    // Into the top left corner, wherever the pointer starts; then a click there for where
    // the terminal's cells are, and one in the middle of the image.
    input->move(-2 * PrivateSway::kWidth, -2 * PrivateSway::kHeight);
    input->move(100, 100);
    click();
    input->move(placed.center().x() - 100, placed.center().y() - 100);
    click();
    input->pressKey(0x45); // E, to end
    input->releaseKey(0x45);
    ASSERT_TRUE(typed.waitFor("e")) << typed.text();
    const auto presses = leftPresses(typed.text());
    ASSERT_EQ(presses.size(), 2u) << typed.text();
    // The image's middle lies more than five times as far in as the first click, both ways.
    EXPECT_GT(presses[1].first, 5 * presses[0].first);
    EXPECT_GT(presses[1].second, 5 * presses[0].second);
    EXPECT_EQ(sway.focusedWindow().value("app_id").toString(), "foot");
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
