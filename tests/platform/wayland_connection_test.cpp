/*
 * Tests WaylandConnection against a private weston that each test starts itself. A test first
 * checks that weston is ready, then opens a connection either to weston's display name or, with no
 * name given, to the one in WAYLAND_DISPLAY. The connection reports the version of each global
 * weston offers and binds a global at the lower of the offered and the asked version. A missing
 * global binds to nothing.
 */
#include "platform/wayland_connection.h"
#include "support/private_weston.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <wayland-client.h>

namespace telvorin {
namespace {

// Whether `interface` is bound, and at the version asked for where the compositor offers
// more, else at the one it offers.
void expectBoundAtMost(WaylandConnection& connection, const wl_interface& interface,
                       std::uint32_t maxVersion) {
    // Read before binding so the expected version can be worked out. A result of 0 means weston
    // does not offer the interface.
    const std::uint32_t offered = connection.offeredVersion(interface.name);
    const auto bound = connection.bind<wl_proxy>(interface, maxVersion);
    if (offered == 0) {
        EXPECT_EQ(bound.proxy, nullptr) << interface.name;
        EXPECT_EQ(bound.version, 0u) << interface.name;
        return;
    }
    ASSERT_NE(bound.proxy, nullptr) << interface.name;
    // For example, if weston offered wl_compositor at 5, asking for 3 gives 3 and asking for 100
    // gives 5.
    EXPECT_EQ(bound.version, std::min(offered, maxVersion)) << interface.name;
    // The proxy's own version must match the one reported, so the reported number is the one
    // really bound.
    EXPECT_EQ(wl_proxy_get_version(bound.proxy), bound.version) << interface.name;
    // Each case frees its proxy, so no bound object carries over into the next case.
    wl_proxy_destroy(bound.proxy);
}

// weston offers the core globals and its own, none of wlroots' or KWin's.
TEST(WaylandConnection, BindsWhatTheCompositorOffersAtMostTheVersionAsked) {
    test::PrivateWeston weston;
    ASSERT_TRUE(weston.ready()) << weston.problem();
    const auto connection = WaylandConnection::open(weston.waylandDisplay());
    ASSERT_NE(connection, nullptr);

    // Only lower bounds are asserted, so a newer weston offering higher versions still passes.
    EXPECT_GE(connection->offeredVersion(wl_compositor_interface.name), 4u);
    EXPECT_GE(connection->offeredVersion(wl_shm_interface.name), 1u);
    EXPECT_EQ(connection->offeredVersion("zwlr_layer_shell_v1"), 0u);
    EXPECT_TRUE(connection->offersNameStartingWith("wl_"));
    EXPECT_FALSE(connection->offersNameStartingWith("org_kde_kwin_"));
    EXPECT_FALSE(connection->offersNameStartingWith("zwlr_"));

    struct Case {
        const wl_interface& interface;
        std::uint32_t maxVersion;
    };
    // A made-up interface stands for one not offered.
    static const wl_interface kNotOffered = {"zwlr_layer_shell_v1", 4, 0, nullptr, 0, nullptr};
    // wl_compositor is asked for below, within and above what weston offers, to exercise both
    // sides of the min.
    for (const Case& wanted : {Case{wl_compositor_interface, 1}, Case{wl_compositor_interface, 3},
                               Case{wl_compositor_interface, 100}, Case{wl_seat_interface, 5},
                               Case{wl_shm_interface, 1}, Case{kNotOffered, 4}})
        expectBoundAtMost(*connection, wanted.interface, wanted.maxVersion);

    // What was bound is usable: the compositor answers on the connection.
    EXPECT_GE(wl_display_roundtrip(connection->display()), 0);
}

// A path inside a fresh temporary folder names no socket, so nothing answers there whether the
// path is passed directly or through WAYLAND_DISPLAY.
TEST(WaylandConnection, OpensWaylandDisplayWhenNoneIsNamedAndIsNoneWithoutACompositor) {
    test::PrivateWeston weston;
    ASSERT_TRUE(weston.ready()) << weston.problem();
    {
        // The block ends this setting before the unreachable path is tried through the environment
        // below.
        const test::ScopedEnv display("WAYLAND_DISPLAY", weston.waylandDisplay().c_str());
        EXPECT_NE(WaylandConnection::open(), nullptr);
    }
    QTemporaryDir folder;
    EXPECT_EQ(WaylandConnection::open(folder.filePath("wayland-9").toStdString()), nullptr);
    const test::ScopedEnv display("WAYLAND_DISPLAY", folder.filePath("wayland-9").toUtf8().data());
    EXPECT_EQ(WaylandConnection::open(), nullptr);
}

} // namespace
} // namespace telvorin
