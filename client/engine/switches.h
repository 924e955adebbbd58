#pragma once

#include "action_codec.h"

#include <QString>

#include <array>
#include <cstdint>

namespace telvorin {

// Display names of the two states of one switch.
struct SwitchName {
    QString reset; // default empty
    QString set;   // default the switch's letter
};
using SwitchNames = std::array<SwitchName, 8>;
SwitchNames defaultSwitchNames();

// The eight mode switches A to H: bit i is set while switch i is set, bit 8 + i while it
// is reset, so the high byte is always the complement of the low byte.
class SwitchState {
public:
    static constexpr std::uint16_t kInitial = 0xFF00; // all reset

    std::uint16_t word() const { return m_word; }
    bool isSet(int index) const { return (m_word >> index) & 1u; }
    void apply(const SwitchChange& change);

    // "Przełączniki [A,C]": the current name of each switch, blank names without a comma; the
    // words around them in the language of the windows.
    QString describe(const SwitchNames& names) const;

private:
    std::uint16_t m_word = kInitial;
};

// The bits a row's switch condition requires: an upper-case letter wants the switch set,
// a lower-case one reset; any other character is ignored.
std::uint16_t conditionMask(const QString& condition);
inline bool conditionHolds(std::uint16_t mask, std::uint16_t state) {
    return (mask & ~state) == 0;
}

// One switch's part of a new row's condition, from the wizard's two boxes.
QString SwitchConditionLetter(bool aktywny, bool nieaktywny, const QString& defaultText,
                              QChar lowerCase, QChar upperCase);

} // namespace telvorin
