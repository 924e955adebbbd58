#include "support/process.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::Process;

// Told before anything needs a display, so that no display is needed to be told.
TEST(DastrelCommandLine, AnUnknownLanguageGivesTheUsageAndStatus2) {
    test::ScopedEnv noX("DISPLAY", nullptr);
    test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"--lang"}, "dastrel: --lang needs a LANG"},
        {{"--lang", "de"}, "dastrel: unknown language 'de' (available: en, pl)"},
    };
    for (const auto& c : cases) {
        Process dastrel("dastrel", c.args, true, true);
        ASSERT_EQ(dastrel.wait(), 2) << c.told;
        const std::string output = dastrel.output();
        EXPECT_TRUE(output.starts_with(c.told + "\n\nUsage: dastrel ")) << output;
    }

    Process help("dastrel", {"--help"}, true);
    EXPECT_EQ(help.wait(), 0);
    EXPECT_NE(help.output().find("--lang LANG     the language of the dialog for this run: en, pl"),
              std::string::npos)
        << help.output();
}

} // namespace
} // namespace telvorin
