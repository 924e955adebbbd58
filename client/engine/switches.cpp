/*
 * Keeps the eight switches as one 16-bit word, with set bits in the low byte and reset bits in the
 * high one. This lets a condition mask built from upper- and lower-case letters be tested against
 * the state with a single AND. apply changes both halves together, and describe builds the status
 * caption from the current names.
 */
#include "switches.h"

#include <QCoreApplication>

namespace telvorin {
namespace {

// Blanks and control characters at either end, as the names' trimming has always counted.
bool isBlankName(const QString& name) {
    for (QChar c : name) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

} // namespace

SwitchNames defaultSwitchNames() {
    SwitchNames names;
    for (int i = 0; i < 8; ++i)
        names[i].set = QString(QChar(u'A' + i));
    return names;
}

void SwitchState::apply(const SwitchChange& change) {
    const std::uint16_t low = change.mask;
    const std::uint16_t high = static_cast<std::uint16_t>(change.mask << 8);
    switch (change.mode) {
    case SwitchMode::Set:
        // For example, mask 0x05 on 0xFF00 gives (0xFF00 & ~0x0500) | 0x0005 = 0xFA05, which sets
        // A and C. Each mode keeps the two bytes complements of each other.
        m_word = static_cast<std::uint16_t>((m_word & ~high) | low);
        break;
    case SwitchMode::Reset:
        m_word = static_cast<std::uint16_t>((m_word | high) & ~low);
        break;
    case SwitchMode::Toggle:
        m_word = static_cast<std::uint16_t>(m_word ^ high ^ low);
        break;
    }
}

QString SwitchState::describe(const SwitchNames& names) const {
    QString collected;
    for (int i = 0; i < 8; ++i) {
        const QString& name = isSet(i) ? names[i].set : names[i].reset;
        collected += name;
        // An empty or blank name adds no comma, so reset switches with the default empty name drop
        // out of the list.
        if (!isBlankName(name))
            collected += u',';
    }
    if (collected.endsWith(u','))
        collected.chop(1);
    return QCoreApplication::translate("SwitchState", "Przełączniki [%1]").arg(collected);
}

std::uint16_t conditionMask(const QString& condition) {
    // One pass, as every row on the pressed button takes it afresh on every press.
    std::uint16_t mask = 0;
    for (const QChar c : condition) {
        const char16_t letter = c.unicode();
        if (letter >= u'A' && letter <= u'H')
            mask |= static_cast<std::uint16_t>(1u << (letter - u'A'));
        else if (letter >= u'a' && letter <= u'h')
            mask |= static_cast<std::uint16_t>(1u << (8 + letter - u'a'));
    }
    return mask;
}

QString SwitchConditionLetter(bool aktywny, bool nieaktywny, const QString& defaultText,
                              QChar lowerCase, QChar upperCase) {
    // With both boxes ticked, the set letter wins.
    if (aktywny)
        return QString(upperCase);
    if (nieaktywny)
        return QString(lowerCase);
    return defaultText;
}

} // namespace telvorin
