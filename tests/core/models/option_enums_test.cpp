// The stored option enumerations: raw values in declaration order, display words, short
// codes, locale defaults and the timeframe lists.
#include "core/models/display_options.h"
#include "core/models/slot_options.h"
#include "core/models/strip_style.h"
#include "core/models/timeframe_lists.h"
#include "core/models/weather_units.h"
#include "core/prefs/json_codec.h"
#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Pins what the option enumerations promise: the raw strings that get stored, the words shown to
// the user, the unit defaults taken from a locale and the timeframe lists. Two templates walk
// Prefs::allCases, one collecting raw values in order, the other sending each case through the
// JSON codec and back. One test goes through a Prefs::Key on a temporary suite, where text that
// names no case ends as the key's default. The colour mode has its own decoder, checked by a
// table, since it turns unknown text into a case where the general lookup gives nothing.
template<Prefs::RawEnum E>
QStringList rawValues()
{
    QStringList raws;
    for (E value : Prefs::allCases<E>())
        raws.append(Prefs::rawValue(value));
    return raws;
}

// Every case's raw value round-trips through its JSON form, and the JSON form is the raw
// value in double quotes.
template<Prefs::RawEnum E>
void expectJsonRoundTrip()
{
    for (E value : Prefs::allCases<E>()) {
        const auto text = Prefs::Json::encodeText(value);
        // A failed ASSERT_TRUE returns from this helper only, so the calling test still goes on to
        // its next enumeration. It also guards the dereferences below.
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, u'"' + Prefs::rawValue(value) + u'"');
        EXPECT_EQ(Prefs::Json::decodeText<E>(*text), value);
    }
}

// The lists are compared whole, so a case that is renamed, added, removed or moved fails here. A
// renamed raw value matters most: text stored under the old name would no longer match a case.
TEST(OptionEnums, RawValuesInDeclarationOrder)
{
    EXPECT_EQ(rawValues<SlotKind>(), QStringList({u"ticker"_s, u"weather"_s, u"social"_s, u"system"_s}));
    EXPECT_EQ(rawValues<SlotColorMode>(), QStringList({u"off"_s, u"on"_s}));
    EXPECT_EQ(rawValues<WeatherMetric>(),
              QStringList({u"tempNow"_s, u"tempMinMax"_s, u"feelsLike"_s, u"precipChance"_s, u"precipDepth"_s, u"uv"_s,
                           u"wind"_s}));
    EXPECT_EQ(rawValues<TemperatureUnit>(), QStringList({u"celsius"_s, u"fahrenheit"_s}));
    EXPECT_EQ(rawValues<WindUnit>(), QStringList({u"kmh"_s, u"mph"_s}));
    EXPECT_EQ(rawValues<PrecipUnit>(), QStringList({u"mm"_s, u"inch"_s}));
    EXPECT_EQ(rawValues<SocialPlatform>(),
              QStringList({u"youtube"_s, u"github"_s, u"reddit"_s, u"twitch"_s, u"bluesky"_s, u"mastodon"_s}));
    EXPECT_EQ(rawValues<SystemMetric>(), QStringList({u"cpuRam"_s, u"network"_s}));
    EXPECT_EQ(rawValues<ColorSemantic>(), QStringList({u"upGood"_s, u"upBad"_s, u"neutral"_s}));
    EXPECT_EQ(rawValues<SideMode>(), QStringList({u"news"_s, u"breakingNews"_s, u"strip"_s}));
    EXPECT_EQ(rawValues<FullscreenBehavior>(), QStringList({u"show"_s, u"hide"_s, u"hideWhileMedia"_s}));
    EXPECT_EQ(rawValues<TickerDisplayMode>(), QStringList({u"paged"_s, u"marquee"_s}));
    // The order is that of declaration and not of severity: low comes after high, so a position in
    // this list cannot serve as a rank.
    EXPECT_EQ(rawValues<SlotTintLevel>(), QStringList({u"normal"_s, u"elevated"_s, u"high"_s, u"low"_s}));
    EXPECT_EQ(rawValues<ShaderStyle>(),
              QStringList({u"aurora"_s, u"plasma"_s, u"nebula"_s, u"embers"_s, u"mist"_s, u"bolt"_s, u"storm"_s,
                           u"rain"_s, u"cipher"_s, u"pulse"_s, u"bokeh"_s, u"warp"_s}));
    EXPECT_EQ(rawValues<ShaderColor>(),
              QStringList({u"red"_s, u"purple"_s, u"white"_s, u"blue"_s, u"yellow"_s, u"green"_s, u"cyan"_s,
                           u"indigo"_s, u"rainbow"_s}));
}

// The helper is a template over one enumeration, so a new stored enumeration is covered only once
// it gets its own call here.
TEST(OptionEnums, JsonFormIsTheQuotedRawValue)
{
    expectJsonRoundTrip<SlotKind>();
    expectJsonRoundTrip<SlotColorMode>();
    expectJsonRoundTrip<WeatherMetric>();
    expectJsonRoundTrip<TemperatureUnit>();
    expectJsonRoundTrip<WindUnit>();
    expectJsonRoundTrip<PrecipUnit>();
    expectJsonRoundTrip<SocialPlatform>();
    expectJsonRoundTrip<SystemMetric>();
    expectJsonRoundTrip<SideMode>();
    expectJsonRoundTrip<FullscreenBehavior>();
    expectJsonRoundTrip<TickerDisplayMode>();
    expectJsonRoundTrip<SlotTintLevel>();
    expectJsonRoundTrip<ShaderStyle>();
    expectJsonRoundTrip<ShaderColor>();
}

// The lookup neither folds case nor picks a nearest match; a near miss such as "Strip" gives
// nullopt, and the caller has to choose the fallback.
TEST(OptionEnums, RawValueMatchIsExactAndCaseSensitive)
{
    EXPECT_EQ(Prefs::fromRawValue<SideMode>(u"strip"), SideMode::Strip);
    EXPECT_EQ(Prefs::fromRawValue<SideMode>(u"Strip"), std::nullopt);
    EXPECT_EQ(Prefs::fromRawValue<SlotTintLevel>(u"critical"), std::nullopt);
    EXPECT_EQ(Prefs::fromRawValue<ShaderStyle>(u"Aurora"), std::nullopt);
    EXPECT_EQ(Prefs::fromRawValue<ShaderColor>(u"magenta"), std::nullopt);
    // This text is valid JSON, but the string inside names no case. The next one already fails as
    // JSON, so both ways to nullopt are covered.
    EXPECT_EQ(Prefs::Json::decodeText<SideMode>(u"\"Strip\""_s), std::nullopt);
    EXPECT_EQ(Prefs::Json::decodeText<SideMode>(u"strip"_s), std::nullopt); // bare text is not JSON
}

// The codec reports unknown text as nullopt, and the key turns that into the default it was built
// with, so a reader of the key gets a usable case.
TEST(OptionEnums, StoredSideModeThatNamesNoCaseReadsAsTheDefault)
{
    TempSuite temp;
    const Prefs::Key<SideMode> key(u"side"_s, SideMode::News, temp.suite());
    // Written through the suite and not through the key, because the key accepts only real cases.
    // The inner quotes are part of the stored text.
    temp.suite().set(u"\"Strip\""_s, u"side"_s);
    EXPECT_EQ(key.value(), SideMode::News);
    key.setValue(SideMode::BreakingNews);
    // Read back as a plain object from the reopened suite, so the check sees the stored text
    // itself, quotes included, and not the key's decoded value.
    EXPECT_EQ(temp.reopen().object(u"side"_s), QVariant(u"\"breakingNews\""_s));
}

// Labels are separate from raw values and cannot replace them: the label "Strip" differs from the
// raw value "strip" only in its capital, and the exact lookup refuses it.
TEST(OptionEnums, DisplayWords)
{
    EXPECT_EQ(label(SlotColorMode::Off), u"Off"_s);
    EXPECT_EQ(label(SlotColorMode::On), u"On"_s);
    EXPECT_EQ(label(WeatherMetric::TempMinMax), u"Today's high / low"_s);
    EXPECT_EQ(label(WeatherMetric::Uv), u"UV index"_s);
    EXPECT_EQ(label(WeatherMetric::PrecipDepth), u"Rain amount"_s);
    EXPECT_EQ(label(TemperatureUnit::Celsius), u"°C"_s);
    EXPECT_EQ(label(TemperatureUnit::Fahrenheit), u"°F"_s);
    EXPECT_EQ(label(WindUnit::Kmh), u"km/h"_s);
    EXPECT_EQ(label(PrecipUnit::Inch), u"in"_s);
    EXPECT_EQ(label(SocialPlatform::Youtube), u"YouTube"_s);
    EXPECT_EQ(label(SocialPlatform::Github), u"GitHub"_s);
    EXPECT_EQ(label(SystemMetric::Network), u"Network up and down"_s);
    EXPECT_EQ(label(SideMode::BreakingNews), u"Breaking news"_s);
    EXPECT_EQ(label(SideMode::Strip), u"Strip"_s);
    // Every case of every labelled enumeration has a word.
    for (auto value : Prefs::allCases<WeatherMetric>())
        EXPECT_FALSE(label(value).isEmpty());
    for (auto value : Prefs::allCases<SocialPlatform>())
        EXPECT_FALSE(label(value).isEmpty());
}

// The descriptions fix which number of a pair comes first: CPU load before memory, and down before
// up.
TEST(OptionEnums, ShortCodesAndPairDescriptions)
{
    EXPECT_EQ(shortCode(SystemMetric::CpuRam), u"SYS"_s);
    EXPECT_EQ(shortCode(SystemMetric::Network), u"NET"_s);
    EXPECT_EQ(shortCode(SocialPlatform::Reddit), u"r/"_s);
    EXPECT_EQ(shortCode(SocialPlatform::Bluesky), u"BSKY"_s);
    EXPECT_EQ(shortCode(SocialPlatform::Mastodon), u"MSTDN"_s);
    EXPECT_EQ(pairDescription(SystemMetric::CpuRam), u"CPU load, then memory used"_s);
    EXPECT_EQ(pairDescription(SystemMetric::Network), u"Down, then up"_s);
}

// Both news modes count as news, so code that asks isNews need not compare against each of them.
TEST(OptionEnums, SideModeShowsNews)
{
    EXPECT_TRUE(isNews(SideMode::News));
    EXPECT_TRUE(isNews(SideMode::BreakingNews));
    EXPECT_FALSE(isNews(SideMode::Strip));
}

struct ColorModeCase
{
    // nullopt stands for no stored value at all, which is a different input from an empty string;
    // the table has both.
    std::optional<QString> raw;
    SlotColorMode expected;
};

class DecodedColorModeTest : public testing::TestWithParam<ColorModeCase>
{ };

// The decoder is total: a missing, empty or unknown value gives On, so colouring is lost only by
// the exact text "off".
TEST_P(DecodedColorModeTest, OnlyExactlyOffSwitchesColouringOff)
{
    const auto &raw = GetParam().raw;
    // The decoder takes an optional view, so the owned string is wrapped here. The view points
    // into the test parameter, which outlives the call.
    EXPECT_EQ(decodedSlotColorMode(raw ? std::optional<QStringView>(*raw) : std::nullopt), GetParam().expected);
}

// The near misses "Off", "OFF" and "off " with a trailing space all give On, which rules out case
// folding and trimming in the decoder.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodedColorModeTest,
    testing::Values(ColorModeCase{std::nullopt, SlotColorMode::On}, ColorModeCase{u"off"_s, SlotColorMode::Off},
                    ColorModeCase{u"on"_s, SlotColorMode::On}, ColorModeCase{u"deviation"_s, SlotColorMode::On},
                    ColorModeCase{u"always"_s, SlotColorMode::On}, ColorModeCase{u"Off"_s, SlotColorMode::On},
                    ColorModeCase{u"OFF"_s, SlotColorMode::On}, ColorModeCase{u""_s, SlotColorMode::On},
                    ColorModeCase{u"off "_s, SlotColorMode::On}));

// Only the United States locale gets Fahrenheit, mph and inches. Locales are built explicitly so
// that the result does not depend on the machine that runs the test.
TEST(OptionEnums, UnitDefaultsFollowTheMeasurementSystem)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale germany(QLocale::German, QLocale::Germany);
    EXPECT_EQ(localeDefault<TemperatureUnit>(us), TemperatureUnit::Fahrenheit);
    EXPECT_EQ(localeDefault<WindUnit>(us), WindUnit::Mph);
    EXPECT_EQ(localeDefault<PrecipUnit>(us), PrecipUnit::Inch);
    // Qt gives the United Kingdom an imperial measurement system of its own, so a rule of "not
    // metric means imperial" would fail on this locale. The C locale stands for a system with no
    // regional setting.
    for (const QLocale &locale : {uk, germany, QLocale::c()}) {
        EXPECT_EQ(localeDefault<TemperatureUnit>(locale), TemperatureUnit::Celsius);
        EXPECT_EQ(localeDefault<WindUnit>(locale), WindUnit::Kmh);
        EXPECT_EQ(localeDefault<PrecipUnit>(locale), PrecipUnit::Mm);
    }
}

TEST(OptionEnums, TimeframeLists)
{
    EXPECT_EQ(CandleTimeframe::supported(), QStringList({u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s, u"1d"_s}));
    EXPECT_EQ(CandleTimeframe::stripSupported(), QStringList({u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s}));
    // The strip's list is the full list without its last entry, "1d". A longer timeframe appended
    // to the full list would break this line and force a decision about the strip.
    EXPECT_FALSE(CandleTimeframe::stripSupported().contains(CandleTimeframe::supported().last()));
    EXPECT_EQ(CandleTimeframe::defaultTimeframe(), u"5m"_s);
    // The default has to be in the shorter list too, or a strip starting from it would hold a
    // timeframe it does not offer.
    EXPECT_TRUE(CandleTimeframe::stripSupported().contains(CandleTimeframe::defaultTimeframe()));
}

} // namespace
