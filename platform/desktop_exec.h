#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace telvorin {

// The Exec key of a desktop entry: arguments quoted where they hold a blank or another
// reserved character, '%' doubled, then escaped as a desktop-entry string value. The
// result goes into the file after "Exec=" as it stands.
QString desktopExecValue(const QStringList& arguments);

// The reverse: the arguments of an Exec value as it stands in the file, quoted or bare.
// Field codes (%f, %u, ...) are dropped. Empty for an unterminated quote.
std::optional<QStringList> desktopExecArguments(const QString& value);

} // namespace telvorin
