#include "client/actions/action_codec.h"

#include <gtest/gtest.h>

namespace telvorin {
namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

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
    for (const auto& c : cases)
        EXPECT_EQ(decodeKeySequence(u8(c.parameter)), c.tokens) << c.parameter;
}

TEST(KeySequence, TokensAreUpperCaseHexWithTwoDigits) {
    EXPECT_EQ(keyTokenText(0x0D, true), "[+0D]");
    EXPECT_EQ(keyTokenText(0xAF, false), "[-AF]");
    EXPECT_EQ(keyTokenText(0x41, true), "[+41]");
}

TEST(MouseCommandText, EveryWizardTextDecodes) {
    using T = MouseCommand::Type;
    for (int doubled = 0; doubled < 2; ++doubled) {
        for (std::size_t i = 0; i < kMouseCommandTexts.size(); ++i) {
            QString text = u8(kMouseCommandTexts[i]);
            if (doubled)
                text += kDoubleMarker;
            const auto command = decodeMouseCommand(text);
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(command.repeat, doubled ? 2 : 1);
            if (i < 15) {
                EXPECT_EQ(command.type, T::Button);
                EXPECT_EQ(command.button, static_cast<MouseButton>(i / 3));
                EXPECT_EQ(command.buttonAction, static_cast<ButtonAction>(i % 3));
            } else if (i < 19) {
                EXPECT_EQ(command.type, T::Wheel);
                static const int kWheel[] = {120, 40, -120, -40};
                EXPECT_EQ(command.wheel, kWheel[i - 15]);
            } else {
                // N, NE, E, SE, S, SW, W, NW
                static const int kDx[] = {0, 1, 1, 1, 0, -1, -1, -1};
                static const int kDy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
                const bool step = i < 27;
                EXPECT_EQ(command.type, step ? T::Step : T::Continuous);
                const std::size_t direction = (i - 19) % 8;
                if (i == 35) {
                    EXPECT_TRUE(command.stop);
                    EXPECT_EQ(command.dx, 0);
                    EXPECT_EQ(command.dy, 0);
                } else {
                    EXPECT_FALSE(command.stop);
                    EXPECT_EQ(command.dx, kDx[direction] * (step ? 4 : 1));
                    EXPECT_EQ(command.dy, kDy[direction] * (step ? 4 : 1));
                }
            }
        }
    }
}

TEST(MouseCommandText, OddTexts) {
    EXPECT_EQ(decodeMouseCommand(u8("Ruch myszą: NS")).dy, 0);
    EXPECT_EQ(decodeMouseCommand(u8("Ruch myszą: EW")).dx, 0);
    EXPECT_EQ(decodeMouseCommand(u8("ruch myszą: N")).type, MouseCommand::Type::None);
    EXPECT_EQ(decodeMouseCommand(u8("Nic")).type, MouseCommand::Type::None);
    EXPECT_TRUE(decodeMouseCommand(u8("Ciągły ruch myszą: zatrzymanie NE")).stop);
    EXPECT_EQ(decodeMouseCommand(u8("Lewy przycisk myszy: naciśnięcie, puszczenie")).buttonAction,
              ButtonAction::Release);
}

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
