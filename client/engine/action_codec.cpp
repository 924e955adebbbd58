#include "action_codec.h"

#include <QCoreApplication>

#include <optional>

namespace telvorin {
namespace {

// The stored texts are marked for translation where they stand, under this context: lists
// show their translations, files keep them.
constexpr const char* kShownContext = "Actions";

QString shown(const char* stored) {
    return QCoreApplication::translate(kShownContext, stored);
}

const std::array<const char*, 5> kKindTexts = {
    QT_TRANSLATE_NOOP("Actions", "Symulacja klawiatury"),
    QT_TRANSLATE_NOOP("Actions", "Symulacja myszy"),
    QT_TRANSLATE_NOOP("Actions", "Uruchomienie aplikacji"),
    QT_TRANSLATE_NOOP("Actions", "Zmiana przełącznika"),
    QT_TRANSLATE_NOOP("Actions", "Użycie funkcji"),
};

// One or more hexadecimal digits and nothing else, fitting 32 bits; anything else is 0.
std::uint32_t hexValue(QStringView text) {
    if (text.isEmpty())
        return 0;
    std::uint64_t value = 0;
    for (QChar c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return 0;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<std::uint32_t>(value);
}

// Change of each axis for the capital letters N, S, E and W found in `direction`.
void directionSteps(const QString& direction, int& dx, int& dy) {
    dx = (direction.contains(u'E') ? 1 : 0) - (direction.contains(u'W') ? 1 : 0);
    dy = (direction.contains(u'S') ? 1 : 0) - (direction.contains(u'N') ? 1 : 0);
}

} // namespace

namespace {

// The kind's place in the table above; none for ActionKind::None.
std::optional<std::size_t> kindIndex(ActionKind kind) {
    if (kind == ActionKind::None)
        return std::nullopt;
    return static_cast<std::size_t>(kind) - static_cast<std::size_t>(ActionKind::Keyboard);
}

} // namespace

QString actionKindText(ActionKind kind) {
    const auto index = kindIndex(kind);
    return index ? QString::fromUtf8(kKindTexts[*index]) : QString();
}

QString shownActionKind(ActionKind kind) {
    const auto index = kindIndex(kind);
    return index ? shown(kKindTexts[*index]) : QString();
}

ActionKind actionKindFromText(const QString& text) {
    for (auto kind : {ActionKind::Keyboard, ActionKind::Mouse, ActionKind::Launch,
                      ActionKind::SwitchChange, ActionKind::Function}) {
        if (text == actionKindText(kind))
            return kind;
    }
    return ActionKind::None;
}

std::vector<KeyToken> decodeKeySequence(const QString& parameter) {
    std::vector<KeyToken> tokens;
    QStringView rest(parameter);
    while (true) {
        const auto open = rest.indexOf(u'[');
        if (open < 0)
            break;
        rest = rest.mid(open + 1);
        if (rest.isEmpty())
            break;
        bool press = true;
        if (rest.front() == u'+' || rest.front() == u'-') {
            press = rest.front() == u'+';
            rest = rest.mid(1);
        }
        const auto close = rest.indexOf(u']');
        if (close < 0)
            break;
        const auto code = static_cast<std::uint8_t>(hexValue(rest.left(close)) & 0xFF);
        if (code == 0)
            break;
        tokens.push_back({code, press});
        rest = rest.mid(close + 1);
    }
    return tokens;
}

QString keyTokenText(std::uint8_t code, bool press) {
    return QStringLiteral("[%1%2]")
        .arg(QChar(press ? u'+' : u'-'))
        .arg(static_cast<uint>(code), 2, 16, QChar(u'0'))
        .toUpper();
}

QString encodeKeySequence(const std::vector<KeyToken>& tokens) {
    QString sequence;
    for (const KeyToken& token : tokens)
        sequence += keyTokenText(token.code, token.press);
    return sequence;
}

const std::array<const char*, 36> kMouseCommandTexts = {
    QT_TRANSLATE_NOOP("Actions", "Lewy przycisk myszy: naciśnięcie"),
    QT_TRANSLATE_NOOP("Actions", "Lewy przycisk myszy: puszczenie"),
    QT_TRANSLATE_NOOP("Actions", "Lewy przycisk myszy: kliknięcie"),
    QT_TRANSLATE_NOOP("Actions", "Środkowy przycisk myszy: naciśnięcie"),
    QT_TRANSLATE_NOOP("Actions", "Środkowy przycisk myszy: puszczenie"),
    QT_TRANSLATE_NOOP("Actions", "Środkowy przycisk myszy: kliknięcie"),
    QT_TRANSLATE_NOOP("Actions", "Prawy przycisk myszy: naciśnięcie"),
    QT_TRANSLATE_NOOP("Actions", "Prawy przycisk myszy: puszczenie"),
    QT_TRANSLATE_NOOP("Actions", "Prawy przycisk myszy: kliknięcie"),
    QT_TRANSLATE_NOOP("Actions", "Pierwszy dodatkowy przycisk myszy: naciśnięcie"),
    QT_TRANSLATE_NOOP("Actions", "Pierwszy dodatkowy przycisk myszy: puszczenie"),
    QT_TRANSLATE_NOOP("Actions", "Pierwszy dodatkowy przycisk myszy: kliknięcie"),
    QT_TRANSLATE_NOOP("Actions", "Drugi dodatkowy przycisk myszy: naciśnięcie"),
    QT_TRANSLATE_NOOP("Actions", "Drugi dodatkowy przycisk myszy: puszczenie"),
    QT_TRANSLATE_NOOP("Actions", "Drugi dodatkowy przycisk myszy: kliknięcie"),
    QT_TRANSLATE_NOOP("Actions", "Rolka w górę: dużo"),
    QT_TRANSLATE_NOOP("Actions", "Rolka w górę: mało"),
    QT_TRANSLATE_NOOP("Actions", "Rolka w dół: dużo"),
    QT_TRANSLATE_NOOP("Actions", "Rolka w dół: mało"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: N"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: NE"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: E"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: SE"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: S"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: SW"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: W"),
    QT_TRANSLATE_NOOP("Actions", "Ruch myszą: NW"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: N"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: NE"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: E"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: SE"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: S"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: SW"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: W"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: NW"),
    QT_TRANSLATE_NOOP("Actions", "Ciągły ruch myszą: zatrzymanie"),
};

QString encodeMouseCommand(std::size_t text, bool twice) {
    return QString::fromUtf8(kMouseCommandTexts.at(text)) +
           (twice ? QString::fromLatin1(kDoubleMarker) : QString());
}

MouseCommand decodeMouseCommand(const QString& parameter) {
    struct Prefix {
        const char* text;
        MouseCommand::Type type;
        MouseButton button;
    };
    static const Prefix kPrefixes[] = {
        {"Lewy przycisk myszy:", MouseCommand::Type::Button, MouseButton::Left},
        {"Środkowy przycisk myszy:", MouseCommand::Type::Button, MouseButton::Middle},
        {"Prawy przycisk myszy:", MouseCommand::Type::Button, MouseButton::Right},
        {"Pierwszy dodatkowy przycisk myszy:", MouseCommand::Type::Button, MouseButton::Extra1},
        {"Drugi dodatkowy przycisk myszy:", MouseCommand::Type::Button, MouseButton::Extra2},
        {"Rolka w", MouseCommand::Type::Wheel, MouseButton::Left},
        {"Ruch myszą: ", MouseCommand::Type::Step, MouseButton::Left},
        {"Ciągły ruch myszą: ", MouseCommand::Type::Continuous, MouseButton::Left},
    };
    MouseCommand command;
    // The marker counts without its blank, wherever it stands.
    command.repeat = parameter.contains(QString::fromLatin1(kDoubleMarker).trimmed()) ? 2 : 1;
    for (const auto& prefix : kPrefixes) {
        const QString text = QString::fromUtf8(prefix.text);
        if (!parameter.startsWith(text))
            continue;
        command.type = prefix.type;
        command.button = prefix.button;
        const QString rest = parameter.mid(text.size());
        switch (prefix.type) {
        case MouseCommand::Type::Button:
            if (parameter.contains(u"puszczenie"))
                command.buttonAction = ButtonAction::Release;
            else if (parameter.contains(QString::fromUtf8("naciśnięcie")))
                command.buttonAction = ButtonAction::Press;
            else
                command.buttonAction = ButtonAction::Click;
            break;
        case MouseCommand::Type::Wheel: {
            const int size = parameter.contains(QString::fromUtf8("mało")) ? 40 : 120;
            command.wheel = parameter.contains(QString::fromUtf8("dół")) ? -size : size;
            break;
        }
        case MouseCommand::Type::Step:
            directionSteps(rest, command.dx, command.dy);
            command.dx *= 4;
            command.dy *= 4;
            break;
        case MouseCommand::Type::Continuous:
            directionSteps(rest, command.dx, command.dy);
            command.stop = rest.contains(u"zatrzymanie");
            break;
        case MouseCommand::Type::None:
            break;
        }
        return command;
    }
    return command;
}

QString encodeLaunchParameter(const LaunchParameter& launch) {
    if (launch.parameters.isEmpty())
        return launch.file;
    return launch.file + QString::fromLatin1(kLaunchSeparator) + launch.parameters;
}

LaunchParameter decodeLaunchParameter(const QString& parameter) {
    const QString separator = QString::fromLatin1(kLaunchSeparator);
    const auto at = parameter.indexOf(separator);
    if (at < 0)
        return {parameter, {}};
    return {parameter.left(at), parameter.mid(at + separator.size())};
}

const std::array<const char*, 9> kSwitchTargets = {
    "A", "B", "C", "D", "E", "F", "G", "H", QT_TRANSLATE_NOOP("Actions", "Wszystkie")};
const std::array<const char*, 3> kSwitchModes = {
    QT_TRANSLATE_NOOP("Actions", "(Ustaw)"),
    QT_TRANSLATE_NOOP("Actions", "(Skasuj)"),
    QT_TRANSLATE_NOOP("Actions", "(Zamień)"),
};

namespace {

QString switchModeText(SwitchMode mode) {
    return QString::fromUtf8(kSwitchModes[static_cast<std::size_t>(mode)]);
}

} // namespace

namespace {

// The target's place in the list: one switch's, else all of them.
std::size_t switchTarget(std::uint8_t mask) {
    for (std::size_t i = 0; i < 8; ++i) {
        if (mask == 1u << i)
            return i;
    }
    return kSwitchTargets.size() - 1;
}

} // namespace

QString encodeSwitchChange(const SwitchChange& change) {
    return QString::fromUtf8(kSwitchTargets[switchTarget(change.mask)]) + u' ' +
           switchModeText(change.mode);
}

SwitchChange decodeSwitchChange(const QString& parameter) {
    SwitchChange change;
    for (std::size_t i = 0; i < 8; ++i) {
        if (parameter.contains(QString::fromUtf8(kSwitchTargets[i]) + u' ')) {
            change.mask = static_cast<std::uint8_t>(1u << i);
            break;
        }
    }
    if (parameter.contains(switchModeText(SwitchMode::Set)))
        change.mode = SwitchMode::Set;
    else if (parameter.contains(switchModeText(SwitchMode::Reset)))
        change.mode = SwitchMode::Reset;
    else
        change.mode = SwitchMode::Toggle;
    return change;
}

const std::array<const char*, 10> kFunctionNames = {
    QT_TRANSLATE_NOOP("Actions", "Pokazanie stanu przełączników"),
    QT_TRANSLATE_NOOP("Actions", "Ponowne uruchomienie systemu"),
    QT_TRANSLATE_NOOP("Actions", "Przełączenie aplikacji na następną"),
    QT_TRANSLATE_NOOP("Actions", "Przełączenie aplikacji na poprzednią"),
    QT_TRANSLATE_NOOP("Actions", "Przełączenie wyświetlania komunikatów (OSD)"),
    QT_TRANSLATE_NOOP("Actions", "Wylogowanie użytkownika"),
    QT_TRANSLATE_NOOP("Actions", "Zamknięcie programu"),
    QT_TRANSLATE_NOOP("Actions", "Zamknięcie systemu"),
    QT_TRANSLATE_NOOP("Actions", "Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu"),
    QT_TRANSLATE_NOOP("Actions", "Zatrzymanie sprawdzenia zdarzeń"),
};

QString encodeSystemFunction(SystemFunction function) {
    if (function == SystemFunction::None)
        return {};
    return QString::fromUtf8(kFunctionNames[static_cast<std::size_t>(function) - 1]);
}

SystemFunction decodeSystemFunction(const QString& parameter) {
    for (std::size_t i = 0; i < kFunctionNames.size(); ++i) {
        if (parameter == QString::fromUtf8(kFunctionNames[i]))
            return static_cast<SystemFunction>(i + 1);
    }
    return SystemFunction::None;
}

QString shownMouseCommand(std::size_t text) {
    return shown(kMouseCommandTexts.at(text));
}

QString shownSwitchTarget(std::size_t target) {
    return shown(kSwitchTargets.at(target));
}

QString shownSystemFunction(SystemFunction function) {
    if (function == SystemFunction::None)
        return {};
    return shown(kFunctionNames[static_cast<std::size_t>(function) - 1]);
}

QString shownActionKind(const QString& stored) {
    const ActionKind kind = actionKindFromText(stored);
    return kind == ActionKind::None ? stored : shownActionKind(kind);
}

QString shownParameter(const QString& kind, const QString& parameter) {
    switch (actionKindFromText(kind)) {
    case ActionKind::Mouse: {
        const QString marker = QString::fromLatin1(kDoubleMarker);
        const bool twice = parameter.endsWith(marker);
        const QString command = twice ? parameter.chopped(marker.size()) : parameter;
        for (std::size_t i = 0; i < kMouseCommandTexts.size(); ++i) {
            if (command == QString::fromUtf8(kMouseCommandTexts[i]))
                return shownMouseCommand(i) + (twice ? marker : QString());
        }
        return parameter;
    }
    case ActionKind::SwitchChange: {
        // Only the texts the wizard writes; any other reads as something it does not say.
        const SwitchChange change = decodeSwitchChange(parameter);
        if (encodeSwitchChange(change) != parameter)
            return parameter;
        return shownSwitchTarget(switchTarget(change.mask)) + u' ' +
               shown(kSwitchModes[static_cast<std::size_t>(change.mode)]);
    }
    case ActionKind::Function: {
        const SystemFunction function = decodeSystemFunction(parameter);
        return function == SystemFunction::None ? parameter : shownSystemFunction(function);
    }
    case ActionKind::Keyboard:
    case ActionKind::Launch:
    case ActionKind::None:
        break;
    }
    return parameter;
}

} // namespace telvorin
