#include "server/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace telvorin {
namespace {

NorrikOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "norrik");
    return parseNorrikCommandLine(args);
}

struct PortCase {
    std::vector<const char*> args;
    std::uint16_t port;
};

TEST(NorrikCommandLine, PortRules) {
    const PortCase cases[] = {
        {{}, 10002},
        {{"-port", "80"}, 80},
        {{"-port", "16"}, 16},
        {{"-port", "65535"}, 65535},
        {{"-port", "15"}, 10002},
        {{"-port", "0"}, 10002},
        {{"-port", "65536"}, 10002},
        {{"-port", "-1"}, 10002},
        {{"-port", "5000abc"}, 5000},
        {{"-port", "abc"}, 10002},
        {{"-port", "  +8080"}, 8080},
        {{"-port", "4294977296"}, 10002}, // 2^32 + 10000 must not wrap into range
        {{"-port", "99999999999999999999999"}, 10002},
        {{"-port", "5000", "-port", "3"}, 10002}, // only the last value counts
        {{"-PORT", "5000"}, 10002},               // options are case-sensitive
        {{"-port"}, 10002},                       // no value: skipped
        {{"junk", "-port", "6000", "more"}, 6000},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        EXPECT_EQ(parse(c.args).port, c.port) << shown;
    }
}

TEST(NorrikCommandLine, PasswordRules) {
    EXPECT_EQ(parse({}).password, "");
    EXPECT_EQ(parse({"-password", "a", "-password", "b"}).password, "b");
    // "-password" takes whatever follows, even another option; its value is then skipped.
    const auto swallowed = parse({"-password", "-port", "5000"});
    EXPECT_EQ(swallowed.password, "-port");
    EXPECT_EQ(swallowed.port, 10002);
    // An unquoted blank on the command line leaves only the first word.
    EXPECT_EQ(parse({"-password", "my", "secret"}).password, "my");
    EXPECT_EQ(parse({"-password"}).password, "");
    EXPECT_EQ(parse({"-password", "Zażółć"}).password, "Za\xBF\xF3\xB3\xE6");
    EXPECT_EQ(parse({"-password", std::string(1500, 'p').c_str()}).password.size(), 1023u);
}

TEST(NorrikCommandLine, RemembersWhichArgumentsHoldThePassword) {
    EXPECT_EQ(parse({"-port", "1", "-password", "a", "-password", "b"}).secretArguments,
              (std::vector<int>{4, 6}));
}

TEST(NorrikCommandLine, SourcesRepeatAndHelpIsRecognised) {
    const auto options = parse({"-source", "demo", "-source", "script:-", "--help"});
    EXPECT_EQ(options.sources, (std::vector<std::string>{"demo", "script:-"}));
    EXPECT_TRUE(options.help);
    EXPECT_FALSE(parse({"-help"}).help);
}

} // namespace
} // namespace telvorin
