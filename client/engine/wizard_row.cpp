/*
 * Turns the wizard's choices into the text columns of one event table row, each column from its
 * own helper.
 */
#include "wizard_row.h"

#include "switches.h"

namespace telvorin {

QString wizardParameter(const WizardChoices& choices) {
    switch (choices.kind) {
    case ActionKind::Keyboard:
        return choices.keySequence;
    case ActionKind::Mouse:
        return encodeMouseCommand(choices.mouseCommand, choices.twice);
    case ActionKind::Launch:
        return encodeLaunchParameter(choices.launch);
    case ActionKind::SwitchChange: {
        // The list holds A to H, then all of them.
        const std::size_t target = choices.switchTarget;
        // Index 8, the list's last entry, gives mask 0xFF, every switch at once; index 2 gives
        // 0x04, switch C.
        return encodeSwitchChange(
            {static_cast<std::uint8_t>(target < 8 ? 1u << target : 0xFFu), choices.switchMode});
    }
    case ActionKind::Function:
        return encodeSystemFunction(choices.function);
    case ActionKind::None:
        break;
    }
    return {};
}

QString wizardSwitchCondition(const WizardChoices& choices) {
    QString condition;
    for (std::size_t i = 0; i < choices.switches.size(); ++i) {
        const WizardChoices::SwitchBoxes& boxes = choices.switches[i];
        const auto letter = static_cast<char16_t>(i);
        // A switch with neither box ticked adds nothing. For example, C ticked reset and D ticked
        // set give "cD". With both boxes ticked, the upper-case letter wins.
        condition += SwitchConditionLetter(boxes.set, boxes.reset, QString(), QChar(u'a' + letter),
                                           QChar(u'A' + letter));
    }
    return condition;
}

EventRow wizardRow(const WizardChoices& choices) {
    EventRow row;
    row.texts[EventRow::Id] = choices.device;
    row.texts[EventRow::Switches] = wizardSwitchCondition(choices);
    row.texts[EventRow::Button] = choices.button;
    row.texts[EventRow::Action] = actionKindText(choices.kind);
    row.texts[EventRow::Parameter] = wizardParameter(choices);
    // Without the box ticked, the name column stays empty even if a name was typed.
    row.texts[EventRow::Name] = choices.named ? choices.name : QString();
    row.applications = ApplicationList(choices.applications);
    return row;
}

} // namespace telvorin
