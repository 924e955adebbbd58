/*
 * Checks, against a table, which source specifications makeEventSource accepts: a source must come
 * back exactly when error stays empty. The cases show mochad with optional host and port, IPv6
 * hosts in brackets and ports 1 to 65535; lirc with a socket path no longer than a socket address
 * holds; cm11a and evdev needing a device; and the USB forms taking an optional bus:device pair,
 * each from 1 to 255. Names are case-sensitive.
 */
#include "server/event_source.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

TEST(SourceFactoryForms, RealSourcesAndTheirAddresses) {
    const std::pair<std::string, bool> cases[] = {
        {"mochad", true},
        {"mochad:192.168.1.5", true},
        {"mochad:x10box:1100", true},
        {"mochad:[::1]", true},
        {"mochad:[::1]:1099", true},
        {"mochad:", false},
        {"mochad::1099", false},
        {"mochad:host:", false},
        {"mochad:host:0", false},
        {"mochad:host:65536", false},
        {"mochad:host:10x", false},
        {"mochad:[::1", false},
        {"mochad:[::1]x", false},
        {"mochad:[[::1]]", false},
        {"mochadx", false},
        {"lirc", true},
        {"lirc:/run/lirc/lircd", true},
        {"lirc:", false},
        {"lirc:/" + std::string(200, 'a'), false}, // longer than a socket address holds
        {"cm11a:/dev/ttyS0", true},
        {"cm11a", false},
        {"cm11a:", false},
        {"CM11A:/dev/ttyS0", false},
        {"evdev:/dev/input/by-id/usb-flirc.tv_flirc-if01-event-kbd", true},
        {"evdev", false},
        {"evdev:", false},
        {"cm15a", true},
        {"cm19a", true},
        {"x10usb", true},
        {"cm19a:1:4", true},
        {"cm15a:001:004", true},
        {"x10usb:2:3", true},
        {"cm19a:", false},
        {"cm19a:1", false},
        {"cm19a:1:", false},
        {"cm19a:0:4", false},
        {"cm19a:1:256", false},
        {"cm19a:a:b", false},
        {"cm19a:1:4:5", false},
        {"cm19ax", false},
        {"CM19A", false},
    };
    for (const auto& [spec, known] : cases) {
        // A fresh string per case, so a message from an earlier rejection cannot make an accepted
        // case look failed.
        std::string error;
        const auto source = makeEventSource(spec, error);
        EXPECT_EQ(source != nullptr, known) << spec;
        EXPECT_EQ(error.empty(), known) << spec;
    }
}

} // namespace
} // namespace telvorin
