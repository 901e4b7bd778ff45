#pragma once

#include "core/indicators/indicator_config.h"
#include "core/models/alert_rule.h"
#include "core/models/calib_data.h"
#include "core/models/display_options.h"
#include "core/models/news_feed.h"
#include "core/models/strip_style.h"
#include "core/models/watch_entry.h"
#include "core/models/weather_units.h"
#include "core/prefs/key.h"

#include <QList>
#include <QMap>
#include <QStringList>

// Every setting of the program, and every piece of state that must survive a restart, as one
// typed key of the standard suite. A key is created on first use, which registers its default;
// callers name a key by its function: Prefs::value(SettingsKeys::fennerwhiskWatchlist()).
namespace SettingsKeys {

using Prefs::Key;

const Key<double> &fennerwhiskIslandFactor();
const Key<bool> &fennerwhiskWidthAsymmetric();
const Key<double> &fennerwhiskIslandFactorLeft();
const Key<double> &fennerwhiskIslandFactorRight();
const Key<bool> &fennerwhiskSwapSides();
const Key<SideMode> &fennerwhiskSideAMode();
const Key<SideMode> &fennerwhiskSideBMode();
const Key<QMap<QString, CalibData>> &fennerwhiskCalibByDisplay();
const Key<bool> &fennerwhiskCalibGuideVisible();
const Key<double> &fennerwhiskCalibOffsetX();
const Key<double> &fennerwhiskCalibOffsetY();
const Key<double> &fennerwhiskCalibHeight();
const Key<bool> &fennerwhiskHotkeyEnabled();
const Key<bool> &fennerwhiskFourFingerTapEnabled();
const Key<bool> &fennerwhiskTelemetryEnabled();
const Key<QString> &fennerwhiskTelemetryLastDay();
const Key<QString> &fennerwhiskInstallID();
const Key<double> &fennerwhiskPageInterval();
const Key<TickerDisplayMode> &fennerwhiskTickerDisplayMode();
const Key<double> &fennerwhiskMarqueeSpeed();
const Key<qint64> &fennerwhiskMarqueeFPS();
const Key<bool> &fennerwhiskPauseOnHover();
const Key<double> &fennerwhiskScrubSensitivity();
const Key<qint64> &fennerwhiskFontFamily();
const Key<qint64> &fennerwhiskCompactTickerCount();
const Key<double> &fennerwhiskTickerFontSize();
const Key<double> &fennerwhiskNewsFontSize();
const Key<qint64> &fennerwhiskNewsListCount();
const Key<qint64> &fennerwhiskNewsStripCount();
const Key<bool> &fennerwhiskNewsStripBreakingOnly();
const Key<bool> &fennerwhiskBreakingModeMigrated();
const Key<QStringList> &fennerwhiskBreakingKeywords();
const Key<bool> &fennerwhiskNewsFeedsBMirrorsA();
const Key<qint64> &fennerwhiskRssRefreshSec();
const Key<QString> &fennerwhiskCandleTimeframe();
const Key<qint64> &fennerwhiskChartsPerView();
const Key<qint64> &fennerwhiskExpandedHeight();
const Key<QString> &fennerwhiskChartDefaultTimeframe();
const Key<QList<AlertRule>> &fennerwhiskAlerts();
const Key<QList<IndicatorConfig>> &fennerwhiskIndicatorsGlobal();
const Key<TemperatureUnit> &fennerwhiskWeatherUnit();
const Key<WindUnit> &fennerwhiskWindUnit();
const Key<PrecipUnit> &fennerwhiskPrecipUnit();
const Key<QStringList> &fennerwhiskHiddenTickers();
const Key<QStringList> &fennerwhiskHiddenNewsSources();
const Key<QList<NewsFeed>> &fennerwhiskNewsFeeds();
const Key<QList<NewsFeed>> &fennerwhiskNewsFeedsB();
const Key<QList<WatchEntry>> &fennerwhiskWatchlist();
const Key<QStringList> &fennerwhiskPinnedSlots();
const Key<FullscreenBehavior> &fennerwhiskFullscreenBehavior();
const Key<bool> &fennerwhiskLaunchAtLogin();
const Key<bool> &fennerwhiskShaderEnabled();
const Key<ShaderStyle> &fennerwhiskShaderStyle();
const Key<ShaderColor> &fennerwhiskShaderColor();
const Key<bool> &fennerwhiskFullNotchEnabled();
const Key<double> &fennerwhiskSimulatedIslandHeight();
const Key<bool> &fennerwhiskFullNotchOnNotched();
const Key<bool> &fennerwhiskHasSeenWelcome();

// All 58 keys, in registry order. Creates every key.
QList<const Prefs::AnyKey *> all();

// The keys the settings reset restores to their defaults. The watchlist, hidden slots, pins,
// news channels, keywords, alert rules, login item, installation id, usage-report choice and
// its bookkeeping, the migration flag and the welcome flag survive a reset.
QList<const Prefs::AnyKey *> resetKeys();

} // namespace SettingsKeys
