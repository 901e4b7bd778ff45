#include "ui/components/tabular_text.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Inter, the default strip typeface, has proportional digits: a "1" is much narrower than an
// "8". That is what the cells are for, so the tests use it where it is installed.
QFont digitFont()
{
    QFont font = QFontDatabase::hasFamily(u"Inter"_s) ? QFont(u"Inter"_s)
                                                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(20);
    font.setWeight(QFont::Medium);
    return font;
}

TEST(TabularText, DigitCellIsTheWidestDigit)
{
    const TabularText text(digitFont());
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, text.metrics().horizontalAdvance(QChar(digit)));
    EXPECT_GT(widest, 0);
    EXPECT_EQ(text.digitWidth(), widest);
}

// The ticker strip measures every slot's symbol once a second: ten thousand of them must all stay
// remembered, or each would be shaped again on every update.
TEST(TabularText, AWatchlistOfSymbolsStaysRemembered)
{
    const TabularText text(digitFont());
    for (int i = 0; i < 10'000; ++i)
        text.advance(QString(u"SYM"_s + QString::number(i, 36).toUpper()));
    EXPECT_EQ(text.rememberedCount(), 10'000);
}

TEST(TabularText, ChangingNumberKeepsItsWidthWhereTheFontWouldNot)
{
    if (!QFontDatabase::hasFamily(u"Inter"_s))
        GTEST_SKIP() << "needs a font with proportional digits (fonts-inter)";
    const TabularText text(digitFont());
    EXPECT_LT(text.metrics().horizontalAdvance(u"$1,111.11"_s), text.metrics().horizontalAdvance(u"$8,888.88"_s));
    EXPECT_EQ(text.width(u"$1,111.11"), text.width(u"$8,888.88"));
}

struct SameShape
{
    QString a;
    QString b;
};

class TabularWidth : public testing::TestWithParam<SameShape>
{ };

TEST_P(TabularWidth, TextsDifferingOnlyInDigitsMeasureAlike)
{
    const TabularText text(digitFont());
    EXPECT_EQ(text.width(GetParam().a), text.width(GetParam().b));
}

INSTANTIATE_TEST_SUITE_P(CellTexts, TabularWidth,
                         testing::Values(SameShape{u"1111"_s, u"8888"_s}, SameShape{u"+0.1%"_s, u"+9.7%"_s},
                                         SameShape{u"↑1.1M"_s, u"↑8.8M"_s}, SameShape{u"CPU 11%"_s, u"CPU 88%"_s},
                                         SameShape{u"-17.0°"_s, u"-42.5°"_s}, SameShape{u"1"_s, u"4"_s}));

TEST(TabularText, WidthIsTheRunsAndTheCells)
{
    const TabularText text(digitFont());
    const QFontMetricsF &metrics = text.metrics();
    EXPECT_EQ(text.width(u""), 0);
    EXPECT_EQ(text.width(u"7"), text.digitWidth());
    EXPECT_EQ(text.width(u"AB xy"), metrics.horizontalAdvance(u"AB xy"_s));
    EXPECT_EQ(text.width(u"$12 mm"),
              metrics.horizontalAdvance(u"$"_s) + 2 * text.digitWidth() + metrics.horizontalAdvance(u" mm"_s));
}

// Short texts are remembered by their units: each keeps its own width, the second time too.
TEST(TabularText, ShortTextsKeepTheirOwnWidths)
{
    const TabularText text(digitFont());
    const QStringList texts{u"$"_s,  u"."_s,       u"%"_s,       u"i"_s,   u"W"_s,   u"iW"_s,
                            u"Wi"_s, u"W\u0000"_s, u"\u0000W"_s, u"WWW"_s, u"WWWW"_s};
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &one : texts)
            EXPECT_EQ(text.advance(one), text.metrics().horizontalAdvance(one)) << one.toStdString();
    }
    EXPECT_EQ(text.rememberedCount(), texts.size());
}

// Text that gets no cells is measured as the font shapes it.
class WholeText : public testing::TestWithParam<QString>
{ };

TEST_P(WholeText, IsMeasuredWithoutCells)
{
    const TabularText text(digitFont());
    EXPECT_EQ(text.width(GetParam()), text.metrics().horizontalAdvance(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Texts, WholeText,
                         testing::Values(u"שלום 12"_s, // right to left: cutting would reorder it
                                         u"ABC ١٢٣"_s, // digits other than 0 to 9 keep their own widths
                                         u"1\u20E3"_s)); // a keycap: the digit carries a mark

// The horizontal extent of the ink in rows [top, bottom) of the image, in logical pixels.
std::pair<qreal, qreal> inkSpan(const QImage &image, qreal top, qreal bottom)
{
    const qreal ratio = image.devicePixelRatio();
    int left = image.width();
    int right = -1;
    for (int y = int(top * ratio); y < int(bottom * ratio); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left / ratio, (right + 1) / ratio};
}

class TabularDraw : public testing::TestWithParam<qreal>
{ };

// A digit is drawn centred in its cell, and drawn text stays within the width measured for it.
TEST_P(TabularDraw, DigitsSitCentredInTheirCellsAndInkStaysWithinTheMeasure)
{
    const qreal ratio = GetParam();
    const TabularText text(digitFont());
    const qreal cell = text.digitWidth();
    QImage image((QSizeF(200, 120) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        text.draw(painter, {10, 20}, u"1");
        painter.setFont(text.font());
        painter.drawText(QPointF(10, 50), u"1"_s);
        text.draw(painter, {10, 80}, u"8");
        text.draw(painter, {10, 110}, u"$1,111.11");
    }
    const auto [cellOneLeft, cellOneRight] = inkSpan(image, 0, 30);
    const auto [plainOneLeft, plainOneRight] = inkSpan(image, 30, 60);
    const auto [eightLeft, eightRight] = inkSpan(image, 60, 90);
    const qreal inset = (cell - text.metrics().horizontalAdvance(u'1')) / 2;
    EXPECT_NEAR(cellOneLeft - plainOneLeft, inset, 1.0);
    for (const auto &[left, right] : {std::pair{cellOneLeft, cellOneRight}, std::pair{eightLeft, eightRight}}) {
        EXPECT_GE(left, 10 - 1.0);
        EXPECT_LE(right, 10 + cell + 1.0);
    }

    const qreal measured = text.width(u"$1,111.11");
    const auto [left, right] = inkSpan(image, 90, 120);
    EXPECT_GE(left, 10 - 1.0);
    EXPECT_LE(right, 10 + measured + 1.0);
    EXPECT_GT(right, 10 + measured - cell) << "the last digit ends in the last cell";
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, TabularDraw, testing::Values(1.0, 2.0));

} // namespace
