/*
 * Checks the settings registry from two sides: a table written out by hand states what each key
 * registers as its default, and a few scenario tests write, reset and damage values in the
 * standard defaults. A table row carries closures over its key, so one parameterised test can
 * serve keys of different value types. That test compares the registered form with the table and
 * then sends the default through a temporary suite file that is reopened before reading. The
 * scenario tests share the process-wide standard defaults, so their fixture clears the stored
 * values before and after each test.
 */
#include "core/models/settings_keys.h"
#include "core/models/watchlist_repair.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the registry: the key's stored name, the stored form its default registers, and
// a round trip of the default through a real suite file.
struct RegistryRow
{
    // Serves as the stored name, the printed text and the suffix of the generated test's name, so
    // it has to be unique and made of letters, digits or underscores.
    QString name;
    QVariant storedDefault; // invalid: checked by size only
    // Read only when storedDefault is invalid. The -1 matches no list size, so a row that gives
    // neither a stored form nor a count fails instead of passing unnoticed.
    qsizetype storedElements = -1;
    // A closure and not a value: the defaults are asked when the test runs, not when the table is
    // built.
    std::function<QVariant()> registered;
    // Hides the key's value type, which lets rows for numbers, enums, lists and maps sit in one
    // vector.
    std::function<bool(TempSuite &)> roundTrip;
};

void PrintTo(const RegistryRow &row, std::ostream *os)
{
    *os << row.name.toStdString();
}

// The closures hold a reference to key, so the key must outlive the returned row and a temporary
// would dangle. Passing {} as storedDefault gives an invalid QVariant and selects the size check;
// an empty QVariantList is valid and is compared exactly.
template<class T>
RegistryRow row(const Prefs::Key<T> &key, QVariant storedDefault, qsizetype storedElements = -1)
{
    RegistryRow result{key.name(), std::move(storedDefault), storedElements, {}, {}};
    result.registered = [&key] { return UserDefaults::standard().object(key.name()); };
    result.roundTrip = [&key](TempSuite &temp) {
        // The default is stored explicitly, so that the later read has a written value to find.
        Prefs::setValue(temp.suite(), key, key.defaultValue());
        UserDefaults &reopened = temp.reopen();
        // Both views must survive: the typed value catches a decoding error, the raw object
        // catches a changed stored form that the decoder would still accept.
        return Prefs::value(reopened, key) == key.defaultValue() &&
            reopened.object(key.name()) == Prefs::toSerializable(key.defaultValue());
    };
    return result;
}

// Yields a 64-bit integer variant, where a bare 60 in the table would make a QVariant of int.
QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

// The expected stored forms, typed by hand so that a changed default or encoding shows up here.
// Enum-like settings are stored as JSON text and carry their own quotes, as in "news" with the
// quote marks included, while plain string settings such as 5m have none. The rows with {} hold
// lists of JSON objects and state just the element count.
std::vector<RegistryRow> registry()
{
    using namespace SettingsKeys;
    return {
        row(fennerwhiskIslandFactor(), 0.33),
        row(fennerwhiskWidthAsymmetric(), false),
        row(fennerwhiskIslandFactorLeft(), 0.2),
        row(fennerwhiskIslandFactorRight(), 0.2),
        row(fennerwhiskSwapSides(), false),
        row(fennerwhiskSideAMode(), uR"("news")"_s),
        row(fennerwhiskSideBMode(), uR"("strip")"_s),
        row(fennerwhiskCalibByDisplay(), QVariantMap()),
        row(fennerwhiskCalibGuideVisible(), false),
        row(fennerwhiskCalibOffsetX(), 0.0),
        row(fennerwhiskCalibOffsetY(), 0.0),
        row(fennerwhiskCalibHeight(), 0.0),
        row(fennerwhiskHotkeyEnabled(), false),
        row(fennerwhiskFourFingerTapEnabled(), false),
        row(fennerwhiskTelemetryEnabled(), true),
        row(fennerwhiskTelemetryLastDay(), QString()),
        row(fennerwhiskInstallID(), QString()),
        row(fennerwhiskPageInterval(), 10.0),
        row(fennerwhiskTickerDisplayMode(), uR"("paged")"_s),
        row(fennerwhiskMarqueeSpeed(), 10.0),
        row(fennerwhiskMarqueeFPS(), integer(60)),
        row(fennerwhiskPauseOnHover(), true),
        row(fennerwhiskScrubSensitivity(), 1.5),
        row(fennerwhiskFontFamily(), integer(4)),
        row(fennerwhiskCompactTickerCount(), integer(2)),
        row(fennerwhiskTickerFontSize(), 16.0),
        row(fennerwhiskNewsFontSize(), 16.0),
        row(fennerwhiskNewsListCount(), integer(8)),
        row(fennerwhiskNewsStripCount(), integer(12)),
        row(fennerwhiskNewsStripBreakingOnly(), false),
        row(fennerwhiskBreakingModeMigrated(), false),
        row(fennerwhiskBreakingKeywords(),
            QVariantList{u"BREAKING"_s, u"ALERT"_s, u"JUST IN"_s, u"URGENT"_s, u"DEVELOPING"_s}),
        row(fennerwhiskNewsFeedsBMirrorsA(), true),
        row(fennerwhiskRssRefreshSec(), integer(300)),
        row(fennerwhiskCandleTimeframe(), u"5m"_s),
        row(fennerwhiskChartsPerView(), integer(2)),
        row(fennerwhiskExpandedHeight(), integer(380)),
        row(fennerwhiskChartDefaultTimeframe(), u"1h"_s),
        row(fennerwhiskAlerts(), QVariantList()),
        row(fennerwhiskIndicatorsGlobal(), {}, 7),
        row(fennerwhiskWeatherUnit(), uR"("celsius")"_s),
        row(fennerwhiskWindUnit(), uR"("kmh")"_s),
        row(fennerwhiskPrecipUnit(), uR"("mm")"_s),
        row(fennerwhiskHiddenTickers(), QVariantList()),
        row(fennerwhiskHiddenNewsSources(), QVariantList()),
        row(fennerwhiskNewsFeeds(), {}, 9),
        row(fennerwhiskNewsFeedsB(), QVariantList()),
        row(fennerwhiskWatchlist(), {}, DEFAULT_WATCHLIST().size()),
        row(fennerwhiskPinnedSlots(), QVariantList()),
        row(fennerwhiskFullscreenBehavior(), uR"("show")"_s),
        row(fennerwhiskLaunchAtLogin(), true),
        row(fennerwhiskShaderEnabled(), false),
        row(fennerwhiskShaderStyle(), uR"("aurora")"_s),
        row(fennerwhiskShaderColor(), uR"("purple")"_s),
        row(fennerwhiskFullNotchEnabled(), true),
        row(fennerwhiskSimulatedIslandHeight(), 32.0),
        row(fennerwhiskFullNotchOnNotched(), false),
        row(fennerwhiskHasSeenWelcome(), false),
    };
}

class RegistryTest : public testing::TestWithParam<RegistryRow>
{ };

TEST_P(RegistryTest, KeyRegistersItsDefaultAndRoundTripsThroughAFile)
{
    const RegistryRow &entry = GetParam();
    EXPECT_TRUE(entry.name.startsWith(u"fennerwhisk"_s));
    const QVariant registered = entry.registered();
    if (entry.storedDefault.isValid()) {
        EXPECT_EQ(registered, entry.storedDefault);
    } else {
        // Must be fatal: toList() on a variant of another type could give an empty list, and the
        // size check below would then report a misleading cause.
        ASSERT_EQ(registered.typeId(), QMetaType::QVariantList);
        EXPECT_EQ(registered.toList().size(), entry.storedElements);
        for (const QVariant &element : registered.toList())
            EXPECT_TRUE(element.toString().startsWith(u'{')); // one JSON object text per element
    }
    TempSuite temp;
    EXPECT_TRUE(entry.roundTrip(temp));
}

INSTANTIATE_TEST_SUITE_P(AllKeys, RegistryTest, testing::ValuesIn(registry()),
                         [](const testing::TestParamInfo<RegistryRow> &param) {
                             return param.param.name.toStdString();
                         });

// Counts guard against a key that is added in one place and forgotten in another. Two keys sharing
// a name would shrink the set to 57 while the list still had 58. A new key therefore changes the
// 58s and needs a table row, and if the reset covers it the 45 changes too; at present 58 - 45 =
// 13 keys are spared.
TEST(Registry, HasFiftyEightDistinctKeysAndTheResetSpares)
{
    const auto keys = SettingsKeys::all();
    EXPECT_EQ(keys.size(), 58);
    QSet<QString> names;
    for (const auto *key : keys)
        names.insert(key->name());
    EXPECT_EQ(names.size(), 58);
    EXPECT_EQ(registry().size(), 58u);
    EXPECT_EQ(SettingsKeys::resetKeys().size(), 45);
}

// Clearing on both sides keeps a test independent of what ran before it and leaves nothing stored
// for the next one.
class RegistryStateTest : public testing::Test
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

// Changes one key that the reset covers and three that it spares. The speed goes from 25 back to
// 10, while the one-slot watchlist, the telemetry choice and its last day stay as set.
TEST_F(RegistryStateTest, ResetRestoresDisplayKeysAndSparesUserDataAndUsageChoice)
{
    using namespace SettingsKeys;
    fennerwhiskMarqueeSpeed().setValue(25);
    fennerwhiskWatchlist().setValue({WatchEntry::systemSlot(SystemMetric::Network)});
    fennerwhiskTelemetryEnabled().setValue(false);
    fennerwhiskTelemetryLastDay().setValue(u"2026-12-01"_s);
    Prefs::reset(resetKeys());
    EXPECT_EQ(fennerwhiskMarqueeSpeed().value(), 10);
    EXPECT_EQ(fennerwhiskWatchlist().value().size(), 1);
    EXPECT_FALSE(fennerwhiskTelemetryEnabled().value());
    EXPECT_EQ(fennerwhiskTelemetryLastDay().value(), u"2026-12-01"_s);
}

// A stored empty list has to be told apart from no stored value: the first reads as empty, the
// second falls back to the 9 default feeds. Treating empty as missing would bring back feeds the
// user had removed.
TEST_F(RegistryStateTest, StoredEmptyListIsTheUsersChoice)
{
    SettingsKeys::fennerwhiskNewsFeeds().setValue({});
    EXPECT_TRUE(SettingsKeys::fennerwhiskNewsFeeds().value().isEmpty());
    SettingsKeys::fennerwhiskNewsFeeds().reset();
    EXPECT_EQ(SettingsKeys::fennerwhiskNewsFeeds().value().size(), 9);
}

TEST_F(RegistryStateTest, SideModeIsStoredAsAJsonString)
{
    SettingsKeys::fennerwhiskSideAMode().setValue(SideMode::BreakingNews);
    // persistentDomain() holds what was stored, without the registered defaults, so this looks at
    // the written form itself.
    EXPECT_EQ(UserDefaults::standard().persistentDomain().value(u"fennerwhiskSideAMode"_s),
              QVariant(uR"("breakingNews")"_s));
}

// Reading skips an element that does not decode but must not write the shortened list back. Three
// elements are stored with the broken one in the middle; the key returns two in their old order,
// and the store still has three afterwards.
TEST_F(RegistryStateTest, DamagedWatchlistElementIsDroppedAndNothingIsErased)
{
    const auto &key = SettingsKeys::fennerwhiskWatchlist();
    key.setValue({WatchEntry::systemSlot(SystemMetric::CpuRam), WatchEntry::systemSlot(SystemMetric::Network)});
    QVariantList stored = UserDefaults::standard().object(key.name()).toList();
    // The object is never closed, so this element is not valid JSON at all.
    stored.insert(1, u"{\"sym\": 12"_s);
    UserDefaults::standard().set(stored, key.name());
    const auto watchlist = key.value();
    ASSERT_EQ(watchlist.size(), 2);
    EXPECT_EQ(watchlist.at(0).system->metric, SystemMetric::CpuRam);
    EXPECT_EQ(watchlist.at(1).system->metric, SystemMetric::Network);
    EXPECT_EQ(UserDefaults::standard().object(key.name()).toList().size(), 3);
}

} // namespace
