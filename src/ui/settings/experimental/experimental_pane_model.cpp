/*
 * Turns the pane's choices and switches into plain calls on the settings store. Getters and
 * setters go straight to Prefs with one settings key each and no copy is held here, which is why
 * even the setters are const. The picker entries are built from the Prefs::RawValues tables, so
 * their order and number follow those tables. The height stepper is the one setter with rules of
 * its own: it first asks whether a step in that direction is possible, then reads the stored
 * height, moves it and stores the clamped result.
 */
#include "ui/settings/experimental/experimental_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/prefs/raw_enum.h"
#include "ui/components/shader_background.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

QString ExperimentalPaneModel::shaderTitle()
{
    return u"Shader background"_s;
}

QString ExperimentalPaneModel::shaderCaption()
{
    return u"Experimental. Replaces the black strips with an animated GPU background. Off by default — the "
           "seamless-black look is the standard product."_s;
}

QString ExperimentalPaneModel::styleTitle()
{
    return u"Style"_s;
}

QString ExperimentalPaneModel::colorTitle()
{
    return u"Color"_s;
}

QString ExperimentalPaneModel::fullNotchHeader()
{
    return u"Island"_s;
}

QString ExperimentalPaneModel::fullNotchTitle()
{
    return u"Show the island with the strips at the top of each screen"_s;
}

QString ExperimentalPaneModel::fullNotchCaption()
{
    return u"Draws an island bar at the top centre of every screen and renders the strips + shader beside it. It "
           "sits over the top centre of the screen; the desktop's own panels and tray stay as they are. On by default "
           "— without it the strips show nowhere."_s;
}

QList<ExperimentalPaneModel::StyleEntry> ExperimentalPaneModel::styleEntries()
{
    QList<StyleEntry> entries;
    // The raw value is not used here: the text comes from label(), unlike the colours below.
    for (const auto &[style, raw] : Prefs::RawValues<ShaderStyle>::values)
        entries.append({style, label(style)});
    return entries;
}

QList<ExperimentalPaneModel::ColorEntry> ExperimentalPaneModel::colorEntries()
{
    QList<ColorEntry> entries;
    for (const auto &[color, raw] : Prefs::RawValues<ShaderColor>::values) {
        QString text = QString::fromUtf16(raw);
        // The stored text doubles as the picker text, with its first character in upper case.
        // Indexing it needs every raw value to be non-empty.
        text[0] = text[0].toUpper();
        entries.append({color, text});
    }
    return entries;
}

bool ExperimentalPaneModel::shaderEnabled() const
{
    return Prefs::value(fennerwhiskShaderEnabled());
}

void ExperimentalPaneModel::setShaderEnabled(bool on) const
{
    Prefs::setValue(fennerwhiskShaderEnabled(), on);
}

ShaderStyle ExperimentalPaneModel::style() const
{
    return Prefs::value(fennerwhiskShaderStyle());
}

void ExperimentalPaneModel::setStyle(ShaderStyle style) const
{
    Prefs::setValue(fennerwhiskShaderStyle(), style);
}

ShaderColor ExperimentalPaneModel::color() const
{
    return Prefs::value(fennerwhiskShaderColor());
}

void ExperimentalPaneModel::setColor(ShaderColor color) const
{
    Prefs::setValue(fennerwhiskShaderColor(), color);
}

bool ExperimentalPaneModel::fullNotch() const
{
    return Prefs::value(fennerwhiskFullNotchEnabled());
}

void ExperimentalPaneModel::setFullNotch(bool on) const
{
    Prefs::setValue(fennerwhiskFullNotchEnabled(), on);
}

double ExperimentalPaneModel::islandHeight() const
{
    return Prefs::value(fennerwhiskSimulatedIslandHeight());
}

bool ExperimentalPaneModel::fullNotchOnNotched() const
{
    return Prefs::value(fennerwhiskFullNotchOnNotched());
}

void ExperimentalPaneModel::setFullNotchOnNotched(bool on) const
{
    Prefs::setValue(fennerwhiskFullNotchOnNotched(), on);
}

// Only the sign of `direction` counts, so 5 moves the height by one step just as 1 does.
void ExperimentalPaneModel::stepIslandHeight(int direction) const
{
    if (direction == 0)
        return;
    // At or past the end of the range nothing is written: a stored 50 stays 50 on a step up.
    if (direction > 0 ? !canIncreaseIslandHeight() : !canDecreaseIslandHeight())
        return;
    const double current = islandHeight();
    // An unreadable height steps from the range's nearer end.
    const double from = std::isfinite(current) ? current : (direction > 0 ? islandMinimum : islandMaximum);
    const double next = from + (direction > 0 ? islandStep : -islandStep);
    // The clamp catches steps that overshoot or start outside the range: 43.5 stepped up gives
    // 44.5 and is stored as 44, 20 stepped up gives 21 and is stored as 26.
    Prefs::setValue(fennerwhiskSimulatedIslandHeight(), std::clamp(next, islandMinimum, islandMaximum));
}

bool ExperimentalPaneModel::canIncreaseIslandHeight() const
{
    const double height = islandHeight();
    // Negated on purpose: every comparison with NaN is false, so a NaN height still allows a step,
    // which then stores 27. Writing `height < islandMaximum` would block it.
    return !(height >= islandMaximum);
}

bool ExperimentalPaneModel::canDecreaseIslandHeight() const
{
    const double height = islandHeight();
    // The same negation for the way down: NaN steps to 43, while exactly 26 stops.
    return !(height <= islandMinimum);
}

QString ExperimentalPaneModel::islandHeightText(double height)
{
    const double whole = std::isfinite(height) ? std::trunc(height) : 0.0;
    // Clamped before the cast because converting a double beyond the qint64 range is undefined.
    // 32.9 shows as 32, NaN and infinities as 0.
    return u"Island height: %1 pt"_s.arg(qint64(std::clamp(whole, -1e15, 1e15)));
}
