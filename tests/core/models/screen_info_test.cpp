// The stable calibration key of a display and the scale every point-to-pixel rule uses.
#include "core/models/screen_info.h"

#include "core/platform/uuid_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Checks two rules of ScreenInfo. A display's key is a name-based UUID built from its trimmed
// texts, with the connector taking part only when there is no serial number, and it is empty when
// nothing identifies the display. The scale is the device pixel ratio, held to a usable number of
// at least one.
struct KeyCase
{
    const char *name;
    // Listed in the order calibrationKey takes them, so the table rows read like the calls.
    QString manufacturer, model, serial, connector;
    QString key; // empty: no key
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalibrationKey : public testing::TestWithParam<KeyCase>
{ };

// The expected keys were worked out independently of this code; stored calibrations depend on
// them never changing.
TEST_P(CalibrationKey, IsTheNameBasedUuidOfTheDisplay)
{
    // The comparison is exact, so even a change of letter case in the key would count as a
    // different key.
    const KeyCase &c = GetParam();
    EXPECT_EQ(ScreenInfo::calibrationKey(c.manufacturer, c.model, c.serial, c.connector), c.key);
}

// With a serial number the connector is ignored, so a monitor moved from DP-1 to HDMI-2 keeps its
// key. A serial of blanks is trimmed to nothing and counts as missing. A connector alone is enough
// for a key.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationKey,
    testing::Values(KeyCase{"SerialNumber", u"Dell Inc."_s, u"DELL U2720Q"_s, u"8GNZK83"_s, u"DP-1"_s,
                            u"D922A50D-D88E-5FB3-9611-DD8B1F15568A"_s},
                    KeyCase{"SameUnitOnAnotherConnector", u"Dell Inc."_s, u"DELL U2720Q"_s, u"8GNZK83"_s, u"HDMI-2"_s,
                            u"D922A50D-D88E-5FB3-9611-DD8B1F15568A"_s},
                    KeyCase{"PaddedTextsAreTrimmed",
                            u" Dell Inc. "_s,
                            u"DELL U2720Q\n"_s,
                            u"  8GNZK83 "_s,
                            {},
                            u"D922A50D-D88E-5FB3-9611-DD8B1F15568A"_s},
                    KeyCase{"NoSerialUsesTheConnector",
                            u"Apple"_s,
                            u"Built-in Retina Display"_s,
                            {},
                            u"eDP-1"_s,
                            u"5A595444-F8BA-5C72-B4C2-1AF90F0B5DAF"_s},
                    KeyCase{"BlankSerialUsesTheConnector", u"Apple"_s, u"Built-in Retina Display"_s, u"   "_s,
                            u"eDP-1"_s, u"5A595444-F8BA-5C72-B4C2-1AF90F0B5DAF"_s},
                    KeyCase{"ConnectorAlone", {}, {}, {}, u"HDMI-1"_s, u"039907DD-FE69-5AE9-A9FE-B4BAE8ADEA5E"_s},
                    KeyCase{"NothingIdentifiesTheDisplay", {}, {}, {}, {}, {}},
                    KeyCase{"OnlyBlanks", u" "_s, u"\t"_s, u" "_s, u""_s, {}}));

// Beyond the fixed values of the table, this checks the form: version 5, the SHA-1 name-based
// kind, means that equal input gives an equal key on every run.
TEST(CalibrationKeyForm, UpperCaseVersionFiveAndDistinctPerDisplay)
{
    const QString key = ScreenInfo::calibrationKey(u"Dell Inc."_s, u"DELL U2720Q"_s, u"8GNZK83"_s, {});
    const auto uuid = UuidText::parse(key);
    ASSERT_TRUE(uuid);
    EXPECT_EQ(key, key.toUpper());
    EXPECT_EQ(uuid->version(), QUuid::Sha1);
    EXPECT_EQ(uuid->variant(), QUuid::DCE);

    // Fields do not run into each other: moving text across a boundary gives another key.
    EXPECT_NE(ScreenInfo::calibrationKey(u"AB"_s, u"C"_s, u"1"_s, {}),
              ScreenInfo::calibrationKey(u"A"_s, u"BC"_s, u"1"_s, {}));
    // One changed digit in the serial number is enough to tell two units of the same model apart.
    EXPECT_NE(ScreenInfo::calibrationKey(u"Dell Inc."_s, u"DELL U2720Q"_s, u"8GNZK84"_s, {}), key);
}

// A reported pixel ratio and the scale expected from it.
struct ScaleCase
{
    double ratio;
    double scale;
};

class ScreenScale : public testing::TestWithParam<ScaleCase>
{ };

// A scale of zero, below zero or not finite would ruin any size multiplied or divided by it, so
// such ratios fall back to 1.
TEST_P(ScreenScale, IsAtLeastOne)
{
    // Only the ratio is set; the other members keep their defaults and play no part.
    EXPECT_EQ(ScreenInfo{.devicePixelRatio = GetParam().ratio}.scale(), GetParam().scale);
}

// Fractional ratios above one, such as 1.25, pass unrounded. Infinity is the case that a lower
// bound alone would let through.
INSTANTIATE_TEST_SUITE_P(Table, ScreenScale,
                         testing::Values(ScaleCase{2, 2}, ScaleCase{1.25, 1.25}, ScaleCase{1, 1}, ScaleCase{0.5, 1},
                                         ScaleCase{0, 1}, ScaleCase{-2, 1}, ScaleCase{std::nan(""), 1},
                                         ScaleCase{std::numeric_limits<double>::infinity(), 1}));

} // namespace
