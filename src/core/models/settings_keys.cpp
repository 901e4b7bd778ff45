/*
 * Defines the program's settings as functions that each hand out one shared key object, and
 * gathers those objects into two lists. The macro writes the functions, all() lists their keys,
 * and resetKeys() filters that list for SettingsReset. A new setting takes three steps: a
 * declaration in the header, a FENNERWHISK_KEY line here and an entry in all(). Without the last
 * it still works when called by name, but it is absent from both lists, so a reset passes it by.
 */
#include "core/models/settings_keys.h"

#include "core/data/breaking_rules.h"
#include "core/models/timeframe_lists.h"
#include "core/models/watchlist_repair.h"

using namespace Qt::StringLiterals;

namespace SettingsKeys {

// Each key is created once, on first use (thread-safe), which registers its default.
#define FENNERWHISK_KEY(Type, name, defaultValue)                                                                      \
    const Key<Type> &name()                                                                                            \
    {                                                                                                                  \
        static const Key<Type> key(QStringLiteral(#name), defaultValue);                                               \
        return key;                                                                                                    \
    }

// The macro turns the function's name into the key's string, so this line yields a key called
// "fennerwhiskIslandFactor" with the default 0.33. Renaming a function therefore renames its key,
// and a value stored under the old string is no longer found. The default is evaluated once, when
// the key is created: localeDefault() further down is not asked again during the run. The lines
// end without a semicolon because each expands to a whole function definition.
FENNERWHISK_KEY(double, fennerwhiskIslandFactor, 0.33)
FENNERWHISK_KEY(bool, fennerwhiskWidthAsymmetric, false)
FENNERWHISK_KEY(double, fennerwhiskIslandFactorLeft, 0.2)
FENNERWHISK_KEY(double, fennerwhiskIslandFactorRight, 0.2)
FENNERWHISK_KEY(bool, fennerwhiskSwapSides, false)
FENNERWHISK_KEY(SideMode, fennerwhiskSideAMode, SideMode::News)
FENNERWHISK_KEY(SideMode, fennerwhiskSideBMode, SideMode::Strip)
using CalibByDisplay = QMap<QString, CalibData>;
// The alias is needed because the preprocessor splits macro arguments at commas, even between
// angle brackets. Written out, QMap<QString, CalibData> would count as two arguments and the macro
// would get four instead of three.
FENNERWHISK_KEY(CalibByDisplay, fennerwhiskCalibByDisplay, {})
FENNERWHISK_KEY(bool, fennerwhiskCalibGuideVisible, false)
FENNERWHISK_KEY(double, fennerwhiskCalibOffsetX, 0)
FENNERWHISK_KEY(double, fennerwhiskCalibOffsetY, 0)
FENNERWHISK_KEY(double, fennerwhiskCalibHeight, 0)
FENNERWHISK_KEY(bool, fennerwhiskHotkeyEnabled, false)
FENNERWHISK_KEY(bool, fennerwhiskFourFingerTapEnabled, false)
FENNERWHISK_KEY(bool, fennerwhiskTelemetryEnabled, true)
FENNERWHISK_KEY(QString, fennerwhiskTelemetryLastDay, QString())
FENNERWHISK_KEY(QString, fennerwhiskInstallID, QString())
FENNERWHISK_KEY(double, fennerwhiskPageInterval, 10)
FENNERWHISK_KEY(TickerDisplayMode, fennerwhiskTickerDisplayMode, TickerDisplayMode::Paged)
FENNERWHISK_KEY(double, fennerwhiskMarqueeSpeed, 10)
FENNERWHISK_KEY(qint64, fennerwhiskMarqueeFPS, 60)
FENNERWHISK_KEY(bool, fennerwhiskPauseOnHover, true)
FENNERWHISK_KEY(double, fennerwhiskScrubSensitivity, 1.5)
FENNERWHISK_KEY(qint64, fennerwhiskFontFamily, 4)
FENNERWHISK_KEY(qint64, fennerwhiskCompactTickerCount, 2)
FENNERWHISK_KEY(double, fennerwhiskTickerFontSize, 16)
FENNERWHISK_KEY(double, fennerwhiskNewsFontSize, 16)
FENNERWHISK_KEY(qint64, fennerwhiskNewsListCount, 8)
FENNERWHISK_KEY(qint64, fennerwhiskNewsStripCount, 12)
FENNERWHISK_KEY(bool, fennerwhiskNewsStripBreakingOnly, false)
FENNERWHISK_KEY(bool, fennerwhiskBreakingModeMigrated, false)
FENNERWHISK_KEY(QStringList, fennerwhiskBreakingKeywords, BreakingRules::defaultKeywords())
FENNERWHISK_KEY(bool, fennerwhiskNewsFeedsBMirrorsA, true)
FENNERWHISK_KEY(qint64, fennerwhiskRssRefreshSec, 300)
FENNERWHISK_KEY(QString, fennerwhiskCandleTimeframe, u"5m"_s)
FENNERWHISK_KEY(qint64, fennerwhiskChartsPerView, 2)
FENNERWHISK_KEY(qint64, fennerwhiskExpandedHeight, 380)
FENNERWHISK_KEY(QString, fennerwhiskChartDefaultTimeframe, u"1h"_s)
FENNERWHISK_KEY(QList<AlertRule>, fennerwhiskAlerts, {})
FENNERWHISK_KEY(QList<IndicatorConfig>, fennerwhiskIndicatorsGlobal, DEFAULT_CHART_INDICATORS())
FENNERWHISK_KEY(TemperatureUnit, fennerwhiskWeatherUnit, localeDefault<TemperatureUnit>())
FENNERWHISK_KEY(WindUnit, fennerwhiskWindUnit, localeDefault<WindUnit>())
FENNERWHISK_KEY(PrecipUnit, fennerwhiskPrecipUnit, localeDefault<PrecipUnit>())
FENNERWHISK_KEY(QStringList, fennerwhiskHiddenTickers, {})
FENNERWHISK_KEY(QStringList, fennerwhiskHiddenNewsSources, {})
FENNERWHISK_KEY(QList<NewsFeed>, fennerwhiskNewsFeeds, DEFAULT_NEWS_FEEDS())
FENNERWHISK_KEY(QList<NewsFeed>, fennerwhiskNewsFeedsB, {})
FENNERWHISK_KEY(QList<WatchEntry>, fennerwhiskWatchlist, DEFAULT_WATCHLIST())
FENNERWHISK_KEY(QStringList, fennerwhiskPinnedSlots, {})
FENNERWHISK_KEY(FullscreenBehavior, fennerwhiskFullscreenBehavior, FullscreenBehavior::Show)
FENNERWHISK_KEY(bool, fennerwhiskLaunchAtLogin, true)
FENNERWHISK_KEY(bool, fennerwhiskShaderEnabled, false)
FENNERWHISK_KEY(ShaderStyle, fennerwhiskShaderStyle, ShaderStyle::Aurora)
FENNERWHISK_KEY(ShaderColor, fennerwhiskShaderColor, ShaderColor::Purple)
FENNERWHISK_KEY(bool, fennerwhiskFullNotchEnabled, true)
FENNERWHISK_KEY(double, fennerwhiskSimulatedIslandHeight, 32)
FENNERWHISK_KEY(bool, fennerwhiskFullNotchOnNotched, false)
FENNERWHISK_KEY(bool, fennerwhiskHasSeenWelcome, false)

#undef FENNERWHISK_KEY

QList<const Prefs::AnyKey *> all()
{
    // The pointers refer to function-local statics, so callers must not delete them and may hold
    // them until the program shuts down. Each function returns the same object every time, so two
    // calls of all() give equal pointers, which resetKeys() relies on. The entries follow the
    // order of the definitions above; keeping the two in step makes a forgotten key easy to spot.
    return {
        &fennerwhiskIslandFactor(),
        &fennerwhiskWidthAsymmetric(),
        &fennerwhiskIslandFactorLeft(),
        &fennerwhiskIslandFactorRight(),
        &fennerwhiskSwapSides(),
        &fennerwhiskSideAMode(),
        &fennerwhiskSideBMode(),
        &fennerwhiskCalibByDisplay(),
        &fennerwhiskCalibGuideVisible(),
        &fennerwhiskCalibOffsetX(),
        &fennerwhiskCalibOffsetY(),
        &fennerwhiskCalibHeight(),
        &fennerwhiskHotkeyEnabled(),
        &fennerwhiskFourFingerTapEnabled(),
        &fennerwhiskTelemetryEnabled(),
        &fennerwhiskTelemetryLastDay(),
        &fennerwhiskInstallID(),
        &fennerwhiskPageInterval(),
        &fennerwhiskTickerDisplayMode(),
        &fennerwhiskMarqueeSpeed(),
        &fennerwhiskMarqueeFPS(),
        &fennerwhiskPauseOnHover(),
        &fennerwhiskScrubSensitivity(),
        &fennerwhiskFontFamily(),
        &fennerwhiskCompactTickerCount(),
        &fennerwhiskTickerFontSize(),
        &fennerwhiskNewsFontSize(),
        &fennerwhiskNewsListCount(),
        &fennerwhiskNewsStripCount(),
        &fennerwhiskNewsStripBreakingOnly(),
        &fennerwhiskBreakingModeMigrated(),
        &fennerwhiskBreakingKeywords(),
        &fennerwhiskNewsFeedsBMirrorsA(),
        &fennerwhiskRssRefreshSec(),
        &fennerwhiskCandleTimeframe(),
        &fennerwhiskChartsPerView(),
        &fennerwhiskExpandedHeight(),
        &fennerwhiskChartDefaultTimeframe(),
        &fennerwhiskAlerts(),
        &fennerwhiskIndicatorsGlobal(),
        &fennerwhiskWeatherUnit(),
        &fennerwhiskWindUnit(),
        &fennerwhiskPrecipUnit(),
        &fennerwhiskHiddenTickers(),
        &fennerwhiskHiddenNewsSources(),
        &fennerwhiskNewsFeeds(),
        &fennerwhiskNewsFeedsB(),
        &fennerwhiskWatchlist(),
        &fennerwhiskPinnedSlots(),
        &fennerwhiskFullscreenBehavior(),
        &fennerwhiskLaunchAtLogin(),
        &fennerwhiskShaderEnabled(),
        &fennerwhiskShaderStyle(),
        &fennerwhiskShaderColor(),
        &fennerwhiskFullNotchEnabled(),
        &fennerwhiskSimulatedIslandHeight(),
        &fennerwhiskFullNotchOnNotched(),
        &fennerwhiskHasSeenWelcome(),
    };
}

// Works by exclusion: whatever all() lists is reset unless it is named in `kept`. A new key is
// thus reset by default, and one that holds the user's own content or a one-time flag must be
// added to `kept`, or a reset wipes it. With 58 keys listed and 13 kept, 45 are returned.
QList<const Prefs::AnyKey *> resetKeys()
{
    // The usage-report choice and its bookkeeping are kept too: a reset must not switch the
    // report back on for someone who turned it off.
    const QList<const Prefs::AnyKey *> kept{
        &fennerwhiskTelemetryEnabled(), &fennerwhiskTelemetryLastDay(),
        &fennerwhiskInstallID(),        &fennerwhiskBreakingModeMigrated(),
        &fennerwhiskBreakingKeywords(), &fennerwhiskAlerts(),
        &fennerwhiskHiddenTickers(),    &fennerwhiskNewsFeeds(),
        &fennerwhiskNewsFeedsB(),       &fennerwhiskWatchlist(),
        &fennerwhiskPinnedSlots(),      &fennerwhiskLaunchAtLogin(),
        &fennerwhiskHasSeenWelcome(),
    };
    QList<const Prefs::AnyKey *> keys;
    // The lookup compares addresses, not key names, which is enough because both lists take their
    // pointers from the same functions.
    for (const Prefs::AnyKey *key : all())
        if (!kept.contains(key))
            keys.append(key);
    // Registry order survives the filter, and SettingsReset restores in that order:
    // fennerwhiskFourFingerTapEnabled is followed directly by fennerwhiskPageInterval, as the
    // three keys between them are kept.
    return keys;
}

} // namespace SettingsKeys
