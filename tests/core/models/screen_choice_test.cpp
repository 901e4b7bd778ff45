// The display that things open on when no screen is named, shared by the Layout pane and the
// chart windows.
#include "core/models/screen_choice.h"

#include "qt_printers.h"
#include "test_screens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

ScreenInfo monitor(const QString &id)
{
    ScreenInfo screen = TestScreens::plainMonitor();
    screen.id = id;
    return screen;
}

ScreenInfo laptop(const QString &id)
{
    ScreenInfo screen = TestScreens::notchedLaptop();
    screen.id = id;
    return screen;
}

ScreenInfo withInset(ScreenInfo screen, double safeAreaTop)
{
    screen.safeAreaTop = safeAreaTop;
    return screen;
}

struct ChoiceCase
{
    const char *name;
    QList<ScreenInfo> screens; // in the system's order
    std::optional<ScreenInfo> main;
    QString chosen; // the chosen screen's id; empty: none
};

void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScreenChoiceTest : public testing::TestWithParam<ChoiceCase>
{ };

TEST_P(ScreenChoiceTest, FirstHousedScreenElseTheMainOne)
{
    const ChoiceCase &c = GetParam();
    const std::optional<ScreenInfo> chosen = ScreenChoice::housedElseMain(c.screens, c.main);
    EXPECT_EQ(chosen ? chosen->id : QString(), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenChoiceTest,
    testing::Values(
        // An external display listed first and the main one: the notched built-in panel wins.
        ChoiceCase{
            "NotchedPanelListedSecond", {monitor(u"DP-1"_s), laptop(u"eDP-1"_s)}, monitor(u"DP-1"_s), u"eDP-1"_s},
        ChoiceCase{
            "NotchedPanelThatIsNotMain", {laptop(u"eDP-1"_s), monitor(u"DP-1"_s)}, monitor(u"DP-1"_s), u"eDP-1"_s},
        ChoiceCase{"FirstOfTwoNotched", {laptop(u"eDP-1"_s), laptop(u"eDP-2"_s)}, laptop(u"eDP-2"_s), u"eDP-1"_s},
        ChoiceCase{
            "NoHousingTakesTheMain", {monitor(u"DP-1"_s), monitor(u"HDMI-1"_s)}, monitor(u"HDMI-1"_s), u"HDMI-1"_s},
        // A housing found among the screens needs no main screen.
        ChoiceCase{"HousingWithoutMain", {monitor(u"DP-1"_s), laptop(u"eDP-1"_s)}, std::nullopt, u"eDP-1"_s},
        ChoiceCase{"NoHousingNoMain", {monitor(u"DP-1"_s)}, std::nullopt, QString()},
        ChoiceCase{"NoScreensAtAll", {}, std::nullopt, QString()},
        // Only an inset above 0 is a housing; a damaged one is none.
        ChoiceCase{"NegativeInsetIsNoHousing", {withInset(laptop(u"eDP-1"_s), -32)}, monitor(u"DP-1"_s), u"DP-1"_s},
        ChoiceCase{"NaNInsetIsNoHousing", {withInset(laptop(u"eDP-1"_s), std::nan(""))}, monitor(u"DP-1"_s), u"DP-1"_s},
        ChoiceCase{"OnlyAMain", {}, monitor(u"DP-1"_s), u"DP-1"_s}),
    [](const testing::TestParamInfo<ChoiceCase> &param) { return std::string(param.param.name); });

} // namespace
