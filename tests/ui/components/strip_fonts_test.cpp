/*
 * Checks how a stored number becomes a ticker typeface and how text in that typeface is measured
 * and drawn. A number maps to a face, the face to a label and perhaps a family name; qtFont()
 * makes a QFont from face, size and weight, and AppFont::font() wraps the chosen face in a
 * StripFont. Results that depend on the installed fonts are compared with what QFontDatabase
 * reports, or the test is skipped. Tests of the chosen face write to the shared settings store, so
 * their fixture empties it before and after.
 */
#include "ui/components/strip_fonts.h"

#include "core/models/settings_keys.h"
#include "qt_printers.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// QFont::family() returns the name that was asked for; QFontInfo tells which family was matched,
// and that is what a fallback test needs.
QString drawnFamily(const QFont &font)
{
    return QFontInfo(font).family();
}

// Resolved through drawnFamily() as well, so that both sides of a comparison are matched names.
QString systemFamily()
{
    return drawnFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

struct FaceCase
{
    qint64 index;
    // Empty when the number names no face; the label and family of such a row are not looked at.
    std::optional<TickerFont> face;
    QString label;
    // Empty for a face without a family of its own, which is then expected to draw in the system
    // font.
    std::optional<QString> family;
};

class TickerFonts : public testing::TestWithParam<FaceCase>
{ };

TEST_P(TickerFonts, NumberLabelAndFamily)
{
    const FaceCase &c = GetParam();
    EXPECT_EQ(tickerFontFromIndex(c.index), c.face);
    // An unknown number has no face to look up, and reading the empty optional below would be
    // undefined.
    if (!c.face)
        return;
    EXPECT_EQ(tickerFontIndex(*c.face), c.index);
    // The array has to stay in index order, since a face's stored number is also its position
    // here.
    EXPECT_EQ(allTickerFonts[size_t(c.index)], *c.face);
    EXPECT_EQ(label(*c.face), c.label);
    EXPECT_EQ(familyName(*c.face), c.family);
}

// Valid numbers run from 0 to 9, with -1 and 10 as the nearest on either side that must give no
// face.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TickerFonts,
    testing::Values(FaceCase{0, TickerFont::Rounded, u"Rounded"_s, {}},
                    FaceCase{1, TickerFont::System, u"Clean system"_s, {}},
                    FaceCase{2, TickerFont::Highway, u"US highway sign"_s, u"Overpass"_s},
                    FaceCase{3, TickerFont::Airport, u"Airport / departure board"_s, u"DINish"_s},
                    FaceCase{4, TickerFont::Legible, u"Maximum legibility (default)"_s, u"Inter"_s},
                    FaceCase{5, TickerFont::Terminal, u"Trading terminal (mono)"_s, u"JetBrains Mono"_s},
                    FaceCase{6, TickerFont::Engineered, u"Engineered technical"_s, u"IBM Plex Sans"_s},
                    FaceCase{7, TickerFont::Humanist, u"Humanist / warm"_s, u"Fira Sans"_s},
                    FaceCase{8, TickerFont::Universal, u"Universal — every language"_s, u"Noto Sans"_s},
                    FaceCase{9, TickerFont::Reading, u"Easy-reading"_s, u"Open Sans"_s}, FaceCase{-1, {}, {}, {}},
                    FaceCase{10, {}, {}, {}}, FaceCase{12, {}, {}, {}},
                    FaceCase{std::numeric_limits<qint64>::max(), {}, {}, {}}));

class QtFont : public testing::TestWithParam<TickerFont>
{ };

// A named family draws in that family where it is installed and in the system font where it
// is not: what QFontInfo reports is what the strip measures and draws.
TEST_P(QtFont, DrawsTheFamilyOrFallsBackToTheSystemFont)
{
    const TickerFont face = GetParam();
    const QFont font = AppFont::qtFont(face, 14, QFont::Medium);
    const std::optional<QString> family = familyName(face);
    // The check for a family comes first, so a face without one counts as not installed and the
    // empty optional is never read.
    const bool installed = family && QFontDatabase::hasFamily(*family);
    EXPECT_EQ(drawnFamily(font), installed ? *family : systemFamily());
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::Medium);
}

INSTANTIATE_TEST_SUITE_P(EveryFace, QtFont, testing::ValuesIn(allTickerFonts),
                         [](const auto &param) { return std::to_string(tickerFontIndex(param.param)); });

// The families this system packages install with the program's dependencies; the others are
// not packaged and fall back.
TEST(QtFont, PackagedFamiliesAreDrawnInTheirOwnFace)
{
    for (const TickerFont face :
         {TickerFont::Legible, TickerFont::Terminal, TickerFont::Universal, TickerFont::Reading}) {
        // Skipping leaves the whole test, so the faces after the first missing one go unchecked
        // too.
        if (!QFontDatabase::hasFamily(*familyName(face)))
            GTEST_SKIP() << familyName(face)->toStdString() << " is not installed (scripts/install-deps)";
        EXPECT_EQ(drawnFamily(AppFont::qtFont(face, 12, QFont::Normal)), *familyName(face));
    }
}

struct SizeCase
{
    qreal size;
    int pixels;
};

class QtFontSize : public testing::TestWithParam<SizeCase>
{ };

TEST_P(QtFontSize, IsAWholePixelSizeOfAtLeastOne)
{
    // Checked for a face without a family name and for one with, as both have to follow the same
    // size rule.
    EXPECT_EQ(AppFont::qtFont(TickerFont::System, GetParam().size, QFont::Normal).pixelSize(), GetParam().pixels);
    EXPECT_EQ(AppFont::qtFont(TickerFont::Legible, GetParam().size, QFont::Normal).pixelSize(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, QtFontSize,
                         testing::Values(SizeCase{13, 13}, SizeCase{13.4, 13}, SizeCase{13.5, 14}, SizeCase{0.2, 1},
                                         SizeCase{-5, 1}, SizeCase{std::numeric_limits<double>::quiet_NaN(), 1},
                                         SizeCase{std::numeric_limits<double>::infinity(), 1}, SizeCase{1e9, 4096}));

struct WeightCase
{
    QFont::Weight weight;
    QFont::Weight expected;
};

class NamedWeight : public testing::TestWithParam<WeightCase>
{ };

TEST_P(NamedWeight, PassesTheNineAndMakesAnyOtherNormal)
{
    EXPECT_EQ(AppFont::namedWeight(GetParam().weight), GetParam().expected);
}

// Other weights are not moved to their nearest neighbour: 1000 lies just past Black at 900, yet
// becomes Normal, as does 0 at the other end.
INSTANTIATE_TEST_SUITE_P(
    Weights, NamedWeight,
    testing::Values(WeightCase{QFont::Thin, QFont::Thin}, WeightCase{QFont::ExtraLight, QFont::ExtraLight},
                    WeightCase{QFont::Light, QFont::Light}, WeightCase{QFont::Normal, QFont::Normal},
                    WeightCase{QFont::Medium, QFont::Medium}, WeightCase{QFont::DemiBold, QFont::DemiBold},
                    WeightCase{QFont::Bold, QFont::Bold}, WeightCase{QFont::ExtraBold, QFont::ExtraBold},
                    WeightCase{QFont::Black, QFont::Black}, WeightCase{QFont::Weight(450), QFont::Normal},
                    WeightCase{QFont::Weight(0), QFont::Normal}, WeightCase{QFont::Weight(1000), QFont::Normal}));

class ChosenFont : public testing::Test
{
protected:
    // An empty store is what makes the default face the starting point.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

TEST_F(ChosenFont, DefaultsToInter)
{
    EXPECT_EQ(AppFont::chosen(), TickerFont::Legible);
    EXPECT_EQ(AppFont::font(14, QFont::Medium, false).font(), AppFont::qtFont(TickerFont::Legible, 14, QFont::Medium));
}

TEST_F(ChosenFont, FollowsTheSettingOnEveryCall)
{
    Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), qint64(5));
    EXPECT_EQ(AppFont::chosen(), TickerFont::Terminal);
    EXPECT_EQ(AppFont::font(14, QFont::Medium, true).font(), AppFont::qtFont(TickerFont::Terminal, 14, QFont::Medium));
    // No event loop runs between this write and the next read, so chosen() has to read the store
    // on the call; a face remembered from above would still be Terminal.
    Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), qint64(9));
    EXPECT_EQ(AppFont::chosen(), TickerFont::Reading);
}

// A stored number that names no typeface, or a stored value that is not a number at all,
// still gives a font to draw with.
class UnknownStoredFont : public ChosenFont, public testing::WithParamInterface<std::pair<QVariant, TickerFont>>
{ };

TEST_P(UnknownStoredFont, FallsBack)
{
    // Written by name and not through the typed key, so that text and lists can be stored as well.
    UserDefaults::standard().set(GetParam().first, SettingsKeys::fennerwhiskFontFamily().name());
    EXPECT_EQ(AppFont::chosen(), GetParam().second);
    EXPECT_EQ(drawnFamily(AppFont::font(12, QFont::Normal, false).font()),
              drawnFamily(AppFont::qtFont(GetParam().second, 12, QFont::Normal)));
}

// There are two ways to fall back. A readable number outside the table gives Rounded, the face at
// index 0, while a value that can't be read as a number gives the setting's default, Legible.
INSTANTIATE_TEST_SUITE_P(Stored, UnknownStoredFont,
                         testing::Values(std::pair{QVariant(12), TickerFont::Rounded},
                                         std::pair{QVariant(-1), TickerFont::Rounded},
                                         std::pair{QVariant(u"Inter"_s), TickerFont::Legible},
                                         std::pair{QVariant(QVariantList{1, 2}), TickerFont::Legible}));

// Digits are tabular on request in every typeface, the system designs included, and measuring
// goes the same way as drawing.
TEST_F(ChosenFont, TabularOnRequestInEveryTypeface)
{
    for (const TickerFont face : allTickerFonts) {
        SCOPED_TRACE(tickerFontIndex(face));
        Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), qint64(tickerFontIndex(face)));
        const StripFont tabular = AppFont::font(14, QFont::Medium, true);
        EXPECT_TRUE(tabular.isTabular());
        // The strings have the same punctuation in the same places and differ in their digits
        // alone, so their widths agree if every digit is equally wide.
        EXPECT_EQ(tabular.width(u"$1,111.11"), tabular.width(u"$8,808.80"));
        EXPECT_EQ(AppFont::textWidth(u"$1,111.11", 14, QFont::Medium, true), tabular.width(u"$1,111.11"));

        const StripFont proportional = AppFont::font(14, QFont::Medium, false);
        EXPECT_FALSE(proportional.isTabular());
        // Without tabular digits, the width has to be the plain advance of the whole string.
        EXPECT_EQ(proportional.width(u"AAPL 11"), proportional.metrics().horizontalAdvance(u"AAPL 11"_s));
        EXPECT_EQ(AppFont::textWidth(u"AAPL 11", 14, QFont::Medium, false), proportional.width(u"AAPL 11"));
    }
}

// Characters the typeface lacks come from a fallback font: the breaking-news flame is drawn
// in colour, not as a missing-glyph box in the pen's white.
TEST(StripFont, MissingCharactersFallBackToAnotherFont)
{
    if (!QFontDatabase::hasFamily(u"Noto Color Emoji"_s))
        GTEST_SKIP() << "needs fonts-noto-color-emoji (scripts/install-deps)";
    const StripFont font(AppFont::qtFont(TickerFont::Legible, 20, QFont::Normal), false);
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        font.draw(painter, {5, 24}, u"🔥");
    }
    // Counts mostly opaque pixels whose red exceeds their blue by more than 80. White ink has
    // equal red and blue, a difference of 0, so a box drawn with the pen adds nothing.
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) - qBlue(image.pixel(x, y)) > 80;
    EXPECT_GT(coloured, 10);
}

class StripFontDraw : public testing::TestWithParam<std::tuple<qreal, bool>>
{ };

// What is drawn stays within what was measured, at either pixel ratio, so a column laid out
// from measured widths holds its text.
TEST_P(StripFontDraw, InkStaysWithinTheMeasuredWidth)
{
    const auto [ratio, tabular] = GetParam();
    const StripFont font(AppFont::qtFont(TickerFont::Legible, 16, QFont::DemiBold), tabular);
    const QString text = u"BTC $67,234.50 +1.2%"_s;
    QImage image((QSizeF(300, 30) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        font.draw(painter, {5, 22}, text);
    }
    // Both start beyond the opposite edge, so the first inked pixel sets them, and right stays at
    // -1 if nothing was drawn.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The threshold leaves out the faint edge pixels of antialiasing, which would widen
            // the ink.
            if (qAlpha(image.pixel(x, y)) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0) << "nothing drawn";
    const qreal measured = font.width(text);
    // Pixel columns are divided by the ratio to compare them with logical widths, with one unit of
    // slack. The right edge is right + 1, the far side of the last inked column: at ratio 2,
    // column 299 ends at 300 / 2 = 150.
    EXPECT_GE(left / ratio, 5 - 1.0);
    EXPECT_LE((right + 1) / ratio, 5 + measured + 1.0);
    // The ink also has to reach into the final percent sign. Without this lower bound, a far too
    // large measurement or a lost last character would pass.
    EXPECT_GT((right + 1) / ratio, 5 + measured - font.metrics().horizontalAdvance(u'%') - 1.0);
}

INSTANTIATE_TEST_SUITE_P(PixelRatiosAndDigits, StripFontDraw,
                         testing::Combine(testing::Values(1.0, 2.0), testing::Bool()));

} // namespace
