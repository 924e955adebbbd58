/*
 * Tests how an OSD text becomes an on-screen image, one stage at a time. osdLook strips an
 * optional backslash-digit prefix and picks an edge and letter colour pair from it. mapOsdText
 * swaps a received text through key=value lines, which loadOsdTextMap reads from a Windows-1250
 * file. The image tests cover osdColourImage, osdMaskImage and osdAlphaImage, and then check the
 * finished buildOsdImage pixel by pixel against the font's metrics. Last come osdPosition, which
 * places the image on a screen, and osdShape, which gives the window's shape.
 */
#include "client/widgets/osd_image.h"
#include "support/qt_print.h"

#include <QBitmap>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegion>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable colours in test failures.
static void PrintTo(const QColor& colour, std::ostream* out) {
    *out << '(' << colour.red() << ", " << colour.green() << ", " << colour.blue() << ')';
}

namespace telvorin {
namespace {

// Only the first character after the backslash is taken as the digit, so "\\55" shows "5". A
// prefix with nothing after it, a non-digit, a forward slash or a non-ASCII digit leaves the text
// whole and keeps the default pair.
TEST(OsdColours, PrefixPicksAPairAndIsRemoved) {
    const struct {
        const char16_t* display;
        const char16_t* shown;
        QColor edge;
        QColor letters;
    } cases[] = {
        {u"Stop", u"Stop", QColor(235, 180, 0), QColor(255, 195, 0)},
        {u"\\0Zero", u"Zero", QColor(255, 195, 0), QColor(245, 180, 0)},
        {u"\\1ab", u"ab", QColor(255, 20, 20), QColor(245, 10, 10)},
        {u"\\2Stop", u"Stop", QColor(20, 255, 20), QColor(10, 245, 10)},
        {u"\\3Światło", u"Światło", QColor(120, 180, 255), QColor(90, 160, 245)},
        {u"\\4x", u"x", QColor(145, 0, 0), QColor(140, 0, 0)},
        {u"\\5Wiatr", u"Wiatr", QColor(0, 145, 0), QColor(0, 140, 0)},
        {u"\\6x", u"x", QColor(0, 0, 145), QColor(0, 0, 140)},
        {u"\\7x", u"x", QColor(0, 0, 0), QColor(0, 0, 0)},
        {u"\\8x", u"x", QColor(128, 128, 128), QColor(128, 128, 128)},
        {u"\\9x", u"x", QColor(245, 245, 0), QColor(240, 240, 0)},
        {u"\\55", u"5", QColor(0, 145, 0), QColor(0, 140, 0)},
        // Just the prefix, or no digit: shown as it is.
        {u"\\5", u"\\5", QColor(235, 180, 0), QColor(255, 195, 0)},
        {u"\\xStop", u"\\xStop", QColor(235, 180, 0), QColor(255, 195, 0)},
        {u"/2Stop", u"/2Stop", QColor(235, 180, 0), QColor(255, 195, 0)},
        {u"\\٣Stop", u"\\٣Stop", QColor(235, 180, 0), QColor(255, 195, 0)}, // not an ASCII digit
        {u"", u"", QColor(235, 180, 0), QColor(255, 195, 0)},
    };
    for (const auto& c : cases) {
        const QString display = QString::fromUtf16(c.display);
        SCOPED_TRACE(display.toStdString());
        // The result holds the shown text and both colours together, so all three are checked for
        // each case.
        const OsdLook look = osdLook(display);
        EXPECT_EQ(look.text, QString::fromUtf16(c.shown));
        EXPECT_EQ(look.edge, c.edge);
        EXPECT_EQ(look.letters, c.letters);
    }
}

// Matching is exact and case-sensitive on the part before the first '=': " B2" never matches "B2",
// "c3" and "C3" are different keys, and of two "C3" lines the earlier wins. "E5" has no '=', so it
// never matches. Later '=' signs stay in the value, and an empty value gives an empty display
// rather than the received text.
TEST(OsdTextMap, FirstLineBeginningWithTextAndEqualsWins) {
    const QStringList map = {
        QStringLiteral("A1=\\2Stop"),  QStringLiteral(" B2=with a blank"),
        QStringLiteral("c3=lower"),    QStringLiteral("C3=first"),
        QStringLiteral("C3=second"),   QStringLiteral("D4="),
        QStringLiteral("E5"),          QStringLiteral("F6=a=b"),
        QStringLiteral("Włącz=Start"),
    };
    const struct {
        const char16_t* received;
        const char16_t* display;
    } cases[] = {
        {u"A1", u"\\2Stop"},
        {u"B2", u"B2"},
        {u"C3", u"first"},
        {u"c3", u"lower"},
        {u"D4", u""},
        {u"E5", u"E5"},
        {u"F6", u"a=b"},
        {u"A", u"A"},
        {u"Włącz", u"Start"},
        {u"WŁĄCZ", u"WŁĄCZ"},
        {u"A1=\\2Stop", u"A1=\\2Stop"},
    };
    for (const auto& c : cases) {
        const QString received = QString::fromUtf16(c.received);
        SCOPED_TRACE(received.toStdString());
        EXPECT_EQ(mapOsdText(map, received), QString::fromUtf16(c.display));
    }
    // With no map at all, the received text comes back unchanged.
    EXPECT_EQ(mapOsdText({}, QStringLiteral("A1")), QStringLiteral("A1"));
}

TEST(OsdTextMap, ReadsWindows1250LinesWithAnyLineEnd) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Klawisze.cfg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "Włącz=\3Światło" CR LF, "B=b" LF, "C=c" CR, "" CR LF, "D=d" without an end.
    file.write("W\xB3\xB9"
               "cz=\\3\x8Cwiat\xB3o\r\nB=b\nC=c\r\r\nD=d");
    // Closing flushes the bytes to disk before loadOsdTextMap opens the same path.
    file.close();

    // CR LF, LF and a lone CR each end one line, so "\r\r\n" yields an empty line between "C=c"
    // and "D=d". A last line with no ending is still kept.
    EXPECT_EQ(loadOsdTextMap(path),
              (QStringList{QStringLiteral("Włącz=\\3Światło"), QStringLiteral("B=b"),
                           QStringLiteral("C=c"), QString(), QStringLiteral("D=d")}));
    // A missing file gives an empty list, which the map treats as no mapping.
    EXPECT_EQ(loadOsdTextMap(folder.filePath(QStringLiteral("missing.cfg"))), QStringList());
    // A folder of that name cannot be read as a file.
    EXPECT_EQ(loadOsdTextMap(folder.path()), QStringList());
}

// The mask's brightness is its integer mean of red, green and blue, and it becomes the alpha. Each
// colour channel is scaled by brightness/255 and rounded. In the first case, 255 × 180 / 255 =
// 180, 128 × 180 / 255 = 90.35 gives 90, and 1 × 180 / 255 = 0.71 rounds to 1.
TEST(OsdAlpha, ColourWeightedByTheMaskBrightnessRounded) {
    const struct {
        QRgb colour;
        QRgb mask;
        QRgb result; // premultiplied
    } cases[] = {
        {qRgb(255, 128, 1), qRgb(180, 180, 180), qRgba(180, 90, 1, 180)},
        {qRgb(255, 128, 1), qRgb(255, 255, 255), qRgba(255, 128, 1, 255)},
        {qRgb(255, 128, 1), qRgb(0, 0, 0), qRgba(0, 0, 0, 0)},
        // 3 × 128 / 255 = 1.51 is rounded up, not cut.
        {qRgb(3, 200, 100), qRgb(128, 128, 128), qRgba(2, 100, 50, 128)},
        // Brightness (91 + 60 + 31) / 3 = 60.67 is cut to 60.
        {qRgb(255, 255, 255), qRgb(91, 60, 31), qRgba(60, 60, 60, 60)},
        {qRgb(255, 128, 1), qRgb(1, 1, 2), qRgba(1, 1, 0, 1)},
    };
    // One pixel per case in a single row, so one call covers every case.
    QImage colour(std::size(cases), 1, QImage::Format_RGB32);
    QImage mask(std::size(cases), 1, QImage::Format_RGB32);
    for (int x = 0; x < int(std::size(cases)); ++x) {
        colour.setPixel(x, 0, cases[x].colour);
        mask.setPixel(x, 0, cases[x].mask);
    }
    const QImage alpha = osdAlphaImage(colour, mask);
    ASSERT_EQ(alpha.format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < int(std::size(cases)); ++x) {
        SCOPED_TRACE(x);
        // Reads the stored 32-bit words straight from the scan line, so the premultiplied values
        // are compared as they are held.
        const QRgb pixel = reinterpret_cast<const QRgb*>(alpha.constScanLine(0))[x];
        EXPECT_EQ(pixel, cases[x].result) << std::hex << pixel;
    }
}

// The image of a text as the OSD shows it, checked against the text's metrics and the
// colours of its pair, pixel by pixel.
class OsdImageTest : public testing::Test {
protected:
    // Widths depend on the font, so the tests bring their own instead of the machine's.
    static QFont testFont() {
        // Static, so the font file is added to the application only once for all tests of the
        // fixture. If the file cannot be added, the families list is empty and
        // TheTestsFontIsTheOneMeasured fails.
        static const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        // Only the family is replaced, so the size, weight and slant still come from osdFont.
        QFont font = osdFont(96);
        font.setFamilies(QFontDatabase::applicationFontFamilies(id));
        return font;
    }

    const QFont m_font = testFont();
};

TEST_F(OsdImageTest, TheTestsFontIsTheOneMeasured) {
    EXPECT_EQ(QFontInfo(m_font).family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(OsdImageTest, FontIsBoldItalic32PointsAt96Dpi) {
    // 32 points at 96 dpi is 32 × 96 / 72 = 42.67, rounded to 43 pixels. At 120 dpi it is 53.33,
    // giving 53.
    EXPECT_EQ(m_font.pixelSize(), 43);
    EXPECT_TRUE(m_font.bold());
    EXPECT_TRUE(m_font.italic());
    EXPECT_EQ(osdFont(120).pixelSize(), 53);
}

TEST_F(OsdImageTest, ColourImageIsTheEdgeColourOutlinedInBlack) {
    const OsdLook look = osdLook(QStringLiteral("\\2Stop"));
    const QImage image = osdColourImage(look, m_font);
    const QFontMetrics metrics(m_font);
    // Ten pixels wider than the text's advance, as high as the font's line height.
    ASSERT_EQ(image.size(),
              QSize(metrics.horizontalAdvance(QStringLiteral("Stop")) + 10, metrics.height()));
    const int w = image.width(), h = image.height();
    // Every corner lies outside the letters, so the black outline shows there.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(image.pixelColor(corner), QColor(Qt::black)) << corner.x() << ',' << corner.y();
    // Above the letters, and in the room left for the overhang.
    EXPECT_EQ(image.pixelColor(w - 2, 1), QColor(20, 255, 20));
    // The point at (1, 1) lies above the letters, and (w - 2, 1) lies in the extra width, so both
    // show the pair's edge colour.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(20, 255, 20));
}

TEST_F(OsdImageTest, MaskIsGreyLettersOnBlack) {
    const QImage mask = osdMaskImage(QStringLiteral("Telvorin"), m_font);
    int brightest = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const QColor c = mask.pixelColor(x, y);
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << ',' << y;
            brightest = std::max(brightest, c.red());
        }
    // The mask's letters peak at grey 180, not white. That is why the finished image's most opaque
    // pixels have alpha 180.
    EXPECT_EQ(brightest, 180);
    EXPECT_EQ(mask.pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(OsdImageTest, ImagesOfTextsWithAndWithoutPrefix) {
    const struct {
        const char16_t* display;
        const char16_t* letters; // what is drawn
        QColor edge;
        QColor text;
        QRgb solid; // a pixel inside a letter: the text colour at 180/255, premultiplied
    } cases[] = {
        {u"Telvorin", u"Telvorin", QColor(235, 180, 0), QColor(255, 195, 0),
         qRgba(180, 138, 0, 180)},
        {u"\\2Stop", u"Stop", QColor(20, 255, 20), QColor(10, 245, 10), qRgba(7, 173, 7, 180)},
        {u"\\5", u"\\5", QColor(235, 180, 0), QColor(255, 195, 0), qRgba(180, 138, 0, 180)},
        {u"\\3Światło", u"Światło", QColor(120, 180, 255), QColor(90, 160, 245),
         qRgba(64, 113, 173, 180)},
    };
    const QFontMetrics metrics(m_font);
    for (const auto& c : cases) {
        const QString display = QString::fromUtf16(c.display);
        SCOPED_TRACE(display.toStdString());
        // No width limit is passed, so the image keeps the font's full size.
        const QImage image = buildOsdImage(display, m_font);
        ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        // 10 pixels wider than the text, exactly as high.
        EXPECT_EQ(image.size(), QSize(metrics.horizontalAdvance(QString::fromUtf16(c.letters)) + 10,
                                      metrics.height()));

        int solid = 0, edges = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                // The alpha comes from the mask, so it cannot pass the mask's 180 peak.
                ASSERT_LE(a, 180) << x << ',' << y;
                if (a == 0) {
                    // A fully transparent premultiplied pixel must be zero in every channel.
                    ASSERT_EQ(p, 0u) << x << ',' << y;
                } else if (a == 180) {
                    ++solid;
                    ASSERT_EQ(p, c.solid) << x << ',' << y << ' ' << std::hex << p;
                } else if (x > 0 && y > 0 && x < image.width() - 1 && y < image.height() - 1) {
                    // Anti-aliased edges: a mix of text and edge colour, made translucent.
                    ++edges;
                    // Un-premultiplies with integer division, which rounds down. For example, a
                    // channel of 100 at alpha 120 gives 100 × 255 / 120 = 212.
                    const int mix[3] = {qRed(p) * 255 / a, qGreen(p) * 255 / a, qBlue(p) * 255 / a};
                    const int lo[3] = {std::min(c.edge.red(), c.text.red()),
                                       std::min(c.edge.green(), c.text.green()),
                                       std::min(c.edge.blue(), c.text.blue())};
                    const int hi[3] = {std::max(c.edge.red(), c.text.red()),
                                       std::max(c.edge.green(), c.text.green()),
                                       std::max(c.edge.blue(), c.text.blue())};
                    for (int i = 0; i < 3; ++i) {
                        // Rounding at low opacity widens the range.
                        const int slack = 2 + 255 / a;
                        ASSERT_GE(mix[i], lo[i] - slack) << x << ',' << y << " channel " << i;
                        ASSERT_LE(mix[i], hi[i] + slack) << x << ',' << y << " channel " << i;
                    }
                }
            }
        }
        // These counts make sure the image holds real letters, so the per-pixel checks cannot pass
        // on an almost empty image.
        EXPECT_GT(solid, 50);
        EXPECT_GT(edges, 20);
        // Corners are transparent.
        EXPECT_EQ(image.pixel(0, 0), 0u);
        // The black corners of the colour image become transparent here.
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), 0u);
    }
}

// With no text, only the fixed 10-pixel extra width remains, at the font's full height.
TEST_F(OsdImageTest, EmptyTextGivesAnInvisibleImageOfTheExtraWidth) {
    const QImage image = buildOsdImage(QString(), m_font);
    EXPECT_EQ(image.size(), QSize(10, QFontMetrics(m_font).height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), 0u);
}

// The image's right edge sits 75 pixels left of the screen's right edge, and its bottom edge 75
// pixels above the screen's bottom. For 1280 × 1024 and 200 × 52 that gives x = 1280 - 75 - 200 =
// 1005 and y = 1024 - 75 - 52 = 897. When the result falls short of the screen's left (or top)
// edge, that edge is used: 1280 - 75 - 1250 is negative, so x becomes 0, and 60 - 75 - 52 puts y
// at the screen's top, 100.
TEST(OsdPosition, BottomRightCornerStands75PixelsFromTheScreenEdgesWhereItFits) {
    const struct {
        QRect screen;
        QSize image;
        QPoint at;
    } cases[] = {
        {QRect(0, 0, 1280, 1024), QSize(200, 52), QPoint(1005, 897)},
        {QRect(1920, 0, 1280, 1024), QSize(200, 52), QPoint(2925, 897)},
        {QRect(0, 0, 1280, 1024), QSize(1205, 52), QPoint(0, 897)}, // just fits
        // Too wide (or high) for the corner's distance: from the left (or top) edge.
        {QRect(0, 0, 1280, 1024), QSize(1250, 52), QPoint(0, 897)},
        {QRect(1920, 0, 1024, 768), QSize(1024, 52), QPoint(1920, 641)},
        {QRect(0, 100, 1024, 60), QSize(200, 52), QPoint(749, 100)},
    };
    // The screen rectangle's offset is added, so a second monitor starting at x = 1920 shifts the
    // result by 1920.
    for (const auto& c : cases)
        EXPECT_EQ(osdPosition(c.screen, c.image), c.at)
            << c.image.width() << "x" << c.image.height();
}

TEST_F(OsdImageTest, ATextWiderThanTheScreenIsDrawnSmallerToFit) {
    const QString text = QString::fromUtf8("Głośniej w salonie i w kuchni, ciszej w sypialni");
    const QImage full = buildOsdImage(text, m_font);
    ASSERT_GT(full.width(), 1024);
    // The third argument is the width limit the image must fit.
    const QImage fitted = buildOsdImage(text, m_font, 1024);
    EXPECT_LE(fitted.width(), 1024);
    // 1024 × 8 / 10 = 819, so the text may shrink only as much as the limit needs, not far below
    // it.
    EXPECT_GT(fitted.width(), 1024 * 8 / 10) << "no smaller than it needs to be";
    EXPECT_LT(fitted.height(), full.height());

    // A text that fits is drawn as ever.
    EXPECT_EQ(buildOsdImage(QStringLiteral("Stop"), m_font, 1024),
              buildOsdImage(QStringLiteral("Stop"), m_font));
}

// The shape takes pixels with alpha of at least 90, half the 180 core. The test checks every pixel
// both ways.
TEST_F(OsdImageTest, ShapeHoldsTheLettersAtLeastHalfAsOpaqueAsTheirCore) {
    const QImage image = buildOsdImage(QStringLiteral("Telvorin"), m_font);
    const QRegion shape(QBitmap::fromImage(osdShape(image)));
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            ASSERT_EQ(shape.contains(QPoint(x, y)), alpha >= 90) << x << "," << y << " " << alpha;
            inside += alpha >= 90;
        }
    EXPECT_GT(inside, 0);
    // An empty text's image is wholly transparent, so its shape is an empty region.
    EXPECT_TRUE(QRegion(QBitmap::fromImage(osdShape(buildOsdImage(QString(), m_font)))).isEmpty());
}

} // namespace
} // namespace telvorin
