/*
 * Tests conversion between UTF-8 and the Windows-1250 code page: round trips, Polish letters and
 * euro, and '?' for anything unmappable or malformed.
 */
#include "protocol/codepage.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    // Every byte from 1 to 255 must come back unchanged, so each one maps to a distinct UTF-8
    // sequence.
    EXPECT_EQ(utf8ToCp1250(cp1250ToUtf8(all)), all);
}

TEST(CodePage, PolishLettersHaveTheirWindowsBytes) {
    EXPECT_EQ(utf8ToCp1250("Przełączniki"), "Prze\xB3\xB9\x63zniki");
    EXPECT_EQ(utf8ToCp1250("ĄĆĘŁŃÓŚŹŻąćęłńóśźż"),
              "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    EXPECT_EQ(cp1250ToUtf8("Domy\x9Cln\xB9"), "Domyślną");
    EXPECT_EQ(cp1250ToUtf8("\x80"), "€");
}

TEST(CodePage, WhatTheCodePageCannotHoldBecomesQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* cp1250;
    } cases[] = {
        {"日本", "??"},     // outside the code page
        {"a😀b", "a?b"},     // four-byte sequence
        {"x\xC3", "x?"},    // cut short
        {"\xFF\xFE", "??"}, // not UTF-8 at all
        {"\xC0\xAF", "?"},  // overlong form of '/'
        {"\xE2\x82", "?"},  // truncated euro sign
    };
    // A malformed sequence gives a single '?', as with "\xC0\xAF". Two bytes that are each invalid
    // give two.
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
}

} // namespace
} // namespace telvorin
