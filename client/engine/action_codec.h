#pragma once

#include "platform/input_backend.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The texts of a row's "Akcja" and "Parametr" columns are the stored form of its action;
// this is the one place that writes and reads them. They are Polish in every file whatever
// the language of the windows, which show their translations (the shown... functions).
namespace telvorin {

enum class ActionKind { None, Keyboard, Mouse, Launch, SwitchChange, Function };

// The five kind texts, in the order they are tried.
QString actionKindText(ActionKind kind);
ActionKind actionKindFromText(const QString& text);
QString shownActionKind(ActionKind kind);

// --- keyboard ---------------------------------------------------------------------------

struct KeyToken {
    std::uint8_t code; // Windows virtual-key code, never 0
    bool press;
    bool operator==(const KeyToken&) const = default;
};

// "[+11][+43][-43][-11]" and the like; replay stops at the first bad or zero code.
std::vector<KeyToken> decodeKeySequence(const QString& parameter);
// "[+0D]" / "[-41]": the token the wizard writes.
QString keyTokenText(std::uint8_t code, bool press);
QString encodeKeySequence(const std::vector<KeyToken>& tokens);

// --- mouse ------------------------------------------------------------------------------

enum class ButtonAction { Press, Release, Click };

struct MouseCommand {
    enum class Type { None, Button, Wheel, Step, Continuous };
    Type type = Type::None;
    MouseButton button = MouseButton::Left;
    ButtonAction buttonAction = ButtonAction::Click;
    int wheel = 0;      // 1/120 notch, positive away from the user
    int dx = 0, dy = 0; // Step: pixels; Continuous: change of the per-tick step
    bool stop = false;  // Continuous: stop the movement
    int repeat = 1;     // 2 with the " (x2)" marker
    bool operator==(const MouseCommand&) const = default;
};

// The 36 command texts, in the order the wizard offers them.
extern const std::array<const char*, 36> kMouseCommandTexts;
constexpr const char* kDoubleMarker = " (x2)";

// One of the texts above, by its place in the list, with the marker when done twice.
QString encodeMouseCommand(std::size_t text, bool twice);
QString shownMouseCommand(std::size_t text);
MouseCommand decodeMouseCommand(const QString& parameter);

// --- launch -----------------------------------------------------------------------------

constexpr const char* kLaunchSeparator = " * ";

struct LaunchParameter {
    QString file;
    QString parameters;
    bool operator==(const LaunchParameter&) const = default;
};
QString encodeLaunchParameter(const LaunchParameter& launch);
LaunchParameter decodeLaunchParameter(const QString& parameter);

// --- switch change ----------------------------------------------------------------------

enum class SwitchMode { Set, Reset, Toggle };

struct SwitchChange {
    std::uint8_t mask = 0xFF; // bit i for switch A + i
    SwitchMode mode = SwitchMode::Toggle;
    bool operator==(const SwitchChange&) const = default;
};

// Targets and states as the wizard lists them.
extern const std::array<const char*, 9> kSwitchTargets; // "A" .. "H", "Wszystkie"
// "(Ustaw)", "(Skasuj)", "(Zamień)": the texts of the modes in the order of SwitchMode.
extern const std::array<const char*, 3> kSwitchModes;

// `mask` is one switch's bit or all eight.
QString encodeSwitchChange(const SwitchChange& change);
// A target of the list above, as the wizard shows it.
QString shownSwitchTarget(std::size_t target);
SwitchChange decodeSwitchChange(const QString& parameter);

// --- system functions -------------------------------------------------------------------

enum class SystemFunction {
    None,
    ShowSwitchState,
    Reboot,
    NextApplication,
    PreviousApplication,
    ToggleOsd,
    LogOff,
    CloseApplication,
    Shutdown,
    StopAfterNext,
    Stop,
};

// The ten names, in the order the wizard lists them (the order of the enum above).
extern const std::array<const char*, 10> kFunctionNames;

QString encodeSystemFunction(SystemFunction function);
QString shownSystemFunction(SystemFunction function);
SystemFunction decodeSystemFunction(const QString& parameter);

// --- the event list ---------------------------------------------------------------------

// A row's "Akcja" and "Parametr" as the event list shows them: translated where they are
// texts of the tables above, as stored where they are not (key sequences, files, texts
// made by hand).
QString shownActionKind(const QString& stored);
QString shownParameter(const QString& kind, const QString& parameter);

} // namespace telvorin
