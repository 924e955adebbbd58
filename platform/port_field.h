#pragma once

#include <QString>
#include <optional>

namespace telvorin {

// The port edit's rules: it always shows a port from 1 to 65535, and `tag` remembers the
// last number that was valid, so that a letter typed in restores it.
struct PortField {
    QString text;
    int tag = 0;
    bool caretToEnd = false;
};

// A whole decimal number, optionally signed; nothing else.
std::optional<int> readWholeNumber(const QString& text);

// What the edit shows after its text became `text`, the last valid number being `tag`.
PortField correctPortField(const QString& text, int tag);

} // namespace telvorin
