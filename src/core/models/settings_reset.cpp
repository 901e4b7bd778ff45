#include "core/models/settings_reset.h"

#include "core/models/settings_keys.h"

QList<const Prefs::AnyKey *> SettingsReset::keys()
{
    using namespace SettingsKeys;
    // The usage-report switch and its last-report day are deliberately not here: a reset must
    // not switch the report back on for someone who turned it off.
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
        &fennerwhiskFullscreenBehavior(),
        &fennerwhiskHotkeyEnabled(),
        &fennerwhiskFourFingerTapEnabled(),
        &fennerwhiskFontFamily(),
        &fennerwhiskTickerFontSize(),
        &fennerwhiskNewsFontSize(),
        &fennerwhiskTickerDisplayMode(),
        &fennerwhiskPageInterval(),
        &fennerwhiskCompactTickerCount(),
        &fennerwhiskMarqueeSpeed(),
        &fennerwhiskMarqueeFPS(),
        &fennerwhiskPauseOnHover(),
        &fennerwhiskScrubSensitivity(),
        &fennerwhiskNewsStripCount(),
        &fennerwhiskNewsStripBreakingOnly(),
        &fennerwhiskNewsListCount(),
        &fennerwhiskRssRefreshSec(),
        &fennerwhiskHiddenNewsSources(),
        &fennerwhiskNewsFeedsBMirrorsA(),
        &fennerwhiskWeatherUnit(),
        &fennerwhiskWindUnit(),
        &fennerwhiskPrecipUnit(),
        &fennerwhiskCandleTimeframe(),
        &fennerwhiskChartsPerView(),
        &fennerwhiskExpandedHeight(),
        &fennerwhiskChartDefaultTimeframe(),
        &fennerwhiskIndicatorsGlobal(),
        &fennerwhiskShaderEnabled(),
        &fennerwhiskShaderStyle(),
        &fennerwhiskShaderColor(),
        &fennerwhiskFullNotchEnabled(),
        &fennerwhiskSimulatedIslandHeight(),
        &fennerwhiskFullNotchOnNotched(),
    };
}

void SettingsReset::toDefaults(const BridgeConfig &bridge)
{
    Prefs::reset(keys());
    bridge.write(); // its result only says whether the file is current; failures are logged there
}
