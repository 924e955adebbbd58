/*
 * Tests formatEventLine, which turns an event's function, parameters and action text into a
 * tab-separated line ending in CRLF, and splitEventLine, which cuts a line back into six fields.
 */
#include "protocol/event_line.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

struct LineCase {
    EventParams params;
    std::string line;
};

class EventLineFormat : public testing::TestWithParam<LineCase> {};

TEST_P(EventLineFormat, ChoosesTagAndFieldsByActionText) {
    EXPECT_EQ(formatEventLine(GetParam().params), GetParam().line);
}

// Cases show the matching is exact and case-sensitive. "recvplc" gives PLC2 with two fields, or
// PLC3 with the value for "Dim" or "Bright". "recvrf" gives RFC4 with four fields, and any other
// function gives ERR5 with five. Tab, CR and LF inside a parameter each become one space.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventLineFormat,
    testing::Values(
        LineCase{{"recvplc", "A1", "On", "x", "y", "z", "w"}, "PLC2:\tA1\tOn\r\n"},
        LineCase{{"recvplc", "A1", "Dim", "40", "", "", ""}, "PLC3:\tA1\tDim\t40\r\n"},
        LineCase{{"recvplc", "B", "Bright", "12", "", "", ""}, "PLC3:\tB\tBright\t12\r\n"},
        LineCase{{"recvplc", "A1", "dim", "40", "", "", ""}, "PLC2:\tA1\tdim\r\n"},
        LineCase{{"RECVPLC", "A1", "On", "", "", "", ""}, "ERR5:\tA1\tOn\t\t\t\r\n"},
        LineCase{{"recvplc ", "A1", "On", "", "", "", ""}, "ERR5:\tA1\tOn\t\t\t\r\n"},
        LineCase{{"recvrf", "C3", "Off", "0", "code", "five", "six"},
                 "RFC4:\tC3\tOff\t0\tcode\r\n"},
        LineCase{{"other", "1", "2", "3", "4", "5", "6"}, "ERR5:\t1\t2\t3\t4\t5\r\n"},
        LineCase{{"recvplc", "", "", "", "", "", ""}, "PLC2:\t\t\r\n"},
        // Polish letters travel in Windows-1250; what it cannot hold becomes '?'.
        LineCase{{"recvrf", "Pilot", "Głośniej", "1", "日", "", ""},
                 "RFC4:\tPilot\tG\xB3o\x9Cniej\t1\t?\r\n"},
        // Separators inside a parameter must not forge fields or lines at the clients.
        LineCase{{"recvrf", "A1\r\nRFC4:\tA2", "On\tOff", "0", "", "", ""},
                 "RFC4:\tA1  RFC4: A2\tOn Off\t0\t\r\n"},
        // A NUL ends a parameter, the action text and the function included.
        LineCase{{"recvrf", std::string("A1\0B", 4), "On", "0", "", "", ""},
                 "RFC4:\tA1\tOn\t0\t\r\n"},
        LineCase{{std::string("recvplc\0rf", 10), "A1", std::string("Dim\0x", 5), "40", "", "", ""},
                 "PLC3:\tA1\tDim\t40\r\n"}));

TEST(EventLineFormat, OverlongLineIsCutAndStillEndsWithCrLf) {
    const auto line = formatEventLine({"recvrf", std::string(2000, 'd'), "On", "0", "", "", ""});
    // The line is capped at 1023 bytes. The long parameter is cut so that CR lands at 1021 and LF
    // ends the line.
    ASSERT_EQ(line.size(), 1023u);
    EXPECT_TRUE(line.starts_with("RFC4:\tddd"));
    EXPECT_TRUE(line.ends_with("dd\r\n"));
    EXPECT_EQ(line.find('\r'), 1021u);
}

// Missing fields come back empty. Past the fifth tab nothing is split, so the sixth field keeps
// the rest of the line, tabs included.
TEST(EventLineSplit, CutsAtTabsIntoAtMostSixFields) {
    struct Case {
        std::string line;
        LineFields fields;
    } cases[] = {
        {"PLC2:\tA1\tOn", {"PLC2:", "A1", "On", "", "", ""}},
        {"RFC4:\tC3\tOff\t0\t", {"RFC4:", "C3", "Off", "0", "", ""}},
        {"", {"", "", "", "", "", ""}},
        {"a\tb\tc\td\te\tf\tg\th", {"a", "b", "c", "d", "e", "f\tg\th"}},
        {"\t\t", {"", "", "", "", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitEventLine(c.line), c.fields) << c.line;
}

} // namespace
} // namespace telvorin
