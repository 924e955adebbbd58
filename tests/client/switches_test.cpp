#include "client/engine/switches.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(Switches, ChangesKeepBothHalvesOfTheWordInStep) {
    SwitchState state;
    EXPECT_EQ(state.word(), 0xFF00);
    state.apply(decodeSwitchChange(u8("B (Ustaw)")));
    EXPECT_EQ(state.word(), 0xFD02);
    state.apply(decodeSwitchChange(u8("B (Ustaw)")));
    EXPECT_EQ(state.word(), 0xFD02);
    state.apply(decodeSwitchChange(u8("B (Skasuj)")));
    EXPECT_EQ(state.word(), 0xFF00);
    state.apply(decodeSwitchChange(u8("A (Ustaw)")));
    state.apply(decodeSwitchChange(u8("Wszystkie (Zamień)")));
    EXPECT_EQ(state.word(), 0x01FE);
    state.apply(decodeSwitchChange(u8("Wszystkie (Zamień)")));
    EXPECT_EQ(state.word(), 0xFE01);
    state.apply(decodeSwitchChange(u8("Wszystkie (Ustaw)")));
    EXPECT_EQ(state.word(), 0x00FF);
}

TEST(Switches, ConditionMatching) {
    struct Case {
        const char* condition;
        std::uint16_t state;
        bool holds;
    } cases[] = {
        {"", 0xFF00, true},     {"A", 0xFF00, false},  {"A", 0xFE01, true},
        {"a", 0xFF00, true},    {"aA", 0xFE01, false}, // both cases never match
        {"aA", 0xFF00, false},  {"Ax", 0xFE01, true},  // other characters are ignored
        {"HcA", 0x7E81, true},  {"cHA", 0x7E81, true}, // order does not matter
        {"HCA", 0x7E81, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conditionHolds(conditionMask(u8(c.condition)), c.state), c.holds)
            << c.condition << " " << std::hex << c.state;
}

TEST(Switches, ConditionLetterFromTheWizardBoxes) {
    EXPECT_EQ(SwitchConditionLetter(true, true, "", 'a', 'A'), "A");
    EXPECT_EQ(SwitchConditionLetter(true, false, "", 'a', 'A'), "A");
    EXPECT_EQ(SwitchConditionLetter(false, true, "", 'a', 'A'), "a");
    EXPECT_EQ(SwitchConditionLetter(false, false, "", 'a', 'A'), "");
}

TEST(Switches, StateText) {
    SwitchNames names = defaultSwitchNames();
    SwitchState state;
    EXPECT_EQ(state.describe(names), u8("Przełączniki []"));
    state.apply(decodeSwitchChange(u8("A (Ustaw)")));
    state.apply(decodeSwitchChange(u8("C (Ustaw)")));
    EXPECT_EQ(state.describe(names), u8("Przełączniki [A,C]"));

    // A blank reset name adds its blanks and no comma.
    SwitchNames blanks;
    blanks[3].reset = "   ";
    EXPECT_EQ(SwitchState().describe(blanks), u8("Przełączniki [   ]"));

    // A name ending in a comma keeps its own when it is the last one shown.
    SwitchNames comma;
    comma[0].reset = "Dzień";
    comma[7].reset = "Noc,";
    EXPECT_EQ(SwitchState().describe(comma), u8("Przełączniki [Dzień,Noc,]"));

    // Control characters count as blanks; the untrimmed name is what is shown.
    SwitchNames padded;
    padded[1].reset = " Tryb\t";
    padded[2].reset = "\t";
    EXPECT_EQ(SwitchState().describe(padded), u8("Przełączniki [ Tryb\t,\t]"));
}

} // namespace
} // namespace telvorin
