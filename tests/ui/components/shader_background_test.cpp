/*
 * Follows the island's background from its inputs to painted pixels. The first tests pin plain
 * values: labels, tints, the frame rate, the time within the hour and the size of the small frame
 * that an effect is drawn into. The effect tests then render the styles into such frames and check
 * that the picture is repeatable, moves, is visible, keeps to its tint and does not depend on the
 * resolution. The settings tests read a look from the stored preferences, which are cleared around
 * each test. The last group paints looks onto a white canvas and compares the result with expected
 * colours or with a frame rendered directly.
 */
#include "ui/components/island_shape.h"
#include "ui/components/shader_background.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

#include <QPainter>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Taken from the enums themselves, so a style or colour added there joins the effect tests without
// a change here. The labels and the tint table are written out and have to be extended by hand.
constexpr auto allStyles = Prefs::allCases<ShaderStyle>();
constexpr auto allColors = Prefs::allCases<ShaderColor>();

// A frame the size the island uses: 240 × 32 points at a quarter of the resolution.
QImage islandFrame(ShaderStyle style, ShaderColor color, double time)
{
    QImage frame(60, 8, QImage::Format_RGB32);
    ShaderBackground::render(style, color, frame, time);
    return frame;
}

std::string styleName(ShaderStyle style)
{
    return Prefs::rawValue(style).toStdString();
}

// --- Names, tints and timing -----------------------------------------------------------

TEST(ShaderStyle, LabelsInSettingsOrder)
{
    QStringList labels;
    // The order of the enum's cases is the order shown in the settings, so moving a case breaks
    // this test.
    for (ShaderStyle style : allStyles)
        labels << label(style);
    EXPECT_EQ(labels,
              (QStringList{u"Aurora ribbons"_s, u"Liquid plasma"_s, u"Deep nebula"_s, u"Rising embers"_s,
                           u"Particle mist"_s, u"Electric arc"_s, u"Lightning storm"_s, u"Data rain"_s,
                           u"Falling code"_s, u"Market pulse"_s, u"Bokeh drift"_s, u"Hyperspace warp"_s}));
}

struct TintCase
{
    ShaderColor color;
    std::array<float, 4> rgba;
};

class ShaderColorTest : public testing::TestWithParam<TintCase>
{ };

// The colours are compared exactly, as floats. The swatch has to be the same tint at full opacity,
// built the same way so that both round alike.
TEST_P(ShaderColorTest, TintAndSwatch)
{
    const TintCase &c = GetParam();
    EXPECT_EQ(rgbaFloat(c.color), c.rgba);
    const QColor expected = QColor::fromRgbF(c.rgba[0], c.rgba[1], c.rgba[2], 1.0f);
    EXPECT_EQ(swatch(c.color), expected);
    EXPECT_EQ(swatch(c.color).alphaF(), 1.0f);
    EXPECT_EQ(isRainbow(c.color), c.color == ShaderColor::Rainbow);
}

INSTANTIATE_TEST_SUITE_P(Table, ShaderColorTest,
                         testing::Values(TintCase{ShaderColor::Red, {1.0f, 0.15f, 0.2f, 1.0f}},
                                         TintCase{ShaderColor::Purple, {0.62f, 0.31f, 1.0f, 1.0f}},
                                         TintCase{ShaderColor::White, {1.0f, 1.0f, 1.0f, 1.0f}},
                                         TintCase{ShaderColor::Blue, {0.2f, 0.45f, 1.0f, 1.0f}},
                                         TintCase{ShaderColor::Yellow, {1.0f, 0.85f, 0.2f, 1.0f}},
                                         TintCase{ShaderColor::Green, {0.18f, 0.9f, 0.45f, 1.0f}},
                                         TintCase{ShaderColor::Cyan, {0.15f, 0.85f, 0.95f, 1.0f}},
                                         TintCase{ShaderColor::Indigo, {0.35f, 0.3f, 0.95f, 1.0f}},
                                         // The rainbow colours itself; its tint is white.
                                         TintCase{ShaderColor::Rainbow, {1.0f, 1.0f, 1.0f, 1.0f}}),
                         [](const testing::TestParamInfo<TintCase> &test) {
                             // GoogleTest uses this as the test's name, which has to be unique and
                             // made of letters, digits and underscores.
                             return Prefs::rawValue(test.param.color).toStdString();
                         });

class ShaderFrameRateTest : public testing::TestWithParam<std::pair<qint64, int>>
{ };

TEST_P(ShaderFrameRateTest, HeldBetween15And30)
{
    EXPECT_EQ(ShaderBackground::frameRate(GetParam().first), GetParam().second);
}

// Rates below 15, including zero and negative ones, are raised to 15, and those above 30 are
// lowered to 30. The largest 64-bit value shows that the limit is applied before narrowing to int:
// narrowed first it would become -1 and come out as 15.
INSTANTIATE_TEST_SUITE_P(Table, ShaderFrameRateTest,
                         testing::Values(std::pair{qint64(0), 15}, std::pair{qint64(-7), 15}, std::pair{qint64(10), 15},
                                         std::pair{qint64(15), 15}, std::pair{qint64(24), 24},
                                         std::pair{qint64(29), 29}, std::pair{qint64(30), 30},
                                         std::pair{qint64(60), 30}, std::pair{std::numeric_limits<qint64>::max(), 30}));

struct TimeCase
{
    QDateTime now;
    double expected;
};

class ShaderTimeTest : public testing::TestWithParam<TimeCase>
{ };

// The time is the number of seconds since the start of 2001 in UTC, reduced to its remainder by
// 3600, with the milliseconds kept as a fraction.
TEST_P(ShaderTimeTest, SecondsSince2001WrappingHourly)
{
    EXPECT_DOUBLE_EQ(ShaderBackground::timeAt(GetParam().now), GetParam().expected);
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// 15:00:05 in a zone 19800 s, or five and a half hours, ahead is 9:30:05 in UTC, hence 1805. The
// last case lies at -1 s, and a plain remainder would stay -1, so it has to be lifted by an hour
// to 3599.
INSTANTIATE_TEST_SUITE_P(
    Table, ShaderTimeTest,
    testing::Values(TimeCase{utc(2001, 1, 1, 0, 0, 0), 0}, TimeCase{utc(2001, 1, 1, 0, 0, 1, 500), 1.5},
                    TimeCase{utc(2001, 1, 1, 0, 59, 59, 999), 3599.999}, TimeCase{utc(2001, 1, 1, 1, 0, 0), 0},
                    TimeCase{utc(2026, 1, 5, 9, 30, 12, 250), 30 * 60 + 12.25},
                    // Whatever the zone, the hour is the clock's.
                    TimeCase{QDateTime(QDate(2026, 1, 5), QTime(15, 0, 5), QTimeZone(19800)), 30 * 60 + 5},
                    // A clock set before 2001 still gives a time within the hour.
                    TimeCase{utc(2000, 12, 31, 23, 59, 59), 3599}));

struct FrameSizeCase
{
    QSizeF points;
    qreal ratio;
    QSize expected;
};

class ShaderFrameSizeTest : public testing::TestWithParam<FrameSizeCase>
{ };

// Each side is points times ratio divided by 4, rounded up: 241 / 4 = 60.25 becomes 61, and 240 ×
// 1.25 / 4 is exactly 75.
TEST_P(ShaderFrameSizeTest, QuarterOfTheDevicePixels)
{
    EXPECT_EQ(ShaderBackground::frameSize(GetParam().points, GetParam().ratio), GetParam().expected);
}

// Rounding up keeps a tiny 2 × 2 area at one pixel instead of none. A side that is zero, negative
// or NaN gives the default QSize, which is not valid. A huge side stops at 4096 while the other
// keeps its own value, so the memory for a frame stays bounded.
INSTANTIATE_TEST_SUITE_P(Table, ShaderFrameSizeTest,
                         testing::Values(FrameSizeCase{{240, 32}, 1, {60, 8}}, FrameSizeCase{{240, 32}, 2, {120, 16}},
                                         FrameSizeCase{{241, 33}, 1, {61, 9}}, // rounded up
                                         FrameSizeCase{{240, 32}, 1.25, {75, 10}}, FrameSizeCase{{2, 2}, 1, {1, 1}},
                                         FrameSizeCase{{240, 32}, 0, {60, 8}}, // no ratio: 1
                                         FrameSizeCase{{0, 32}, 1, {}}, FrameSizeCase{{240, -1}, 1, {}},
                                         FrameSizeCase{{std::nan(""), 32}, 1, {}},
                                         FrameSizeCase{{1e12, 32}, 1, {4096, 8}}));

// --- The effects -----------------------------------------------------------------------

class ShaderEffectTest : public testing::TestWithParam<ShaderStyle>
{ };

TEST_P(ShaderEffectTest, SameTimeGivesTheSamePixels)
{
    const QImage first = islandFrame(GetParam(), ShaderColor::Purple, 123.4);
    QImage reused(60, 8, QImage::Format_RGB32);
    // Starts from white rather than black, so a pixel that the effect skips or merely blends onto
    // shows up as a difference.
    reused.fill(Qt::white);
    ShaderBackground::render(GetParam(), ShaderColor::Purple, reused, 123.4);
    EXPECT_EQ(first, reused);
    // The time wraps every hour, so the hour boundary is no jump in the arguments.
    EXPECT_EQ(islandFrame(GetParam(), ShaderColor::Purple, 123.4 + 3600), first);
}

TEST_P(ShaderEffectTest, MovesWithTime)
{
    // Samples the start, middle and end of the hour; the last pair compares 3599 with 3599.5, just
    // short of the wrap. Half a second must be enough to change some pixel.
    for (double t : {3.0, 1800.0, 3599.0})
        EXPECT_NE(islandFrame(GetParam(), ShaderColor::Purple, t),
                  islandFrame(GetParam(), ShaderColor::Purple, t + 0.5))
            << t;
}

TEST_P(ShaderEffectTest, DrawsAVisiblePictureOverBlack)
{
    for (ShaderColor color : allColors) {
        const QImage frame = islandFrame(GetParam(), color, 42.0);
        QSet<QRgb> colours;
        int brightest = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                // The picture must be opaque, whatever the style and tint.
                ASSERT_EQ(qAlpha(p), 255);
                colours.insert(p);
                brightest = std::max({brightest, qRed(p), qGreen(p), qBlue(p)});
            }
        // A peak of 48 out of 255 rules out a picture that is practically black, and eight
        // different colours among the 480 pixels rule out a flat one.
        EXPECT_GE(brightest, 48) << Prefs::rawValue(color).toStdString();
        EXPECT_GE(colours.size(), 8) << Prefs::rawValue(color).toStdString();
    }
}

// Every feature is the tint, brighter or darker, or white light on it: no pixel turns the
// tint's channels around.
TEST_P(ShaderEffectTest, KeepsToTheTint)
{
    for (ShaderColor color : allColors) {
        // The rainbow's tint is white, whose equal channels would demand grey pixels, so the rule
        // below cannot apply to it.
        if (isRainbow(color))
            continue;
        const auto tint = rgbaFloat(color);
        for (double t : {5.0, 950.5}) {
            const QImage frame = islandFrame(GetParam(), color, t);
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb p = frame.pixel(x, y);
                    const std::array<int, 3> channels{qRed(p), qGreen(p), qBlue(p)};
                    for (size_t i = 0; i < 3; ++i)
                        for (size_t j = 0; j < 3; ++j)
                            if (tint[i] >= tint[j]) {
                                // The order of the tint's channels must hold in each pixel. Purple
                                // is (0.62, 0.31, 1.0), so blue may not be below red, nor red
                                // below green. Where two tint channels are equal the check runs
                                // both ways, so white must give pure greys.
                                ASSERT_GE(channels[i], channels[j])
                                    << Prefs::rawValue(color).toStdString() << " at " << x << "," << y;
                            }
                }
        }
    }
}

TEST_P(ShaderEffectTest, RainbowShowsSeveralHues)
{
    QSet<int> dominant;
    // Three moments are pooled, since a single frame need not contain all the hues.
    for (double t : {5.0, 950.5, 2000.25}) {
        const QImage frame = islandFrame(GetParam(), ShaderColor::Rainbow, t);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                const std::array<int, 3> channels{qRed(p), qGreen(p), qBlue(p)};
                // Points at the strongest channel, the first one if several tie; the count below
                // then discards ties. A pixel counts only if its top channel is at least 40 and at
                // least 20 above its weakest.
                const auto top = std::max_element(channels.begin(), channels.end());
                // Clearly one colour, not white light.
                if (*top >= 40 && std::count(channels.begin(), channels.end(), *top) == 1 &&
                    *top - *std::min_element(channels.begin(), channels.end()) >= 20)
                    dominant.insert(int(top - channels.begin()));
            }
    }
    // Red, green and blue must each lead somewhere; three is also the most this set can hold.
    EXPECT_EQ(dominant.size(), 3);
}

// The picture is laid out in heights, so a sharper frame of the same island shows the same
// picture: its pixels average to those of the coarser one.
TEST_P(ShaderEffectTest, SameMotifAtAnyResolution)
{
    const QImage coarse = islandFrame(GetParam(), ShaderColor::White, 77.0);
    // Four times as many pixels each way as the coarse frame, for the same island.
    QImage fine(240, 32, QImage::Format_RGB32);
    ShaderBackground::render(GetParam(), ShaderColor::White, fine, 77.0);
    double coarseSum = 0;
    double fineSum = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 240; ++x) {
            // Sixteen fine pixels cover one coarse pixel, so dividing by 16 brings both sums to
            // the same scale. The coarse frame is read in the same loop, over its first 60 columns
            // and 8 rows.
            fineSum += qGray(fine.pixel(x, y)) / 16.0;
            if (x < 60 && y < 8)
                coarseSum += qGray(coarse.pixel(x, y));
        }
    const double mean = (coarseSum + fineSum) / 2;
    // The sums may differ by 35 % of their mean, or by 1920, whichever is more. The second is four
    // grey levels for each of the 480 coarse pixels, and keeps a dim style from failing on small
    // absolute differences.
    EXPECT_NEAR(coarseSum, fineSum, std::max(mean * 0.35, 60.0 * 8 * 4));
}

INSTANTIATE_TEST_SUITE_P(Styles, ShaderEffectTest, testing::ValuesIn(allStyles),
                         [](const testing::TestParamInfo<ShaderStyle> &test) { return styleName(test.param); });

TEST(ShaderRender, UnknownStyleDrawsBlack)
{
    QImage frame(60, 8, QImage::Format_RGB32);
    frame.fill(Qt::white);
    // 99 matches no style. The frame starts out white, so black pixels show that it was really
    // cleared and not just left alone.
    ShaderBackground::render(static_cast<ShaderStyle>(99), ShaderColor::Purple, frame, 10);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_EQ(frame.pixel(x, y), qRgb(0, 0, 0));
}

TEST(ShaderRender, OddTargetsAndTimes)
{
    QImage null;
    // There is nothing to draw into; the call must return and leave the image null rather than
    // allocate one.
    ShaderBackground::render(ShaderStyle::Aurora, ShaderColor::Red, null, 1);
    EXPECT_TRUE(null.isNull());

    // A target of another format is turned into one that holds the picture.
    QImage grey(60, 8, QImage::Format_Grayscale8);
    grey.fill(0);
    ShaderBackground::render(ShaderStyle::Plasma, ShaderColor::Red, grey, 1);
    EXPECT_EQ(grey.format(), QImage::Format_RGB32);
    // The converted target has to match a frame that had the right format from the start, so the
    // conversion leaves no trace of the old contents.
    EXPECT_EQ(grey, islandFrame(ShaderStyle::Plasma, ShaderColor::Red, 1));

    QImage argb(60, 8, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    ShaderBackground::render(ShaderStyle::Warp, ShaderColor::Red, argb, 1);
    // This format can hold the colours, so it is kept; the transparent start shows that the effect
    // writes its own full alpha.
    EXPECT_EQ(argb.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 255);

    // Times that are not numbers, or far out, still give a picture within the hour.
    for (ShaderStyle style : allStyles) {
        // NaN is treated as time 0, while -1 wraps round to the last second of the hour, 3599.
        EXPECT_EQ(islandFrame(style, ShaderColor::Blue, std::nan("")), islandFrame(style, ShaderColor::Blue, 0))
            << styleName(style);
        EXPECT_EQ(islandFrame(style, ShaderColor::Blue, -1), islandFrame(style, ShaderColor::Blue, 3599))
            << styleName(style);
        // The largest side frameSize() gives, one pixel high, and a single pixel, at times far
        // beyond any clock. No pixels are compared; the calls just have to cope with a remainder
        // of 1e300, with infinity, and with sides of 1.
        QImage sliver(4096, 1, QImage::Format_RGB32);
        ShaderBackground::render(style, ShaderColor::Blue, sliver, 1e300);
        QImage dot(1, 1, QImage::Format_RGB32);
        ShaderBackground::render(style, ShaderColor::Blue, dot, std::numeric_limits<double>::infinity());
    }
}

// --- The settings ------------------------------------------------------------------------

class ShaderLookTest : public testing::Test
{
protected:
    // Cleared before the test because of anything left over from earlier, and after it so that
    // later tests do not see its values.
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

TEST_F(ShaderLookTest, ReadsTheThreeSettings)
{
    // With nothing stored the look is switched off, with Aurora in purple as the defaults behind
    // it.
    EXPECT_EQ(ShaderLook::fromSettings(), (ShaderLook{false, ShaderStyle::Aurora, ShaderColor::Purple}));
    Prefs::setValue(SettingsKeys::fennerwhiskShaderEnabled(), true);
    Prefs::setValue(SettingsKeys::fennerwhiskShaderStyle(), ShaderStyle::Warp);
    Prefs::setValue(SettingsKeys::fennerwhiskShaderColor(), ShaderColor::Rainbow);
    EXPECT_EQ(ShaderLook::fromSettings(), (ShaderLook{true, ShaderStyle::Warp, ShaderColor::Rainbow}));
}

TEST_F(ShaderLookTest, UnknownStoredValuesReadAsTheDefaults)
{
    UserDefaults suite = UserDefaults::standard();
    // Goes around the typed setters, which take only the enum's own values, and stores raw ones
    // under the same names.
    suite.set(true, SettingsKeys::fennerwhiskShaderEnabled().name());
    suite.set(u"sparkles"_s, SettingsKeys::fennerwhiskShaderStyle().name()); // from a newer version
    suite.set(42, SettingsKeys::fennerwhiskShaderColor().name());
    // Each setting falls back by itself: the bad style and colour do not disturb the valid switch,
    // which still reads as on.
    EXPECT_EQ(ShaderLook::fromSettings(), (ShaderLook{true, ShaderStyle::Aurora, ShaderColor::Purple}));
}

// --- Painting --------------------------------------------------------------------------

// The island background painted into a 240 × 32 area at (10, 4) of a white 260 × 40 canvas.
class ShaderOrBlackTest : public testing::TestWithParam<qreal>
{
protected:
    // Covers x from 10 to 250 and y from 4 to 36, which leaves a white margin on all four sides to
    // show up spilled paint.
    static constexpr QRectF area{10, 4, 240, 32};

    QImage canvas() const
    {
        QImage image(QSize(260, 40) * GetParam(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(GetParam());
        image.fill(Qt::white);
        return image;
    }

    // Takes a position in points and truncates to the device pixel containing it, so the tests use
    // the same coordinates at both ratios.
    QRgb at(const QImage &image, QPointF point) const
    {
        return image.pixel(int(point.x() * GetParam()), int(point.y() * GetParam()));
    }

    void expectUntouchedOutside(const QImage &image) const
    {
        // One point in each margin: left, right, top and bottom.
        for (QPointF p : {QPointF(5, 20), QPointF(255, 20), QPointF(100, 1), QPointF(100, 38)})
            EXPECT_EQ(at(image, p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }

    // One object does all the painting of a test, so anything it keeps between calls is put to the
    // test as well.
    ShaderOrBlack background;
};

TEST_P(ShaderOrBlackTest, SwitchedOffIsBlack)
{
    QImage image = canvas();
    {
        // The inner block closes the painter before the image is read; the same pattern is used in
        // the tests below.
        QPainter painter(&image);
        background.paint(painter, area, ShaderLook{false, ShaderStyle::Plasma, ShaderColor::Red}, 5, false);
    }
    EXPECT_EQ(at(image, {11, 5}), qRgb(0, 0, 0));
    EXPECT_EQ(at(image, {130, 20}), qRgb(0, 0, 0));
    // Together with (11, 5), this lies one point inside opposite corners, so the fill is shown to
    // reach right across.
    EXPECT_EQ(at(image, {249, 35}), qRgb(0, 0, 0));
    expectUntouchedOutside(image);

    // At half opacity the white canvas shows through.
    QImage faded = canvas();
    {
        QPainter painter(&faded);
        background.paint(painter, area, ShaderLook{}, 5, false, 0.5);
    }
    // Black at half opacity over white leaves 255 × 0.5 = 127.5.
    EXPECT_NEAR(qRed(at(faded, {130, 20})), 128, 2);
}

TEST_P(ShaderOrBlackTest, ReducedMotionIsAStillGradientFromAFaintTint)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        background.paint(painter, area, ShaderLook{true, ShaderStyle::Plasma, ShaderColor::Purple}, 5, true);
    }
    // Purple (0.62, 0.31, 1.0) at 0.18 at the top, black at the bottom.
    const QRgb top = at(image, {130, 4.2});
    // Just below the top edge the tint is nearly at full strength: 0.62 × 0.18 × 255 is about 28,
    // and green and blue come to 14 and 46 in the same way.
    EXPECT_NEAR(qRed(top), 28, 3);
    EXPECT_NEAR(qGreen(top), 14, 3);
    EXPECT_NEAR(qBlue(top), 46, 3);
    const QRgb middle = at(image, {130, 20});
    // The middle of the area, at 4 + 16 = 20, has half of the top's blue, about 23.
    EXPECT_NEAR(qBlue(middle), 23, 4);
    EXPECT_LE(qBlue(at(image, {130, 35.8})), 3);
    // Still: any time gives the same picture.
    QImage later = canvas();
    {
        QPainter painter(&later);
        background.paint(painter, area, ShaderLook{true, ShaderStyle::Plasma, ShaderColor::Purple}, 900, true);
    }
    // The two paintings differ only in their time, 5 against 900, and must match pixel for pixel.
    EXPECT_EQ(later, image);
    expectUntouchedOutside(image);
}

TEST_P(ShaderOrBlackTest, AnimatedShowsTheEffectScaledUp)
{
    const ShaderLook look{true, ShaderStyle::Plasma, ShaderColor::White};
    QImage image = canvas();
    {
        QPainter painter(&image);
        background.paint(painter, area, look, 5, false);
    }
    expectUntouchedOutside(image);

    // The effect fills the area: compare it, sampled across, with the frame it was made from.
    const QImage frame = [&] {
        // Rendered at the size the painting should have used: 60 × 8 at ratio 1 and 120 × 16 at
        // ratio 2.
        QImage f(ShaderBackground::frameSize(area.size(), GetParam()), QImage::Format_RGB32);
        ShaderBackground::render(look.style, look.color, f, 5);
        return f;
    }();
    int lit = 0;
    const int row = frame.height() / 2;
    // The step is 5 or 10 columns, so both ratios take 12 samples. At ratio 1, column 5 has its
    // centre at 5.5 × 4 = 22 points into the area, which is x = 32 on the canvas; at ratio 2 a
    // frame pixel is 2 points wide, so column 10 lands at 21 points, or x = 31.
    for (int column = 0; column < frame.width(); column += frame.width() / 12) {
        // The centre of that frame pixel, scaled up by 4 device pixels per frame pixel.
        const QPointF point = area.topLeft() + QPointF(column + 0.5, row + 0.5) * (4 / GetParam());
        const int painted = qGray(at(image, point));
        // The wide margin allows for neighbouring frame pixels being blended when the picture is
        // enlarged.
        EXPECT_NEAR(painted, qGray(frame.pixel(column, row)), 40) << column;
        if (painted > 20)
            ++lit;
    }
    // At least three samples must be visibly bright; otherwise a black painting could pass by
    // staying within 40 of a dim frame.
    EXPECT_GE(lit, 3);

    // Another time is another picture; the same time again is the same.
    QImage again = canvas();
    QImage later = canvas();
    {
        QPainter painter(&again);
        background.paint(painter, area, look, 5, false);
        QPainter laterPainter(&later);
        // The same object paints time 6 straight after time 5, so a frame kept from the earlier
        // call must not be shown again for the new time.
        background.paint(laterPainter, area, look, 6, false);
    }
    EXPECT_EQ(again, image);
    EXPECT_NE(later, image);
}

TEST_P(ShaderOrBlackTest, StaysInsideTheIslandClip)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The caller sets the clip, and painting has to respect it rather than replace it. The
        // points checked below lie inside the rectangular area but outside the island's outline,
        // so they must stay white.
        painter.setClipPath(DynamicIslandShape::path(area, 10, 13));
        background.paint(painter, area, ShaderLook{true, ShaderStyle::Aurora, ShaderColor::Red}, 5, false);
    }
    EXPECT_EQ(at(image, {12, 20}), qRgb(255, 255, 255)); // beside the body, under the flare
    EXPECT_EQ(at(image, {21, 35}), qRgb(255, 255, 255)); // the rounded bottom corner
    // The centre lies inside the outline and proves that something was painted at all.
    EXPECT_NE(at(image, {130, 20}), qRgb(255, 255, 255));
}

TEST_P(ShaderOrBlackTest, EmptyAreaPaintsNothing)
{
    QImage image = canvas();
    {
        QPainter painter(&image);
        // The animated look meets an area without width and the plain one an area without height,
        // so both ways of painting are tried with nothing to fill.
        background.paint(painter, QRectF(10, 4, 0, 32), ShaderLook{true, ShaderStyle::Bolt, ShaderColor::Red}, 5,
                         false);
        background.paint(painter, QRectF(10, 4, 240, 0), ShaderLook{}, 5, false);
    }
    // Compared with a fresh canvas, so a single stray pixel would fail the test.
    EXPECT_EQ(image, canvas());
}

// These are the device pixel ratios that GetParam() returns in the fixture, for the canvas as well
// as for looking up points.
INSTANTIATE_TEST_SUITE_P(Ratios, ShaderOrBlackTest, testing::Values(1.0, 2.0));

} // namespace
