#include "port_field.h"

#include "platform/integer_text.h"

#include <algorithm>

namespace telvorin {

PortField correctPortField(const QString& text, int tag) {
    PortField field;
    // An empty field becomes "1", which then runs through the same rules.
    const QString input = text.isEmpty() ? QStringLiteral("1") : text;
    field.tag = std::clamp(parseInteger(input).value_or(tag), 1, 65535);
    field.text = QString::number(field.tag);
    field.caretToEnd = field.text.size() < 2 || field.text != text;
    return field;
}

} // namespace telvorin
