/*
 * Tests the text forms that actions take in event rows. Key sequences are read as [+XX] and [-XX]
 * tokens and written back with two upper-case hex digits. Mouse commands are decoded from every
 * text the wizard offers, and launch parameters, switch changes and system function names are
 * decoded and encoded. The round-trip test checks that each encoder's output decodes to the value
 * it started from, and that stored texts written as the wizard would write them come back
 * unchanged. Action kind and function names match only letter for letter.
 */
#include "client/engine/action_codec.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

// The expected texts hold Polish letters, so each literal is read as UTF-8 rather than Latin-1.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Decoding keeps every token read before the first bad one and drops that one and all that follow,
// so a spoiled sequence replays only its good prefix.
TEST(KeySequence, ReadsTokensUntilTheFirstBadOne) {
    struct Case {
        const char* parameter;
        std::vector<KeyToken> tokens;
    } cases[] = {
        {"[+11][+43][-43][-11]", {{0x11, true}, {0x43, true}, {0x43, false}, {0x11, false}}},
        {"[41]", {{0x41, true}}}, // no sign: a press
        {"[*41]", {}},            // another character stays and spoils the code
        {"x[+0D]yy [-0d]z", {{0x0D, true}, {0x0D, false}}}, // text between tokens is skipped
        {"[+10][+00][-10]", {{0x10, true}}},                // 0 ends the replay
        {"[+10][+G1][-10]", {{0x10, true}}},                // not hexadecimal ends it too
        {"[+10][+][-10]", {{0x10, true}}},                  // so does an empty code
        {"[+141]", {{0x41, true}}},                         // low 8 bits of a wider code
        {"[+0000000041]", {{0x41, true}}},                  // leading zeros still fit 32 bits
        {"[+100000041]", {}},                               // more than 32 bits counts as 0
        {"[+10][", {{0x10, true}}},
        {"[+10][+", {{0x10, true}}},
        {"[+10][+41", {{0x10, true}}},
        {"", {}},
        {"Enter", {}},
    };
    // The parameter is streamed into the failure message, so a failing case names its own input.
    for (const auto& c : cases)
        EXPECT_EQ(decodeKeySequence(u8(c.parameter)), c.tokens) << c.parameter;
}

// Every code is written as two upper-case hex digits, with a leading zero below 0x10.
TEST(KeySequence, TokensAreUpperCaseHexWithTwoDigits) {
    EXPECT_EQ(keyTokenText(0x0D, true), "[+0D]");
    EXPECT_EQ(keyTokenText(0xAF, false), "[-AF]");
    EXPECT_EQ(keyTokenText(0x41, true), "[+41]");
}

// The wizard's list is laid out by index: 0 to 14 are five buttons times three actions, 15 to 18
// are wheel turns, 19 to 26 are single steps in eight directions, 27 to 34 are continuous moves in
// the same directions, and 35 stops the continuous move.
TEST(MouseCommandText, EveryWizardTextDecodes) {
    using T = MouseCommand::Type;
    // Each text is checked plain and with the " (x2)" suffix, which must decode to a repeat of 2
    // instead of 1.
    for (int doubled = 0; doubled < 2; ++doubled) {
        for (std::size_t i = 0; i < kMouseCommandTexts.size(); ++i) {
            const QString text = encodeMouseCommand(i, doubled);
            EXPECT_EQ(text, u8(kMouseCommandTexts[i]) + (doubled ? " (x2)" : ""));
            const auto command = decodeMouseCommand(text);
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(command.repeat, doubled ? 2 : 1);
            if (i < 15) {
                EXPECT_EQ(command.type, T::Button);
                // Index 7, for example, gives button 7 / 3 = 2 and action 7 % 3 = 1.
                EXPECT_EQ(command.button, static_cast<MouseButton>(i / 3));
                EXPECT_EQ(command.buttonAction, static_cast<ButtonAction>(i % 3));
            } else if (i < 19) {
                EXPECT_EQ(command.type, T::Wheel);
                static const int kWheel[] = {120, 40, -120, -40};
                // i = 17 picks kWheel[2], a turn of -120.
                EXPECT_EQ(command.wheel, kWheel[i - 15]);
            } else {
                // N, NE, E, SE, S, SW, W, NW
                static const int kDx[] = {0, 1, 1, 1, 0, -1, -1, -1};
                static const int kDy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
                const bool step = i < 27;
                EXPECT_EQ(command.type, step ? T::Step : T::Continuous);
                // Steps and continuous moves share the direction table: i = 20 and i = 28 both
                // give direction 1, north-east.
                const std::size_t direction = (i - 19) % 8;
                // (35 - 19) % 8 is 0, north, but index 35 is the stop text, so it carries no
                // direction at all.
                if (i == 35) {
                    EXPECT_TRUE(command.stop);
                    EXPECT_EQ(command.dx, 0);
                    EXPECT_EQ(command.dy, 0);
                } else {
                    EXPECT_FALSE(command.stop);
                    // A step moves four units and a continuous move one: i = 20 gives dx 4 and dy
                    // -4, i = 28 gives dx 1 and dy -1.
                    EXPECT_EQ(command.dx, kDx[direction] * (step ? 4 : 1));
                    EXPECT_EQ(command.dy, kDy[direction] * (step ? 4 : 1));
                }
            }
        }
    }
}

// Opposite directions in one text cancel to 0, the prefix is matched with its exact letter case, a
// stop text that names a direction still decodes as a stop, and a button text naming both press
// and release decodes as Release.
TEST(MouseCommandText, OddTexts) {
    EXPECT_EQ(decodeMouseCommand(u8("Ruch myszą: NS")).dy, 0);
    EXPECT_EQ(decodeMouseCommand(u8("Ruch myszą: EW")).dx, 0);
    EXPECT_EQ(decodeMouseCommand(u8("ruch myszą: N")).type, MouseCommand::Type::None);
    EXPECT_EQ(decodeMouseCommand(u8("Nic")).type, MouseCommand::Type::None);
    EXPECT_TRUE(decodeMouseCommand(u8("Ciągły ruch myszą: zatrzymanie NE")).stop);
    EXPECT_EQ(decodeMouseCommand(u8("Lewy przycisk myszy: naciśnięcie, puszczenie")).buttonAction,
              ButtonAction::Release);
}

// Only the first " * ", with a blank on each side, splits file from parameters; later separators
// stay in the parameters, and an asterisk without blanks stays part of the file name.
TEST(LaunchParameterText, SplitsAtTheFirstSeparator) {
    struct Case {
        const char* parameter;
        const char* file;
        const char* parameters;
    } cases[] = {
        {"/usr/bin/vlc", "/usr/bin/vlc", ""},
        {"/usr/bin/vlc * --fullscreen", "/usr/bin/vlc", "--fullscreen"},
        {"a * b * c", "a", "b * c"},
        {"a*b", "a*b", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto launch = decodeLaunchParameter(u8(c.parameter));
        EXPECT_EQ(launch.file, u8(c.file));
        EXPECT_EQ(launch.parameters, u8(c.parameters));
    }
}

// Targets A to H map to bits 0 to 7, so C gives 0x04. "Wszystkie" and an unknown letter both give
// 0xFF. A text with no mode decodes as Toggle, and with two modes the first one counts.
TEST(SwitchChangeText, TargetAndState) {
    struct Case {
        const char* parameter;
        std::uint8_t mask;
        SwitchMode mode;
    } cases[] = {
        {"A (Ustaw)", 0x01, SwitchMode::Set},
        {"H (Skasuj)", 0x80, SwitchMode::Reset},
        {"C (Zamień)", 0x04, SwitchMode::Toggle},
        {"Wszystkie (Ustaw)", 0xFF, SwitchMode::Set},
        {"Wszystkie (Zamień)", 0xFF, SwitchMode::Toggle},
        {"X (Skasuj)", 0xFF, SwitchMode::Reset},
        {"B", 0xFF, SwitchMode::Toggle},
        {"E (Ustaw) (Skasuj)", 0x10, SwitchMode::Set},
    };
    for (const auto& c : cases) {
        const auto change = decodeSwitchChange(u8(c.parameter));
        EXPECT_EQ(change.mask, c.mask) << c.parameter;
        EXPECT_EQ(change.mode, c.mode) << c.parameter;
    }
}

// What the wizard writes is read back as it was meant, and a stored text as the wizard
// would write it comes back unchanged.
TEST(ActionCodec, StoredTextsRoundTrip) {
    const struct {
        std::vector<KeyToken> tokens;
        const char* text;
    } keys[] = {
        {{{0x11, true}, {0x43, true}, {0x43, false}, {0x11, false}}, "[+11][+43][-43][-11]"},
        {{{0x0D, true}, {0x0D, false}}, "[+0D][-0D]"},
        {{}, ""},
    };
    // Each stored text must be exactly what the encoder writes and decode to the same tokens; the
    // empty sequence maps to the empty text.
    for (const auto& c : keys) {
        EXPECT_EQ(encodeKeySequence(c.tokens), u8(c.text));
        EXPECT_EQ(decodeKeySequence(u8(c.text)), c.tokens) << c.text;
    }

    const struct {
        LaunchParameter launch;
        const char* text;
    } launches[] = {
        {{"/usr/bin/vlc", ""}, "/usr/bin/vlc"},
        {{"/usr/bin/vlc", "--fullscreen"}, "/usr/bin/vlc * --fullscreen"},
        {{"a", "b * c"}, "a * b * c"},
        {{QString::fromUtf8("/home/łucja/gra"), "-x"}, "/home/łucja/gra * -x"},
        {{"", ""}, ""},
    };
    // The Polish letters in the path check that the launch text round-trips as Unicode.
    for (const auto& c : launches) {
        EXPECT_EQ(encodeLaunchParameter(c.launch), u8(c.text));
        EXPECT_EQ(decodeLaunchParameter(u8(c.text)), c.launch) << c.text;
    }

    const struct {
        SwitchChange change;
        const char* text;
    } switches[] = {
        {{0x01, SwitchMode::Set}, "A (Ustaw)"},
        {{0x02, SwitchMode::Reset}, "B (Skasuj)"},
        {{0x80, SwitchMode::Toggle}, "H (Zamień)"},
        {{0xFF, SwitchMode::Set}, "Wszystkie (Ustaw)"},
        {{0xFF, SwitchMode::Reset}, "Wszystkie (Skasuj)"},
        {{0xFF, SwitchMode::Toggle}, "Wszystkie (Zamień)"},
    };
    for (const auto& c : switches) {
        EXPECT_EQ(encodeSwitchChange(c.change), u8(c.text));
        EXPECT_EQ(decodeSwitchChange(u8(c.text)), c.change) << c.text;
    }
    // Every target index and mode must survive encoding then decoding: indices 0 to 7 are single
    // bits, so i = 3 gives 0x08, and any later index is the all-switches mask 0xFF.
    for (std::size_t i = 0; i < kSwitchTargets.size(); ++i) {
        for (SwitchMode mode : {SwitchMode::Set, SwitchMode::Reset, SwitchMode::Toggle}) {
            const SwitchChange change{static_cast<std::uint8_t>(i < 8 ? 1u << i : 0xFFu), mode};
            EXPECT_EQ(decodeSwitchChange(encodeSwitchChange(change)), change) << i;
        }
    }

    EXPECT_EQ(encodeSystemFunction(SystemFunction::ShowSwitchState),
              u8("Pokazanie stanu przełączników"));
    EXPECT_EQ(encodeSystemFunction(SystemFunction::Stop), u8("Zatrzymanie sprawdzenia zdarzeń"));
    EXPECT_EQ(encodeSystemFunction(SystemFunction::None), "");
    // kFunctionNames[i] names function i + 1, since value 0 is None and encodes as the empty text.
    for (std::size_t i = 0; i < kFunctionNames.size(); ++i) {
        const auto function = static_cast<SystemFunction>(i + 1);
        EXPECT_EQ(decodeSystemFunction(encodeSystemFunction(function)), function);
        EXPECT_EQ(encodeSystemFunction(decodeSystemFunction(u8(kFunctionNames[i]))),
                  u8(kFunctionNames[i]));
    }
}

// A kind name that differs only in letter case or a trailing blank is None. So is a function name
// that differs from a stored one by a single word.
TEST(ActionTexts, KindsAndFunctionsMatchOnlyExactly) {
    EXPECT_EQ(actionKindFromText(u8("Symulacja klawiatury")), ActionKind::Keyboard);
    EXPECT_EQ(actionKindFromText(u8("Użycie funkcji")), ActionKind::Function);
    EXPECT_EQ(actionKindFromText(u8("symulacja klawiatury")), ActionKind::None);
    EXPECT_EQ(actionKindFromText(u8("Symulacja klawiatury ")), ActionKind::None);
    EXPECT_EQ(decodeSystemFunction(u8("Zatrzymanie sprawdzenia zdarzeń")), SystemFunction::Stop);
    EXPECT_EQ(decodeSystemFunction(u8("Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu")),
              SystemFunction::StopAfterNext);
    EXPECT_EQ(decodeSystemFunction(u8("Zatrzymanie sprawdzania zdarzeń")), SystemFunction::None);
    EXPECT_EQ(decodeSystemFunction(u8("Zamknięcie systemu")), SystemFunction::Shutdown);
}

} // namespace
} // namespace telvorin
