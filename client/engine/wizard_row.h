#pragma once

#include "action_codec.h"
#include "event_table.h"

#include <QString>
#include <array>
#include <cstddef>

namespace telvorin {

// What the user chose in the event definition wizard, as plain values. A new choice is a
// new field here, with a default that leaves the row as it was.
struct WizardChoices {
    // A switch's two boxes: the row waits for it set ("Aktywny") or reset ("Nieaktywny").
    struct SwitchBoxes {
        bool set = false;
        bool reset = false;
    };

    QString device;
    QString button;
    std::array<SwitchBoxes, 8> switches{}; // A to H
    ActionKind kind = ActionKind::None;
    // Each kind's page; only the chosen kind's counts.
    QString keySequence;
    std::size_t mouseCommand = 0; // into kMouseCommandTexts
    bool twice = false;
    LaunchParameter launch;
    std::size_t switchTarget = kSwitchTargets.size() - 1; // into kSwitchTargets: all
    SwitchMode switchMode = SwitchMode::Toggle;
    SystemFunction function = SystemFunction::None;
    bool named = false; // a name is kept only with its box ticked
    QString name;
    // "Tylko w aplikacjach:" as typed; empty: wherever the focus is.
    QString applications;
};

// The action parameter of the chosen kind; empty without one.
QString wizardParameter(const WizardChoices& choices);
// The switch condition: "AbE" and the like.
QString wizardSwitchCondition(const WizardChoices& choices);
// The row the wizard adds to the event table.
EventRow wizardRow(const WizardChoices& choices);

} // namespace telvorin
