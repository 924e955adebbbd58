#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace telvorin {

// What a dealer may leave in the data folder to make the main window their own; both files
// are only read. "Dane.1" holds Windows-1250 text lines: the side panel's colour (a Windows
// colour value, red in the low byte) on the first, lines for the about box after it.
// "Dane.2" is the side panel's picture.
struct Branding {
    std::optional<int> panelColour; // none without a first line that is a number
    QStringList aboutLines;
    QString picturePath;
};

Branding readBranding(const QString& dataFolder);

} // namespace telvorin
