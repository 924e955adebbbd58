// GoogleTest main for tests on a real X desktop: starts a private one (Xvfb, compositor,
// tray host; or with TELVORIN_BARE_DESKTOP the X server alone, the tests starting the
// rest), then a QApplication on it. Listing the tests starts nothing.
#include "support/private_desktop.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

#ifdef TELVORIN_BARE_DESKTOP
    telvorin::test::PrivateDesktop desktop(telvorin::test::PrivateDesktop::Parts::ServerOnly);
#else
    telvorin::test::PrivateDesktop desktop;
#endif
    if (!desktop.ready()) {
        std::cerr << "No private desktop: " << desktop.problem() << '\n';
        return 1;
    }
    ::setenv("DISPLAY", desktop.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The tray must be the XEmbed one of our tray host, never a StatusNotifier host that
    // some session bus may know of.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/telvorin-test-bus", 1);
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
