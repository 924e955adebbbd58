#include "port_field.h"

#include <algorithm>

namespace telvorin {

std::optional<int> readWholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt() forgives blanks around the digits; a port field does not.
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    return value;
}

PortField correctPortField(const QString& text, int tag) {
    PortField field;
    // An empty field becomes "1", which then runs through the same rules.
    const QString input = text.isEmpty() ? QStringLiteral("1") : text;
    field.tag = std::clamp(readWholeNumber(input).value_or(tag), 1, 65535);
    field.text = QString::number(field.tag);
    field.caretToEnd = field.text.size() < 2 || field.text != text;
    return field;
}

} // namespace telvorin
