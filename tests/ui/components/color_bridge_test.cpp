/*
 * Checks that colours survive being stored as preferences. The round trip writes through a Key,
 * reopens the suite and reads through a second Key, while the other tests call toSerializable and
 * toValue directly to pin the stored list, the forms that must be refused and the archived form.
 */
#include "core/prefs/key.h"
#include "ui/components/color_bridge.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

struct ColorCase
{
    const char *name;
    QColor color;
};

// Found by googletest through argument-dependent lookup, so it must stay in ColorCase's namespace.
void PrintTo(const ColorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ColorRoundTripTest : public testing::TestWithParam<ColorCase>
{ };

TEST_P(ColorRoundTripTest, KeepsTheSpaceAndTheComponentsThroughAFile)
{
    TempSuite temp;
    const QColor color = GetParam().color;
    {
        const Key<QColor> key(u"color"_s, QColor(Qt::black), temp.suite());
        key.setValue(color);
    }
    // No case is black, so falling back to the default fails the comparison below.
    const Key<QColor> key(u"color"_s, QColor(Qt::black), temp.reopen());
    const QColor read = key.value();
    EXPECT_EQ(ColorBridge::spaceName(read), ColorBridge::spaceName(color));
    // Two empty names would also compare equal; this rules that out.
    EXPECT_TRUE(ColorBridge::spaceName(read).has_value());
    // rgba64 converts to RGB, so the space needs its own check above.
    EXPECT_EQ(read.rgba64(), color.rgba64());
}

// In "extended", 1.2 and -0.1 lie outside 0 to 1, which makes fromRgbF choose extended RGB.
INSTANTIATE_TEST_SUITE_P(Table, ColorRoundTripTest,
                         testing::Values(ColorCase{"srgb", QColor::fromRgbF(0.1f, 0.5f, 0.9f, 0.75f)},
                                         ColorCase{"extended", QColor::fromRgbF(1.2f, -0.1f, 0.5f, 1.0f)},
                                         ColorCase{"hsv", QColor::fromHsvF(0.3f, 0.4f, 0.5f, 1.0f)},
                                         ColorCase{"hsl", QColor::fromHslF(0.6f, 0.2f, 0.7f, 0.5f)},
                                         ColorCase{"cmyk", QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f, 1.0f)},
                                         ColorCase{"grey hsv", QColor::fromHsvF(-1.0f, 0.0f, 0.5f, 1.0f)}));

TEST(ColorBridge, StoredFormNamesTheSpace)
{
    const QVariant stored = toSerializable(QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(stored, QVariant(QVariantList{u"srgb"_s, QVariantList{1.0, 0.0, 0.0, 1.0}}));
}

TEST(ColorBridge, BadStoredFormsReadAsNothing)
{
    // Each entry breaks one rule, such as three components instead of four, or 2.0 in plain srgb.
    const QVariantList bad{
        QVariantList{u"srgb"_s},
        QVariantList{u"displayP3"_s, QVariantList{1.0, 0.0, 0.0, 1.0}},
        QVariantList{u"srgb"_s, QVariantList{1.0, 0.0, 0.0}},
        QVariantList{u"srgb"_s, QVariantList{2.0, 0.0, 0.0, 1.0}},
        QVariantList{u"srgb"_s, QVariantList{u"a"_s, 0.0, 0.0, 1.0}},
        QVariantList{1, QVariantList{1.0, 0.0, 0.0, 1.0}},
        u"red"_s,
        QByteArray("not an archive"),
    };
    testing::internal::CaptureStdout();
    for (const QVariant &stored : bad)
        EXPECT_FALSE(toValue<QColor>(stored).has_value()) << stored.toString().toStdString();
    // Ends the capture and drops the text; googletest allows one stdout capture at a time.
    testing::internal::GetCapturedStdout();
}

TEST(ColorBridge, ArchivedColourAndFontAreRead)
{
    const QColor color(12, 34, 56, 78);
    const auto archive = DataStreamBridge<QColor>::serialize(color);
    ASSERT_TRUE(archive);
    // toValue accepts this archive as well as the list form above.
    EXPECT_EQ(toValue<QColor>(*archive), color);
    QFont font(u"Sans"_s, 13);
    font.setBold(true);
    EXPECT_EQ(toValue<QFont>(toSerializable(font)), font);
}

} // namespace
