/*
 * Checks the KeyNames table that the key menus are built from. Its rows must fall into contiguous
 * groups in a fixed order with fixed sizes, 175 rows in all, and the captions in KeyGroups must
 * equal the group names after the first, nameless group. Separator rows must have code 0 and all
 * other rows a nonzero code, and a few named keys are checked against their codes.
 */
#include "client/engine/key_names.h"

#include <gtest/gtest.h>

#include <QString>

#include <map>

namespace telvorin {
namespace {

TEST(KeyNameTable, GroupsStandTogetherInMenuOrder) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"", 13},
        {"Przeglądarka internetowa", 7},
        {"Odtwarzacz multimedialny", 7},
        {"OEM", 14},
        {"IME", 12},
        {"Klawisze aplikacji", 4},
        {"Klawisze dodatkowe", 8},
        {"Klawisze myszy", 5},
        {"Klawisze specjalne", 10},
        {"Klawisze nawigacyjne", 6},
        {"Klawisze systemowe", 4},
        {"Klawisze przełączające", 3},
        {"Klawisze numeryczne", 17},
        {"Klawisze funkcyjne", 25},
        {"Strzałki", 4},
        {"0 - 9", 10},
        {"A - Z", 26},
    };
    std::vector<std::pair<std::string, int>> groups;
    // A new entry starts whenever the group name changes between neighbouring rows, so a group
    // split into two runs would show up twice and fail the comparison.
    for (const auto& key : KeyNames) {
        if (groups.empty() || groups.back().first != key.Group)
            groups.emplace_back(key.Group, 0);
        ++groups.back().second;
    }
    EXPECT_EQ(groups, expected);

    // The captions marked for translation are those of the rows.
    std::vector<std::string> captions(KeyGroups.begin(), KeyGroups.end());
    std::vector<std::string> ofRows;
    // Starts at 1 because the first group has an empty name and no caption.
    for (std::size_t i = 1; i < groups.size(); ++i)
        ofRows.push_back(groups[i].first);
    EXPECT_EQ(captions, ofRows);
}

TEST(KeyNameTable, SeparatorsHaveNoCodeAndEveryOtherRowHasOne) {
    int separators = 0;
    for (const auto& key : KeyNames) {
        if (key.isSeparator()) {
            ++separators;
            EXPECT_EQ(key.Code, 0);
        } else {
            EXPECT_NE(key.Code, 0) << key.Name;
        }
    }
    // Exactly three rows in the whole table are separators.
    EXPECT_EQ(separators, 3);
}

TEST(KeyNameTable, SpotChecks) {
    std::map<std::string, int> byName;
    // Keys are "Group/Name", with names kept exactly as written, spaces included, as in " - ".
    for (const auto& key : KeyNames)
        byName[std::string(key.Group) + "/" + key.Name] = key.Code;
    // operator[] inserts 0 for a missing key, so a misspelt name fails as a zero code rather than
    // stopping the test.
    EXPECT_EQ(byName["Klawisze systemowe/Windows lewy"], 0x5B);
    EXPECT_EQ(byName["Klawisze systemowe/Windows prawy"], 0x5C);
    EXPECT_EQ(byName["OEM/Ogólnego przeznaczenia (`~)"], 0xC0);
    EXPECT_EQ(byName["OEM/Ogólnego przeznaczenia ('\")"], 0xDE);
    EXPECT_EQ(byName["Klawisze numeryczne/ - "], 0x6D);
    EXPECT_EQ(byName["Klawisze aplikacji/Odtwarzacz multimedialny"], 0xB5);
    EXPECT_EQ(byName["Klawisze funkcyjne/F24"], 0x87);
    EXPECT_EQ(byName["A - Z/Z"], 0x5A);
}

} // namespace
} // namespace telvorin
