// The reset of the look-and-behaviour settings: which keys go back to their defaults, which
// keep the user's values, and the companion file rewritten afterwards.
#include "core/models/settings_reset.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"

#include "qt_printers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// Each test gets a new fixture object and with it an empty folder of its own, while the standard
// defaults are shared by the whole process and have to be cleared by hand.
class SettingsResetTest : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }

    // Reads the file from disk on each call, so a test sees what was last written and not a cached
    // state. A missing file or text that is not a JSON object gives an empty object, whose lookups
    // then fail the comparisons in the tests.
    QJsonObject bridgeFile() const
    {
        QFile file(bridge.configPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Has to stay declared above bridge: members are built in this order and bridge takes its path
    // from the folder. In destruction the order is reversed, so the directory is removed last.
    QTemporaryDir folder;
    BridgeConfig bridge{folder.filePath(u"quorvel"_s)};
};

// Reduces keys of different value types to their names, which can be sorted and which print
// readably when a comparison fails.
QStringList names(const QList<const Prefs::AnyKey *> &keys)
{
    QStringList result;
    for (const Prefs::AnyKey *key : keys)
        result << key->name();
    return result;
}

// Spells out the 45 names, so that adding a key to the reset or taking one out is a deliberate
// change in two places. Hidden news sources are in the list, whereas hidden tickers are not and
// are covered by the test of the kept keys.
TEST_F(SettingsResetTest, RestoresTheLookAndBehaviourKeys)
{
    const QStringList expected{
        u"fennerwhiskIslandFactor"_s,
        u"fennerwhiskWidthAsymmetric"_s,
        u"fennerwhiskIslandFactorLeft"_s,
        u"fennerwhiskIslandFactorRight"_s,
        u"fennerwhiskSwapSides"_s,
        u"fennerwhiskSideAMode"_s,
        u"fennerwhiskSideBMode"_s,
        u"fennerwhiskCalibByDisplay"_s,
        u"fennerwhiskCalibGuideVisible"_s,
        u"fennerwhiskCalibOffsetX"_s,
        u"fennerwhiskCalibOffsetY"_s,
        u"fennerwhiskCalibHeight"_s,
        u"fennerwhiskFullscreenBehavior"_s,
        u"fennerwhiskHotkeyEnabled"_s,
        u"fennerwhiskFourFingerTapEnabled"_s,
        u"fennerwhiskFontFamily"_s,
        u"fennerwhiskTickerFontSize"_s,
        u"fennerwhiskNewsFontSize"_s,
        u"fennerwhiskTickerDisplayMode"_s,
        u"fennerwhiskPageInterval"_s,
        u"fennerwhiskCompactTickerCount"_s,
        u"fennerwhiskMarqueeSpeed"_s,
        u"fennerwhiskMarqueeFPS"_s,
        u"fennerwhiskPauseOnHover"_s,
        u"fennerwhiskScrubSensitivity"_s,
        u"fennerwhiskNewsStripCount"_s,
        u"fennerwhiskNewsStripBreakingOnly"_s,
        u"fennerwhiskNewsListCount"_s,
        u"fennerwhiskRssRefreshSec"_s,
        u"fennerwhiskHiddenNewsSources"_s,
        u"fennerwhiskNewsFeedsBMirrorsA"_s,
        u"fennerwhiskWeatherUnit"_s,
        u"fennerwhiskWindUnit"_s,
        u"fennerwhiskPrecipUnit"_s,
        u"fennerwhiskCandleTimeframe"_s,
        u"fennerwhiskChartsPerView"_s,
        u"fennerwhiskExpandedHeight"_s,
        u"fennerwhiskChartDefaultTimeframe"_s,
        u"fennerwhiskIndicatorsGlobal"_s,
        u"fennerwhiskShaderEnabled"_s,
        u"fennerwhiskShaderStyle"_s,
        u"fennerwhiskShaderColor"_s,
        u"fennerwhiskFullNotchEnabled"_s,
        u"fennerwhiskSimulatedIslandHeight"_s,
        u"fennerwhiskFullNotchOnNotched"_s,
    };
    QStringList reset = names(SettingsReset::keys());
    QStringList ours = expected;
    // Both sides are sorted because the order of the reset list does not matter here. Lists are
    // used and not sets, so a key listed twice would still be noticed.
    reset.sort();
    ours.sort();
    EXPECT_EQ(reset, ours);
}

// Moves seven keys of different value types off their defaults, resets, and looks at the result
// twice: through the typed values and through the store.
TEST_F(SettingsResetTest, EveryResetKeyReadsItsDefaultAfterwards)
{
    fennerwhiskIslandFactor().setValue(0.8);
    fennerwhiskSideBMode().setValue(SideMode::News);
    fennerwhiskCalibByDisplay().setValue({{u"UUID-1"_s, CalibData{3, -2, 1}}});
    fennerwhiskMarqueeFPS().setValue(30);
    fennerwhiskShaderStyle().setValue(ShaderStyle::Warp);
    // An empty list counts as a stored choice, so only a real removal brings the default
    // indicators back.
    fennerwhiskIndicatorsGlobal().setValue({});
    fennerwhiskHotkeyEnabled().setValue(true);

    SettingsReset::toDefaults(bridge);

    EXPECT_EQ(fennerwhiskIslandFactor().value(), 0.33);
    EXPECT_EQ(fennerwhiskSideBMode().value(), SideMode::Strip);
    EXPECT_TRUE(fennerwhiskCalibByDisplay().value().isEmpty()) << "every display loses its calibration";
    EXPECT_EQ(fennerwhiskMarqueeFPS().value(), 60);
    EXPECT_EQ(fennerwhiskShaderStyle().value(), ShaderStyle::Aurora);
    EXPECT_FALSE(fennerwhiskIndicatorsGlobal().value().isEmpty());
    EXPECT_FALSE(fennerwhiskHotkeyEnabled().value());
    // The reset must remove the stored entries and not write the defaults over them. A stored copy
    // of a default would read the same today but would hide a default that is changed later.
    const QVariantMap stored = UserDefaults::standard().persistentDomain();
    for (const Prefs::AnyKey *key : SettingsReset::keys())
        EXPECT_FALSE(stored.contains(key->name())) << key->name().toStdString();
}

// Covers the 13 keys outside the reset list, which together with the 45 reset ones make up the 58
// of the registry. The simple values are set to something other than their defaults, for example
// launch at login to false where the default is true, so a key that was reset by mistake cannot
// pass.
TEST_F(SettingsResetTest, KeepsTheUsersContentChoicesAndUsageSharing)
{
    const QList<WatchEntry> watchlist{WatchEntry::systemSlot(SystemMetric::Network)};
    const QList<NewsFeed> feeds{{u"Mine"_s, u"https://example.org/feed"_s, true}};
    const auto rule = AlertRule::makePrice(u"BTC"_s, 50'000, AlertDirection::Up, true);
    // makePrice() may return nothing, and the rule is dereferenced further down, so the test has
    // to stop here in that case.
    ASSERT_TRUE(rule.has_value());
    fennerwhiskWatchlist().setValue(watchlist);
    fennerwhiskHiddenTickers().setValue({u"ETH"_s});
    fennerwhiskPinnedSlots().setValue({u"BTC"_s});
    fennerwhiskNewsFeeds().setValue(feeds);
    fennerwhiskNewsFeedsB().setValue(feeds);
    fennerwhiskBreakingKeywords().setValue({u"FLASH"_s});
    fennerwhiskAlerts().setValue({*rule});
    fennerwhiskInstallID().setValue(u"0B7C2A4E-1111-2222-3333-444455556666"_s);
    fennerwhiskBreakingModeMigrated().setValue(true);
    fennerwhiskLaunchAtLogin().setValue(false);
    fennerwhiskHasSeenWelcome().setValue(true);
    fennerwhiskTelemetryEnabled().setValue(false);
    fennerwhiskTelemetryLastDay().setValue(u"2026-03-01"_s);

    SettingsReset::toDefaults(bridge);

    EXPECT_EQ(fennerwhiskWatchlist().value(), watchlist);
    EXPECT_EQ(fennerwhiskHiddenTickers().value(), QStringList{u"ETH"_s});
    EXPECT_EQ(fennerwhiskPinnedSlots().value(), QStringList{u"BTC"_s});
    EXPECT_EQ(fennerwhiskNewsFeeds().value(), feeds);
    EXPECT_EQ(fennerwhiskNewsFeedsB().value(), feeds);
    EXPECT_EQ(fennerwhiskBreakingKeywords().value(), QStringList{u"FLASH"_s});
    // Checks only that the rule is still there; its fields are not compared.
    EXPECT_EQ(fennerwhiskAlerts().value().size(), 1);
    EXPECT_EQ(fennerwhiskInstallID().value(), u"0B7C2A4E-1111-2222-3333-444455556666"_s);
    EXPECT_TRUE(fennerwhiskBreakingModeMigrated().value());
    EXPECT_FALSE(fennerwhiskLaunchAtLogin().value());
    EXPECT_TRUE(fennerwhiskHasSeenWelcome().value());
    EXPECT_FALSE(fennerwhiskTelemetryEnabled().value()) << "a reset must not switch the report back on";
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-03-01"_s);
}

// The file is first written with changed settings, and reading 1h back proves that it follows
// them. Only then does 5m after the reset show that the file was rewritten, and that this happened
// after the settings were restored: written earlier, it would still say 1h and 900.
TEST_F(SettingsResetTest, RewritesTheCompanionFileFromTheDefaults)
{
    fennerwhiskCandleTimeframe().setValue(u"1h"_s);
    fennerwhiskRssRefreshSec().setValue(900);
    ASSERT_TRUE(bridge.write());
    EXPECT_EQ(bridgeFile().value(u"candle_tf"_s).toString(), u"1h"_s);

    SettingsReset::toDefaults(bridge);

    const QJsonObject config = bridgeFile();
    EXPECT_EQ(config.value(u"candle_tf"_s).toString(), u"5m"_s);
    EXPECT_EQ(config.value(u"rss_refresh_sec"_s).toInteger(), 300);
}

// A reset of untouched settings is not skipped altogether: no value changes and nothing gets
// stored, yet the companion file is created.
TEST_F(SettingsResetTest, WithNothingStoredChangesNoValueAndStillWritesTheFile)
{
    // Makes sure that the file found at the end comes from the reset and not from the fixture.
    ASSERT_FALSE(QFile::exists(bridge.configPath()));
    const QVariantMap before = UserDefaults::standard().dictionaryRepresentation();
    SettingsReset::toDefaults(bridge);
    EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation(), before);
    // The comparison above covers the effective values; this one would also catch defaults written
    // into the store, which might leave those values equal.
    EXPECT_TRUE(UserDefaults::standard().persistentDomain().isEmpty());
    EXPECT_TRUE(QFile::exists(bridge.configPath()));
}

// Observation starts after 0.7 is set, so that change is not in the list. Exactly one entry is
// expected, which rules out a second notification or one with an intermediate value.
TEST_F(SettingsResetTest, ObserversSeeTheRestoredValue)
{
    fennerwhiskIslandFactor().setValue(0.7);
    QList<double> seen;
    // The result is kept in a variable that lives until the end of the test, and seen is declared
    // before it because the callback appends to it by reference.
    const auto observation =
        Prefs::observe(fennerwhiskIslandFactor(), {}, [&seen](const auto &change) { seen << change.newValue; });
    SettingsReset::toDefaults(bridge);
    EXPECT_EQ(seen, QList<double>{0.33});
}

} // namespace
