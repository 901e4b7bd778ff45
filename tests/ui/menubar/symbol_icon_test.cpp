// The program's small named symbols: the pins' and the settings window's.
#include "ui/menubar/symbol_icon.h"

#include "golden_image.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The pins' symbols, also drawn on the reviewed sheet.
const QStringList pinSymbols{u"cloud.sun"_s,      u"thermometer.medium"_s,
                             u"umbrella"_s,       u"sun.max"_s,
                             u"wind"_s,           u"person.2"_s,
                             u"network"_s,        u"cpu"_s,
                             u"arrow.up.right"_s, u"arrow.up.left.and.arrow.down.right"_s,
                             u"gearshape.fill"_s};

// The settings window's controls and status marks.
const QStringList controlSymbols{
    u"magnifyingglass"_s,
    u"xmark.circle.fill"_s,
    u"checkmark"_s,
    u"line.3.horizontal"_s,
    u"pin"_s,
    u"pin.fill"_s,
    u"minus.circle.fill"_s,
    u"square.and.pencil"_s,
    u"plus"_s,
    u"minus"_s,
    u"chevron.up"_s,
    u"chevron.down"_s,
    u"chevron.left"_s,
    u"chevron.right"_s,
    u"scope"_s,
    u"display"_s,
    u"eye"_s,
    u"eye.slash"_s,
    u"circle"_s,
    u"arrow.up"_s,
    u"arrow.down"_s,
    u"arrow.up.arrow.down"_s,
    u"info.circle"_s,
    u"antenna.radiowaves.left.and.right"_s,
    u"exclamationmark.triangle.fill"_s,
    u"checkmark.circle.fill"_s,
    u"arrow.down.circle.fill"_s,
    u"arrow.counterclockwise"_s,
};

// Drives the per-symbol tests and is compared with the program's own table, so a symbol added
// there must be added to one of the two lists above.
const QStringList known = pinSymbols + controlSymbols;

struct Ink
{
    int pixels = 0;
    // Starts true and stays so for a picture without ink, so a test must check the pixel count as
    // well.
    bool onlyColor = true; // every inked pixel has the requested hue
};

Ink ink(const QImage &image, const QColor &color)
{
    Ink result;
    // This format is not premultiplied: a half-transparent edge pixel keeps the full colour values
    // and can be compared with the requested colour directly.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = QColor::fromRgba(argb.pixel(x, y));
            // Faint pixels are skipped because premultiplied storage loses their hue: at alpha 4 a
            // channel of 159 is stored as 2 and comes back near 128. From alpha 64 up the rounding
            // error is about 2, well within the tolerance of 8.
            if (pixel.alpha() < 64)
                continue;
            ++result.pixels;
            // Edges are blended at partial alpha; allow their rounding.
            result.onlyColor &= std::abs(pixel.red() - color.red()) <= 8 &&
                std::abs(pixel.green() - color.green()) <= 8 && std::abs(pixel.blue() - color.blue()) <= 8;
        }
    }
    return result;
}

class SymbolIconTest : public testing::TestWithParam<QString>
{ };

TEST_P(SymbolIconTest, DrawsInOneColourInsideItsSquare)
{
    const QColor orange(0xFF, 0x9F, 0x0A);
    EXPECT_TRUE(SymbolIcon::isKnown(GetParam()));
    for (const int size : {12, 18}) {
        const QPixmap picture = SymbolIcon::pixmap(GetParam(), size, orange);
        EXPECT_EQ(picture.size(), QSize(size, size));
        const Ink drawn = ink(picture.toImage(), orange);
        // More than one row's worth of pixels, at least 13 at size 12, so an empty or nearly empty
        // drawing cannot pass on its colour alone.
        EXPECT_GT(drawn.pixels, size) << size;
        EXPECT_TRUE(drawn.onlyColor) << size;
    }
    // A wide rectangle keeps the symbol square and centred: nothing lands in the side bands.
    QImage wide(48, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before its pixels are counted.
    wide.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&wide);
        SymbolIcon::paint(painter, QRectF(0, 0, 48, 16), GetParam(), orange);
    }
    // The 16-pixel square is centred at (48 - 16) / 2 = 16 and covers columns 16 to 31. The bands
    // checked are 0 to 14 and 33 to 47; columns 15 and 32 are left out so that smoothed edges may
    // touch them.
    EXPECT_EQ(ink(wide.copy(0, 0, 15, 16), orange).pixels, 0);
    EXPECT_EQ(ink(wide.copy(33, 0, 15, 16), orange).pixels, 0);
    EXPECT_GT(ink(wide.copy(16, 0, 16, 16), orange).pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(SymbolIcon, SymbolIconTest, testing::ValuesIn(known),
                         [](const testing::TestParamInfo<QString> &tested) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "eye.slash" becomes "eye_slash".
                             QString name = tested.param;
                             name.replace(u'.', u'_');
                             return name.toStdString();
                         });

TEST(SymbolIcon, AnUnknownNameDrawsNothing)
{
    // Besides absent names, these cover the empty string, a wrong letter case and a trailing
    // space: the lookup must match exactly.
    for (const QString &name : {u"bitcoinsign.circle"_s, u""_s, u"CPU"_s, u"star"_s, u"eye.slash "_s}) {
        EXPECT_FALSE(SymbolIcon::isKnown(name));
        EXPECT_EQ(ink(SymbolIcon::pixmap(name, 16, Qt::white).toImage(), Qt::white).pixels, 0);
        EXPECT_TRUE(SymbolIcon::icon(name, Qt::white, 16).isNull());
    }
}

TEST(SymbolIcon, OneDrawingPerName)
{
    // Every name of the table is listed above, each once.
    const QStringList names = SymbolIcon::names();
    // A set drops duplicates, so equal sizes mean that no name is repeated.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QStringList sortedNames = names;
    QStringList sortedKnown = known;
    // Both lists are sorted because only their contents matter, not the order of the table.
    sortedNames.sort();
    sortedKnown.sort();
    EXPECT_EQ(sortedNames, sortedKnown);
}

TEST(SymbolIcon, IconIsSharpAtOneAndTwoTimes)
{
    const QIcon icon = SymbolIcon::icon(u"eye"_s, Qt::black, 16);
    ASSERT_FALSE(icon.isNull());
    // The 2× picture is listed by its device pixels, 32 for a 16-point icon. Sorting by width
    // keeps the check independent of the order in which the sizes are reported.
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
}

TEST(SymbolIcon, CutOutMarksShowWhatLiesBehind)
{
    // The mark carved out of a filled disc is clear: the centre of "minus.circle.fill" and of
    // "xmark.circle.fill" is the background, the disc around it is ink.
    for (const QString &name : {u"minus.circle.fill"_s, u"xmark.circle.fill"_s}) {
        const QImage image = SymbolIcon::pixmap(name, 32, Qt::white).toImage();
        // At 32 pixels (16, 16) is the centre, inside the mark, and (16, 5) lies eleven rows above
        // it, in the disc but clear of the mark. The exact 0 and 255 rule out a mark that is
        // merely fainter than the disc.
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0) << name.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(16, 5)), 255) << name.toStdString();
    }
}

TEST(SymbolIcon, KnocksOutNothingOfWhatLiesBehind)
{
    // Symbols that overlap shapes of their own must not clear the caller's background.
    for (const QString &name : known) {
        // The background is fully opaque, so a symbol that erases any of it while drawing leaves
        // an alpha below 255.
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            SymbolIcon::paint(painter, QRectF(0, 0, 16, 16), name, Qt::white);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << name.toStdString();
    }
}

TEST(SymbolIcon, SheetMatchesTheReviewedPicture)
{
    // Every symbol at 12, 14 and 18 pixels, white on the panel's black, at 1× and 2×.
    const QList<int> sizes{12, 14, 18};
    for (const qreal ratio : {1.0, 2.0}) {
        const int cell = 24;
        // With 11 pin symbols and 3 sizes the sheet is 264×72 pixels, or 528×144 at 2×. Adding a
        // pin symbol widens it, so both stored pictures must then change too.
        QImage sheet(QSize(cell * int(pinSymbols.size()), cell * int(sizes.size())) * ratio,
                     QImage::Format_ARGB32_Premultiplied);
        // Must be set before the painter is opened, so that the drawing below uses the same
        // logical coordinates at both ratios.
        sheet.setDevicePixelRatio(ratio);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        for (int row = 0; row < sizes.size(); ++row) {
            for (int column = 0; column < pinSymbols.size(); ++column) {
                const int size = sizes[row];
                // Centres the symbol in its 24-pixel cell: size 14 leaves a margin of (24 - 14) /
                // 2 = 5 on each side.
                const QRectF rect(column * cell + (cell - size) / 2.0, row * cell + (cell - size) / 2.0, size, size);
                SymbolIcon::paint(painter, rect, pinSymbols[column], Qt::white);
            }
        }
        // Ends the drawing before the sheet is handed over for comparison.
        painter.end();
        const QString name = ratio == 1 ? u"symbols.png"_s : u"symbols@2x.png"_s;
        // A fatal failure inside the helper is reported here without leaving the loop, so the 2×
        // sheet is still compared when the 1× one differs.
        EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(sheet, u"menubar"_s, name));
    }
}

} // namespace
