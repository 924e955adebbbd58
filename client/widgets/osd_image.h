#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

namespace telvorin {

// Edge colours 0 to 9, then text colours 10 to 19, chosen by the prefixes "\0" to "\9".
using OsdColourTable = std::array<QRgb, 20>;
extern const OsdColourTable kOsdColours;

// The colours of a text without a prefix.
inline constexpr QRgb kOsdEdgeColour = 0xFFEBB400; // 235, 180, 0
inline constexpr QRgb kOsdTextColour = 0xFFFFC300; // 255, 195, 0
inline constexpr QRgb kOsdMaskColour = 0xFFB4B4B4; // 180, 180, 180: the letters' opacity
inline constexpr int kOsdExtraWidth = 10;          // room for the italic overhang
inline constexpr int kOsdCornerDistance = 75;      // from the screen's right and bottom edges
inline constexpr int kOsdPointSize = 32;

// The lines of "Klawisze.cfg" (Windows-1250); empty when it is missing or unreadable.
QStringList loadOsdTextMap(const QString& path);

// The display text of the first line that begins with `text` + "=", else `text` itself.
QString mapOsdText(const QStringList& textMap, const QString& text);

struct OsdLook {
    QString text;
    QColor edge;
    QColor letters;
};
// A display text longer than two characters that begins with "\" and a digit d takes
// colour pair d and loses the prefix; anything else is shown as it is, in the default colours.
OsdLook osdLook(const QString& displayText, const OsdColourTable& colours = kOsdColours);

// Verdana, bold italic, 32 points at `dpi`; where Verdana is not installed, the desktop's
// sans font in the same size and style.
QFont osdFont(qreal dpi);

// The three images the OSD is made of, each the text's width + 10 by its height:
// the letters in their colour on the edge colour (outlined in black)...
QImage osdColourImage(const OsdLook& look, const QFont& font);
// ...the same letters in grey on black, whose brightness becomes the opacity...
QImage osdMaskImage(const QString& text, const QFont& font);
// ...and the colour image weighted by the mask: premultiplied, transparent where the mask
// is black. Both images have the same size.
QImage osdAlphaImage(const QImage& colour, const QImage& mask);

// The OSD image of a display text, colour prefix and all.
QImage buildOsdImage(const QString& displayText, const QFont& font,
                     const OsdColourTable& colours = kOsdColours);
// The same, at most `maxWidth` wide: a text too long for it is drawn in a smaller font.
QImage buildOsdImage(const QString& displayText, const QFont& font, int maxWidth,
                     const OsdColourTable& colours = kOsdColours);

// Where nothing blends translucent windows, the window is cut to its letters: the pixels
// at least half as opaque as the letters themselves. A one-bit image, as QBitmap takes it.
QImage osdShape(const QImage& alphaImage);

// Top left corner of an image of `image` size whose bottom right corner stands 75 pixels
// from the right and bottom edges of `screen`; an image too wide or high for that keeps
// to the screen's left or top edge instead.
QPoint osdPosition(const QRect& screen, QSize image);

} // namespace telvorin
