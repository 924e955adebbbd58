/*
 * Turns a key's text into a translucent on-screen image. A display text is looked up in a text map
 * read from a Windows-1250 file, and an optional "\d" prefix picks an edge and letter colour pair.
 * Two images of the same size are then drawn, one in colour and one as a grey mask, and the mask's
 * brightness becomes each pixel's alpha, weighting the colour image into a premultiplied ARGB
 * result. The sized variant redraws in smaller fonts until the image fits, osdShape cuts a one-bit
 * window shape for desktops without compositing, and osdPosition places the image near the
 * screen's bottom right corner.
 */
#include "osd_image.h"

#include "platform/qt_codepage.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace telvorin {

// Index d is the edge colour and 10 + d the letter colour of the prefix "\d", so both halves must
// keep ten entries each, in the same order.
const OsdColourTable kOsdColours = {
    // edge colours
    qRgb(255, 195, 0), qRgb(255, 20, 20), qRgb(20, 255, 20), qRgb(120, 180, 255), qRgb(145, 0, 0),
    qRgb(0, 145, 0), qRgb(0, 0, 145), qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(245, 245, 0),
    // text colours
    qRgb(245, 180, 0), qRgb(245, 10, 10), qRgb(10, 245, 10), qRgb(90, 160, 245), qRgb(140, 0, 0),
    qRgb(0, 140, 0), qRgb(0, 0, 140), qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(240, 240, 0)};

namespace {

QSize textImageSize(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    // The height is the font's full line height, so both ascent and descent fit, and the colour
    // and mask images come out the same size for the same text and font.
    return {metrics.horizontalAdvance(text) + kOsdExtraWidth, metrics.height()};
}

void drawText(QImage& image, const QString& text, const QFont& font, const QColor& colour) {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    // Drawing at the ascent puts the baseline so that the tallest letters reach the top row.
    painter.drawText(0, QFontMetrics(font).ascent(), text);
}

// v × a / 255 to the nearest integer.
int weigh(int value, int alpha) {
    // Adding 127 rounds rather than truncates: a value of 1 at alpha 128 gives (128 + 127) / 255 =
    // 1, not 0. Since the value is at most 255, the result never exceeds alpha, as premultiplied
    // pixels need.
    return (value * alpha + 127) / 255;
}

} // namespace

QStringList loadOsdTextMap(const QString& path) {
    QFile file(path);
    // A missing or unopenable file gives an empty map, so every text is shown unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A read error also gives an empty map, never a partial one.
    if (file.error() != QFileDevice::NoError)
        return {};
    const QString text = fromCp1250(bytes);
    // Lines end in CR LF, LF or CR alone; a last line needs no end.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR followed by LF counts as one line end, so "a\r\nb" gives "a" and "b", not "a", "",
        // "b"; two ends in a row still give an empty line between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last end becomes the last line; a file that ends in a line end adds no empty
    // line.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString mapOsdText(const QStringList& textMap, const QString& text) {
    // The "=" belongs to the key, so "F1" does not match a line "F10=…". The first matching line
    // wins, and everything after the key is the display text.
    const QString key = text + u'=';
    for (const QString& line : textMap)
        if (line.startsWith(key))
            return line.mid(key.size());
    return text;
}

OsdLook osdLook(const QString& displayText, const OsdColourTable& colours) {
    // The length check keeps a bare "\5" as literal text instead of an empty one. For example,
    // "\3Start" gives the text "Start", the edge colours[3] and the letters colours[13].
    if (displayText.size() > 2 && displayText.at(0) == u'\\' && displayText.at(1) >= u'0' &&
        displayText.at(1) <= u'9') {
        const int pair = displayText.at(1).unicode() - u'0';
        return {displayText.mid(2), QColor(colours[pair]), QColor(colours[10 + pair])};
    }
    return {displayText, QColor(kOsdEdgeColour), QColor(kOsdTextColour)};
}

QFont osdFont(qreal dpi) {
    const QString verdana = QStringLiteral("Verdana");
    // Verdana is matched against the installed families without regard to case; otherwise the
    // system's general font is used, with a sans-serif hint.
    QFont font = QFontDatabase::families().contains(verdana, Qt::CaseInsensitive)
                     ? QFont(verdana)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    // Points to pixels as the original rounds them: 32 points are 43 pixels at 96 dpi.
    font.setPixelSize(qRound(kOsdPointSize * dpi / 72));
    font.setBold(true);
    font.setItalic(true);
    // Grey edges only: the mask's brightness is the opacity, and coloured fringes look
    // wrong on a translucent window anyway.
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

QImage osdColourImage(const OsdLook& look, const QFont& font) {
    // RGB32 has no alpha; all transparency comes later from the mask.
    QImage image(textImageSize(look.text, font), QImage::Format_RGB32);
    // A filled rectangle in the edge colour with a one-pixel black outline.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // The scope ends this painter before drawText opens its own on the same image.
        painter.fillRect(QRect(1, 1, image.width() - 2, image.height() - 2), look.edge);
    }
    drawText(image, look.text, font, look.letters);
    return image;
}

QImage osdMaskImage(const QString& text, const QFont& font) {
    QImage image(textImageSize(text, font), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The same size and the same drawing call as the colour image make each letter pixel line up
    // with its colour pixel: the mask grey means full opacity, the black background none.
    drawText(image, text, font, QColor(kOsdMaskColour));
    return image;
}

QImage osdAlphaImage(const QImage& colourImage, const QImage& maskImage) {
    // After conversion every pixel can be read as one QRgb, whatever format the inputs had.
    const QImage colour = colourImage.convertToFormat(QImage::Format_RGB32);
    const QImage mask = maskImage.convertToFormat(QImage::Format_RGB32);
    // Images of different sizes give a null image.
    if (mask.size() != colour.size())
        return {};
    QImage result(colour.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Alpha is the mean of the mask's channels, so a pixel in kOsdMaskColour gets 180 and
            // antialiased edges less.
            const int a = (qRed(m[x]) + qGreen(m[x]) + qBlue(m[x])) / 3;
            // Each channel is weighted by alpha, which premultiplies the colour to the form
            // Format_ARGB32_Premultiplied expects.
            out[x] = qRgba(weigh(qRed(c[x]), a), weigh(qGreen(c[x]), a), weigh(qBlue(c[x]), a), a);
        }
    }
    return result;
}

QImage buildOsdImage(const QString& displayText, const QFont& font, const OsdColourTable& colours) {
    const OsdLook look = osdLook(displayText, colours);
    // Both images draw the text without its prefix, so their sizes agree.
    return osdAlphaImage(osdColourImage(look, font), osdMaskImage(look.text, font));
}

QImage buildOsdImage(const QString& displayText, const QFont& font, int maxWidth,
                     const OsdColourTable& colours) {
    QImage image = buildOsdImage(displayText, font, colours);
    QFont smaller = font;
    // QFontInfo gives the pixel size the font actually resolved to, even for a font given in
    // points.
    int size = QFontInfo(font).pixelSize();
    // The loop ends once the image fits or the size reaches 1; at size 1 an image that is still
    // too wide is returned as it is.
    while (image.width() > maxWidth && size > 1) {
        // The width grows with the size, all but the overhang's room.
        const int guess = size * (maxWidth - kOsdExtraWidth) / (image.width() - kOsdExtraWidth);
        size = std::clamp(guess, 1, size - 1);
        smaller.setPixelSize(size);
        image = buildOsdImage(displayText, smaller, colours);
    }
    return image;
}

QImage osdShape(const QImage& alphaImage) {
    // Non-premultiplied ARGB32 lets opaque black and full transparency be written as plain values.
    QImage solid(alphaImage.size(), QImage::Format_ARGB32);
    const QImage alpha = alphaImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Half of the letters' grey: (180 + 1) / 2 = 90, so pixels at least half as opaque as full
    // letters belong to the shape.
    const int half = (qRed(kOsdMaskColour) + 1) / 2;
    for (int y = 0; y < alpha.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(solid.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x)
            out[x] = qAlpha(in[x]) >= half ? 0xFF000000 : 0;
    }
    // Each pixel is already fully opaque or fully transparent, so createAlphaMask gives the
    // one-bit image without any dithering choice.
    return solid.createAlphaMask();
}

QPoint osdPosition(const QRect& screen, QSize image) {
    // For example, a 1920 × 1080 screen at the origin and a 400 × 60 image give (1920 − 400 − 75,
    // 1080 − 60 − 75) = (1445, 945).
    return {
        std::max(screen.x(), screen.x() + screen.width() - image.width() - kOsdCornerDistance),
        std::max(screen.y(), screen.y() + screen.height() - image.height() - kOsdCornerDistance)};
}

} // namespace telvorin
