/*
 * Gives the Layout pane the screen it works on, the setting changes behind its controls and the
 * wording of its labels. Calls that depend on a display take a new snapshot from m_screens, pick
 * one screen from it and hand that to LayoutOperations or IslandLayout, so no display data is
 * cached between calls. The calibration, the island width and the display name share one rule for
 * picking the screen, while the panel height uses another. The pad's focus flag and the guide's
 * stored setting are written together, and destruction switches both off.
 */
#include "ui/settings/layout/notch_pane_model.h"

#include "core/models/notch_geometry.h"
#include "core/models/screen_choice.h"
#include "core/models/settings_keys.h"
#include "core/services/bridge_files.h"
#include "ui/notch/screens.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// The first arg() fills %1 and leaves the bare percent sign alone, and the second fills %2. With
// 45 from wholePercent and "the screen", the text reads "Currently: 45% of the screen".
QString currently(double factor, const QString &of)
{
    return u"Currently: %1% of %2"_s.arg(LayoutOperations::wholePercent(factor)).arg(of);
}

} // namespace

NotchPaneModel::ScreenSource NotchPaneModel::systemScreens()
{
    // The lambda captures nothing and asks Qt anew on each call. Inside it, plain Screens is the
    // struct nested in this class, so the helpers from ui/notch/screens.h need the leading "::".
    return [] {
        Screens screens;
        screens.all = ::Screens::current();
        // Qt returns null here when no display is connected; main then stays empty, and the code
        // that picks a screen has to cope with that.
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            screens.main = ::Screens::infoOf(*primary);
        // Runs when a name is wanted, not when the snapshot is taken, so the display may be gone
        // by then; its id is returned in that case. A model made up only of blanks is trimmed to
        // nothing and gives way to Qt's screen name.
        screens.name = [](const ScreenInfo &info) {
            for (const QScreen *screen : QGuiApplication::screens()) {
                if (screen->name() == info.id) {
                    const QString model = screen->model().trimmed();
                    return model.isEmpty() ? screen->name() : model;
                }
            }
            return info.id;
        };
        return screens;
    };
}

// The members are initialised in the order the class declares them, so writeBridge comes before
// m_screens. The default writer builds a new BridgeConfig on every run.
NotchPaneModel::NotchPaneModel(ScreenSource screens)
    : writeBridge([] { BridgeConfig().write(); }), m_screens(std::move(screens))
{ }

NotchPaneModel::~NotchPaneModel()
{
    // This stores a setting even if the pad never had focus. NotchPane declares its observation
    // after the model, so the pane has let go of it before this write happens.
    leave();
}

std::optional<ScreenInfo> NotchPaneModel::screen() const
{
    // One snapshot supplies both arguments, so the list and the main screen belong to the same
    // moment. The source must be callable: an empty std::function would throw here.
    const Screens screens = m_screens();
    return ScreenChoice::housedElseMain(screens.all, screens.main);
}

double NotchPaneModel::islandFactor() const
{
    if (const std::optional<ScreenInfo> shown = screen())
        return IslandLayout::symmetricFactor(*shown);
    return IslandLayout::widthFactor(Prefs::value(SettingsKeys::fennerwhiskIslandFactor()));
}

// The result is not optional, unlike that of screen(), so panelHeightSliderMax() needs no branch
// for a missing display. The two methods use different rules and need not agree on the screen.
ScreenInfo NotchPaneModel::notchedScreen() const
{
    const Screens screens = m_screens();
    return LayoutOperations::notchedScreen(screens.all, screens.main);
}

QString NotchPaneModel::screenName() const
{
    // Repeats the choice made by screen() instead of calling it, because the name function has to
    // come from the same snapshot as the screen.
    const Screens screens = m_screens();
    const auto screen = ScreenChoice::housedElseMain(screens.all, screens.main);
    if (!screen)
        return u"Display"_s;
    // A source may leave the name function empty, and the id then serves as the name. The fallback
    // to "Display" below also catches an empty id.
    const QString name = screens.name ? screens.name(*screen) : screen->id;
    return name.isEmpty() ? u"Display"_s : name;
}

double NotchPaneModel::panelHeightSliderMax() const
{
    return LayoutOperations::panelHeightSliderMax(notchedScreen());
}

void NotchPaneModel::setSideMode(bool left, SideMode mode) const
{
    LayoutOperations::setSideMode(left, mode);
}

void NotchPaneModel::setWidthAsymmetric(bool asymmetric) const
{
    LayoutOperations::setWidthAsymmetric(asymmetric, screen());
}

void NotchPaneModel::setCandleTimeframe(const QString &timeframe) const
{
    // Choosing the current timeframe again ends here, so neither the setting nor the companion
    // file is written.
    const auto &key = SettingsKeys::fennerwhiskCandleTimeframe();
    if (Prefs::value(key) == timeframe)
        return;
    // The setting is stored first because writeBridge receives no argument and so cannot be told
    // the new timeframe.
    Prefs::setValue(key, timeframe);
    // Assigning an empty function turns the rewrite off; without this check the call would throw.
    if (writeBridge)
        writeBridge();
}

CalibData NotchPaneModel::calibration() const
{
    return LayoutOperations::calibration(screen());
}

bool NotchPaneModel::isCalibrated() const
{
    return LayoutOperations::isCalibrated(screen());
}

// The screen is chosen anew for each nudge, so after a display change the next one goes to
// whichever screen is picked then. The delta is passed on without a limit applied here.
void NotchPaneModel::bump(LayoutOperations::CalibAxis axis, qint64 delta) const
{
    LayoutOperations::bump(screen(), axis, delta);
}

void NotchPaneModel::resetToAuto() const
{
    LayoutOperations::resetToAuto(screen());
}

void NotchPaneModel::setPadFocused(bool focused)
{
    // Repeated focus events with the same state cause no further write to the setting.
    if (focused == m_padFocused)
        return;
    // The flag changes before the setting, so code that reacts to the write and asks padFocused()
    // gets the new state.
    m_padFocused = focused;
    Prefs::setValue(SettingsKeys::fennerwhiskCalibGuideVisible(), focused);
}

// Writes without comparing first, unlike setPadFocused(), so the guide goes off even when the flag
// was already false. Calling it twice is harmless, which lets the destructor run it after an
// earlier call.
void NotchPaneModel::leave()
{
    m_padFocused = false;
    Prefs::setValue(SettingsKeys::fennerwhiskCalibGuideVisible(), false);
}

// ---- texts

QString NotchPaneModel::widthHeader()
{
    return u"Width"_s;
}

QString NotchPaneModel::widthLayoutTitle()
{
    return u"Width layout"_s;
}

QString NotchPaneModel::symmetricText()
{
    return u"Symmetric"_s;
}

QString NotchPaneModel::asymmetricText()
{
    return u"Asymmetric"_s;
}

QString NotchPaneModel::islandWidthTitle()
{
    return u"Island width"_s;
}

QString NotchPaneModel::leftSideTitle()
{
    return u"Left side"_s;
}

QString NotchPaneModel::rightSideTitle()
{
    return u"Right side"_s;
}

QString NotchPaneModel::leftWidthLabel()
{
    return u"Left side width"_s;
}

QString NotchPaneModel::rightWidthLabel()
{
    return u"Right side width"_s;
}

QString NotchPaneModel::islandCaption(double factor)
{
    return currently(factor, u"the screen"_s);
}

// The share is of the left span, not of the whole screen, so the same factor means a different
// width here than in islandCaption().
QString NotchPaneModel::leftCaption(double factor)
{
    return currently(factor, u"the left span"_s);
}

QString NotchPaneModel::rightCaption(double factor)
{
    return currently(factor, u"the right span"_s);
}

QString NotchPaneModel::widthFooter(bool asymmetric)
{
    if (asymmetric)
        return u"Each side is sized on its own, as a share of the space between the island and its screen edge. The "
               "strips still hug the island, whatever each side shows."_s;
    return u"Smaller islands leave more empty space at the screen edges; the strips still hug the island."_s;
}

QString NotchPaneModel::sidesHeader()
{
    return u"Sides"_s;
}

QList<NotchPaneModel::SideChoice> NotchPaneModel::sideChoices()
{
    return {{u"News"_s, SideMode::News}, {u"Breaking news"_s, SideMode::BreakingNews}, {u"Strip"_s, SideMode::Strip}};
}

QString NotchPaneModel::sidesFooter()
{
    return u"What each flank of the island shows. “Breaking news” scrolls only headlines that match your breaking "
           "rules (Settings → News), so one side can carry everything while the other carries only what matters."_s;
}

QString NotchPaneModel::fullscreenHeader()
{
    return u"Fullscreen"_s;
}

QString NotchPaneModel::fullscreenTitle()
{
    return u"When an app goes full-screen"_s;
}

QList<NotchPaneModel::FullscreenChoice> NotchPaneModel::fullscreenChoices()
{
    return {{u"Always show the strips"_s, FullscreenBehavior::Show},
            {u"Always hide the strips"_s, FullscreenBehavior::Hide},
            {u"Hide only while watching video"_s, FullscreenBehavior::HideWhileMedia}};
}

QString NotchPaneModel::fullscreenFooter()
{
    // The players and browsers named are among those the full-screen watcher knows.
    return u"\"Hide only while watching video\" hides the strips only when a full-screen window belongs to a known "
           "media app (Videos, mpv, VLC, Rhythmbox, Spotify, browsers, …)."_s;
}

QString NotchPaneModel::panelHeader()
{
    return u"Expanded panel"_s;
}

QString NotchPaneModel::chartsVisibleText(qint64 charts)
{
    return u"Candle charts visible: %1"_s.arg(charts);
}

QString NotchPaneModel::candleTimeframeTitle()
{
    return u"Candle timeframe"_s;
}

// setCandleTimeframe() stores the string it is given and does not check it against this list, so
// changing a spelling here changes what ends up in the settings.
QStringList NotchPaneModel::candleTimeframes()
{
    return {u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s};
}

QString NotchPaneModel::newsRowsText(qint64 rows)
{
    return u"News rows: %1"_s.arg(rows);
}

QString NotchPaneModel::chartsOpenAtTitle()
{
    return u"Charts open at"_s;
}

QStringList NotchPaneModel::chartTimeframes()
{
    return {u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s, u"1d"_s};
}

QString NotchPaneModel::panelHeightText(qint64 points)
{
    return u"Panel height: %1 pt"_s.arg(points);
}

QString NotchPaneModel::panelFooter()
{
    return u"The panel that drops down when you click the strips: how many candle charts and news rows it lists, the "
           "strip timeframe, which timeframe a full-screen chart opens at, and the panel's height."_s;
}

QString NotchPaneModel::tickerHeader()
{
    return u"Ticker strip"_s;
}

QString NotchPaneModel::pagedText()
{
    return u"Paged"_s;
}

QString NotchPaneModel::marqueeText()
{
    return u"Marquee"_s;
}

QString NotchPaneModel::slotsPerPageText(qint64 count)
{
    return u"Slots per page: %1"_s.arg(count);
}

QString NotchPaneModel::pageRotationText(double seconds)
{
    return u"Page rotation: %1 s"_s.arg(LayoutOperations::wholeNumber(seconds));
}

QString NotchPaneModel::tickerFooter()
{
    return u"Paged shows a set number of slots at a time and rotates through your whole list at the chosen pace. "
           "Fewer per page means larger text. Marquee scrolls everything continuously alongside the news."_s;
}

QString NotchPaneModel::calibrationHeader()
{
    return u"Calibration"_s;
}

// The step sizes of 1 and 10 pixels are only wording here and in padStatus(). The real step is the
// delta passed to bump(), so the key handling and both texts must change together.
QString NotchPaneModel::calibrationFooter()
{
    return u"Click the pad, then nudge with the arrow keys — each press moves exactly 1 pixel (Shift+arrow = 10). "
           "↑ ↓ raise/lower the strip bottom onto the island; ← → centre it. A magenta 1-pixel guide appears on the "
           "island while the pad is focused; nudge until it meets the island's edge. 0 px = the auto value."_s;
}

// The scale counts pixels per point, so its inverse is the size of one pixel: a scale of 2 gives
// "0.50" and 1.5 gives "0.67". A plain %1 keeps the decimal point in every locale.
QString NotchPaneModel::scaleText() const
{
    return u"1 px = %1 pt"_s.arg(1.0 / LayoutOperations::pixelScale(screen()), 0, 'f', 2);
}

// Only the plus is added by hand, zero included, since number() already writes the minus of a
// negative value.
QString NotchPaneModel::pxText(qint64 px)
{
    return (px >= 0 ? u"+"_s : QString()) + QString::number(px) + u" px"_s;
}

// Uses the same scale as scaleText(), so the two read-outs agree: at a scale of 2, 3 px gives
// "(1.50 pt)" and -3 px gives "(-1.50 pt)". Positive values get no plus here, unlike in pxText().
QString NotchPaneModel::ptText(qint64 px) const
{
    return u"(%1 pt)"_s.arg(double(px) / LayoutOperations::pixelScale(screen()), 0, 'f', 2);
}

QString NotchPaneModel::heightTitle()
{
    return u"Height (strip bottom)"_s;
}

QString NotchPaneModel::horizontalTitle()
{
    return u"Horizontal"_s;
}

QString NotchPaneModel::verticalTitle()
{
    return u"Vertical (whole island)"_s;
}

QString NotchPaneModel::resetText()
{
    return u"Reset to auto"_s;
}

QString NotchPaneModel::padStatus(bool focused)
{
    return focused ? u"Arrow keys active — Shift = 10 px"_s : u"Click to focus, then use the arrow keys"_s;
}
