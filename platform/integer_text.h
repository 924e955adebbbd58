#pragma once

#include <QStringView>

#include <optional>

namespace telvorin {

enum class IntegerForms {
    Decimal,      // optionally signed decimal digits
    DecimalOrHex, // also hexadecimal after "0x" or "$", all 32 bits as a bit pattern
};

// An integer as the system's files and fields hold it, within 32 bits; blanks around it
// do not count. Anything else is no integer.
std::optional<int> parseInteger(QStringView text, IntegerForms forms = IntegerForms::Decimal);

} // namespace telvorin
