#include "action_codec.h"

namespace telvorin {
namespace {

const std::array<const char*, 5> kKindTexts = {
    "Symulacja klawiatury", "Symulacja myszy", "Uruchomienie aplikacji",
    "Zmiana przełącznika",  "Użycie funkcji",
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

QString actionKindText(ActionKind kind) {
    switch (kind) {
    case ActionKind::Keyboard:
        return QString::fromUtf8(kKindTexts[0]);
    case ActionKind::Mouse:
        return QString::fromUtf8(kKindTexts[1]);
    case ActionKind::Launch:
        return QString::fromUtf8(kKindTexts[2]);
    case ActionKind::SwitchChange:
        return QString::fromUtf8(kKindTexts[3]);
    case ActionKind::Function:
        return QString::fromUtf8(kKindTexts[4]);
    case ActionKind::None:
        break;
    }
    return {};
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
    "Lewy przycisk myszy: naciśnięcie",
    "Lewy przycisk myszy: puszczenie",
    "Lewy przycisk myszy: kliknięcie",
    "Środkowy przycisk myszy: naciśnięcie",
    "Środkowy przycisk myszy: puszczenie",
    "Środkowy przycisk myszy: kliknięcie",
    "Prawy przycisk myszy: naciśnięcie",
    "Prawy przycisk myszy: puszczenie",
    "Prawy przycisk myszy: kliknięcie",
    "Pierwszy dodatkowy przycisk myszy: naciśnięcie",
    "Pierwszy dodatkowy przycisk myszy: puszczenie",
    "Pierwszy dodatkowy przycisk myszy: kliknięcie",
    "Drugi dodatkowy przycisk myszy: naciśnięcie",
    "Drugi dodatkowy przycisk myszy: puszczenie",
    "Drugi dodatkowy przycisk myszy: kliknięcie",
    "Rolka w górę: dużo",
    "Rolka w górę: mało",
    "Rolka w dół: dużo",
    "Rolka w dół: mało",
    "Ruch myszą: N",
    "Ruch myszą: NE",
    "Ruch myszą: E",
    "Ruch myszą: SE",
    "Ruch myszą: S",
    "Ruch myszą: SW",
    "Ruch myszą: W",
    "Ruch myszą: NW",
    "Ciągły ruch myszą: N",
    "Ciągły ruch myszą: NE",
    "Ciągły ruch myszą: E",
    "Ciągły ruch myszą: SE",
    "Ciągły ruch myszą: S",
    "Ciągły ruch myszą: SW",
    "Ciągły ruch myszą: W",
    "Ciągły ruch myszą: NW",
    "Ciągły ruch myszą: zatrzymanie",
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

const std::array<const char*, 9> kSwitchTargets = {"A", "B", "C", "D",        "E",
                                                   "F", "G", "H", "Wszystkie"};
const std::array<const char*, 3> kSwitchModes = {"(Ustaw)", "(Skasuj)", "(Zamień)"};

namespace {

QString switchModeText(SwitchMode mode) {
    return QString::fromUtf8(kSwitchModes[static_cast<std::size_t>(mode)]);
}

} // namespace

QString encodeSwitchChange(const SwitchChange& change) {
    std::size_t target = kSwitchTargets.size() - 1; // all of them
    for (std::size_t i = 0; i < 8; ++i) {
        if (change.mask == 1u << i)
            target = i;
    }
    return QString::fromUtf8(kSwitchTargets[target]) + u' ' + switchModeText(change.mode);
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
    "Pokazanie stanu przełączników",
    "Ponowne uruchomienie systemu",
    "Przełączenie aplikacji na następną",
    "Przełączenie aplikacji na poprzednią",
    "Przełączenie wyświetlania komunikatów (OSD)",
    "Wylogowanie użytkownika",
    "Zamknięcie programu",
    "Zamknięcie systemu",
    "Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu",
    "Zatrzymanie sprawdzenia zdarzeń",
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

} // namespace telvorin
