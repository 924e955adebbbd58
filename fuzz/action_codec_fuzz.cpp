// The action codec on whatever a row's "Parametr" holds in a file copied from another
// machine: every decoder takes any text, and what it reads is written back as it was read.

#include "fuzz_check.h"

#include "client/engine/action_codec.h"
#include "platform/launcher.h"

#include <QString>
#include <QStringList>

using namespace telvorin;

namespace {

// A word quoted so that a Windows program's C runtime reads it back as it is.
QString quotedForWindows(const QString& word) {
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

void checkKeys(const QString& text) {
    const std::vector<KeyToken> tokens = decodeKeySequence(text);
    for (const KeyToken& token : tokens)
        FUZZ_CHECK(token.code != 0);
    FUZZ_CHECK(decodeKeySequence(encodeKeySequence(tokens)) == tokens);
}

void checkMouse(const QString& text, std::uint8_t choice) {
    const MouseCommand command = decodeMouseCommand(text);
    FUZZ_CHECK(command.repeat == 1 || command.repeat == 2);
    // Whatever the text holds besides, one of the list's commands decodes as that command.
    const std::size_t index = choice % kMouseCommandTexts.size();
    const bool twice = (choice / kMouseCommandTexts.size()) % 2 == 1;
    const MouseCommand listed = decodeMouseCommand(encodeMouseCommand(index, twice));
    FUZZ_CHECK(listed.type != MouseCommand::Type::None);
    FUZZ_CHECK(listed.repeat == (twice ? 2 : 1));
    FUZZ_CHECK(decodeMouseCommand(encodeMouseCommand(index, twice) + text).type == listed.type);
}

void checkLaunch(const QString& text) {
    const LaunchParameter launch = decodeLaunchParameter(text);
    FUZZ_CHECK(decodeLaunchParameter(encodeLaunchParameter(launch)) == launch);
    // The parameters' words, quoted again, split into the same words.
    const QStringList words = splitWindowsArguments(launch.parameters);
    QStringList quoted;
    for (const QString& word : words)
        quoted += quotedForWindows(word);
    FUZZ_CHECK(splitWindowsArguments(quoted.join(u' ')) == words);
}

void checkSwitchesAndFunctions(const QString& text) {
    const SwitchChange change = decodeSwitchChange(text);
    FUZZ_CHECK(change.mask == 0xFF || (change.mask & (change.mask - 1)) == 0);
    FUZZ_CHECK(decodeSwitchChange(encodeSwitchChange(change)) == change);

    const SystemFunction function = decodeSystemFunction(text);
    if (function != SystemFunction::None)
        FUZZ_CHECK(encodeSystemFunction(function) == text);

    // The list shows every kind of row, stored by hand or by the wizard.
    for (int kind = 0; kind <= static_cast<int>(ActionKind::Function); ++kind) {
        const QString kindText = actionKindText(static_cast<ActionKind>(kind));
        shownParameter(kindText, text);
        shownActionKind(kindText);
    }
    const ActionKind kind = actionKindFromText(text);
    if (kind != ActionKind::None)
        FUZZ_CHECK(actionKindFromText(actionKindText(kind)) == kind);
    shownActionKind(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    checkKeys(text);
    checkMouse(text, choice);
    checkLaunch(text);
    checkSwitchesAndFunctions(text);
    return 0;
}
