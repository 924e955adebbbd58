#pragma once

#include <QString>

namespace telvorin {

// The port that dastrel and velmar's options offer by default. A server started without
// one listens on wire::kDefaultPort instead, and so does a client without settings.
constexpr int kOfferedPort = 10000;

// The rules of a port field, dastrel's and velmar's options alike: it always shows a port
// from 1 to 65535, and `tag` remembers the last number that was valid, so that a letter
// typed in restores it.
struct PortField {
    QString text;
    int tag = kOfferedPort;
    bool caretToEnd = false;
};

// What the field shows after its text became `text`, the last valid number being `tag`.
// An empty field becomes "1"; a text that is no decimal number keeps `tag`. Blanks around
// the digits do not count, as nowhere in the system's numbers.
PortField correctPortField(const QString& text, int tag);

} // namespace telvorin
