/*
 * Checks how the norrik command line is parsed and how the password is chosen and read. The parser
 * handles -port range checks, repeated -password and -source values, and --help. Password sources
 * rank as file, then environment variable, then -password. A password file gives its first line,
 * and is refused when its mode lets others in or its text is not UTF-8. samePassword matches exact
 * bytes only. parse prepends a program name as argv would, and writePasswordFile makes each file
 * inside a TempDir with chosen mode bits.
 */
#include "server/command_line.h"
#include "server/password_file.h"
#include "support/norrik_server.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

namespace telvorin {
namespace {

// With the program name at index 0, the indices in secretArguments line up with argv. For example,
// in "-port 1 -password a -password b" the values a and b sit at 4 and 6.
NorrikOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "norrik");
    return parseNorrikCommandLine(args);
}

struct PortCase {
    std::vector<const char*> args;
    std::uint16_t port;
};

TEST(NorrikCommandLine, PortRules) {
    // The default is 10002, and only 16 to 65535 is accepted. Anything outside that falls back to
    // the default instead of being clamped or wrapped. The number comes from leading digits after
    // blanks and a plus sign, and trailing text is ignored ("5000abc" gives 5000). Because the
    // last -port wins, "-port 5000 -port 3" ends on 3, which is too small, and so gives the
    // default.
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
        // The arguments joined with blanks, printed only when a case fails so the failing case can
        // be told apart.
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
    // Because "-port" was eaten as the password, "5000" is only stray text and the port stays at
    // its default.
    EXPECT_EQ(swallowed.port, 10002);
    // An unquoted blank on the command line leaves only the first word.
    EXPECT_EQ(parse({"-password", "my", "secret"}).password, "my");
    EXPECT_EQ(parse({"-password"}).password, "");
    // The argument does not come back as the UTF-8 literal typed here but as the shorter byte
    // string shown, so parsing changes the argument's encoding.
    EXPECT_EQ(parse({"-password", "Zażółć"}).password, "Za\xBF\xF3\xB3\xE6");
    // Values longer than 1023 bytes are cut: 1500 bytes in gives 1023 out.
    EXPECT_EQ(parse({"-password", std::string(1500, 'p').c_str()}).password.size(), 1023u);
}

TEST(NorrikCommandLine, RemembersWhichArgumentsHoldThePassword) {
    // Both -password values are recorded by argv index, including the earlier one that the later
    // one overrides.
    EXPECT_EQ(parse({"-port", "1", "-password", "a", "-password", "b"}).secretArguments,
              (std::vector<int>{4, 6}));
}

TEST(NorrikCommandLine, SourcesRepeatAndHelpIsRecognised) {
    // Repeated -source values are all kept, in order. Only the two-dash --help sets help, as the
    // "-help" check below shows.
    const auto options = parse({"-source", "demo", "-source", "script:-", "--help"});
    EXPECT_EQ(options.sources, (std::vector<std::string>{"demo", "script:-"}));
    EXPECT_TRUE(options.help);
    EXPECT_FALSE(parse({"-help"}).help);
}

std::string writePasswordFile(const test::TempDir& dir, const char* name, const std::string& text,
                              mode_t mode = 0600) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
}

// A -password-file wins whatever its position on the command line. A set, non-empty environment
// variable beats -password, and an empty one counts as unset. With nothing given, the password is
// "".
TEST(NorrikPassword, FileThenEnvironmentThenCommandLine) {
    test::TempDir dir;
    const auto file = writePasswordFile(dir, "password", "z pliku\n");
    struct Case {
        std::vector<const char*> args;
        const char* environment; // null: not set
        std::string password;
    } cases[] = {
        {{"-password", "arg"}, nullptr, "arg"},
        {{"-password", "arg"}, "env", "env"},
        {{"-password", "arg"}, "", "arg"},
        {{"-password", "arg", "-password-file", file.c_str()}, "env", "z pliku"},
        {{"-password-file", file.c_str(), "-password", "arg"}, nullptr, "z pliku"},
        {{}, "Zażółć", "Za\xBF\xF3\xB3\xE6"},
        {{}, nullptr, ""},
    };
    for (const auto& c : cases) {
        test::ScopedEnv environment(kPasswordVariable, c.environment);
        auto options = parse(c.args);
        std::string error;
        // choosePassword fills options.password from the chosen source and reports failure through
        // error. ASSERT stops at the first case that cannot choose.
        ASSERT_TRUE(choosePassword(options, error)) << error;
        EXPECT_EQ(options.password, c.password) << (c.environment ? c.environment : "(unset)");
    }
}

// Only the first line is kept, and only its line end ("\n" or "\r\n") is stripped. Leading and
// trailing blanks, tabs and non-ASCII spaces stay part of the password. An empty file and a file
// holding just a newline both give "".
TEST(NorrikPassword, FileGivesItsFirstLineWithEveryBlankButTheLineEnd) {
    test::TempDir dir;
    struct Case {
        std::string text;
        std::string password;
    } cases[] = {
        {"K4m\n", "K4m"},
        {"K4m", "K4m"},
        {"K4m\r\nsecond line\n", "K4m"},
        {" ala ma kota \t\n", " ala ma kota \t"},
        {"kot\u00a0\n", "kot\u00a0"}, // a non-breaking space
        {"kot\u2003\n", "kot\u2003"}, // an em space
        {"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto path = writePasswordFile(dir, "password", c.text);
        std::string error;
        EXPECT_EQ(readPasswordFile(path, error), c.password) << c.text;
    }
}

TEST(NorrikPassword, OnlyTheExactPasswordMatches) {
    const struct {
        std::string_view candidate;
        std::string_view password;
        bool same;
    } cases[] = {
        {"K4m", "K4m", true},    {"", "", true},        {"K4", "K4m", false},
        {"K4mx", "K4m", false},  {"k4m", "K4m", false}, {"", "K4m", false},
        {"K4m", "", false},      {"K4n", "K4m", false}, {"\xBF", "\xBF", true},
        {"\xBF", "\xBE", false},
    };
    // Comparison is by bytes: case, a missing or extra trailing byte, and empty against non-empty
    // all make a mismatch, and non-ASCII bytes are compared like any other.
    for (const auto& c : cases)
        EXPECT_EQ(samePassword(c.candidate, c.password), c.same)
            << c.candidate << " / " << c.password;
}

TEST(NorrikPassword, FileOthersMayReadIsRefusedWithTheWayOut) {
    test::TempDir dir;
    // Any group or other permission bit, read or write alike, makes the file refused. The error
    // quotes the chmod 600 command with the path in single quotes. Owner-only 0600 and 0400 read
    // normally.
    for (const mode_t mode : {0644, 0640, 0604, 0620, 0602}) {
        const auto path = writePasswordFile(dir, "password", "K4m\n", mode);
        std::string error;
        EXPECT_EQ(readPasswordFile(path, error), std::nullopt) << std::oct << mode;
        EXPECT_NE(error.find("chmod 600 '" + path + "'"), std::string::npos) << error;
    }
    for (const mode_t mode : {0600, 0400}) {
        const auto path = writePasswordFile(dir, "password", "K4m\n", mode);
        std::string error;
        EXPECT_EQ(readPasswordFile(path, error), "K4m") << std::oct << mode;
    }
    std::string error;
    // A missing password file makes choosePassword fail even though -password is also given, and
    // the error names the missing path.
    auto options = parse({"-password", "arg", "-password-file", dir.file("missing").c_str()});
    EXPECT_FALSE(choosePassword(options, error));
    EXPECT_NE(error.find(dir.file("missing")), std::string::npos) << error;
}

// The file is UTF-8, as every text file of the desktop; one saved in Windows-1250 would
// otherwise give a password that can never match.
TEST(NorrikPassword, FileThatIsNotUtf8IsRefusedSayingSo) {
    test::TempDir dir;
    // Each of these texts holds a byte sequence that is not valid UTF-8 within the first line, so
    // each is refused and the error says "not UTF-8".
    for (const std::string text : {"Zaż\xF3\xB3\xE6\n", "kot\xC5\n", "\xB3\n"}) {
        const auto path = writePasswordFile(dir, "password", text);
        std::string error;
        EXPECT_EQ(readPasswordFile(path, error), std::nullopt) << text;
        EXPECT_NE(error.find("not UTF-8"), std::string::npos) << error;
    }
    // Only the first line counts, and a long line cut inside a character still reads.
    const std::string longLine(4095, 'a');
    // In the first case the invalid byte is on the second line, so it is never checked. In the
    // second, 4095 'a's plus a two-byte letter is cut inside that letter; the password is just the
    // 4095 'a's, with the partial character dropped rather than the file refused.
    const std::string cases[][2] = {{"Zażółć\n\xB3\n", "Zażółć"}, {longLine + "ł\n", longLine}};
    for (const auto& [text, password] : cases) {
        std::string error;
        EXPECT_EQ(readPasswordFile(writePasswordFile(dir, "password", text), error), password)
            << error;
    }
}

} // namespace
} // namespace telvorin
