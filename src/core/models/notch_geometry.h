#pragma once

#include "core/models/screen_info.h"

#include <QObject>
#include <QRectF>

// Where the camera housing, or the simulated island drawn in its place, sits on a screen, and
// how the two strips share the room beside it. All lengths are in points (logical pixels) and
// stay unrounded; whoever places a window rounds. Every function reads the settings it names
// afresh on each call, so a settings change shows on the next relayout.

// Screens that show a simulated island: with fennerwhiskFullNotchEnabled, every screen without
// a camera housing, and notched screens too when fennerwhiskFullNotchOnNotched is set.
namespace SimulatedNotch {

bool isActive(const ScreenInfo &screen);

// fennerwhiskSimulatedIslandHeight, but never lower than a camera housing plus one device pixel,
// so an island drawn over a housing covers it. A stored height that is not a number counts as
// the default.
double heightPt(const ScreenInfo &screen);

} // namespace SimulatedNotch

// The width rules of the strip row: the symmetric factor is the share of the screen width taken
// by the whole row, housing included; the per-side factors are the share of the room on each
// side of the housing taken by that side's flank.
namespace IslandLayout {

struct Flanks
{
    double left = 0;
    double right = 0;

    friend bool operator==(const Flanks &, const Flanks &) = default;
};

// The symmetric factor limited to 0.2...1; not a number counts as 0.2.
double widthFactor(double factor);
// A per-side factor limited to 0.05...1; not a number counts as 0.05.
double flankFactor(double factor);

// The flank widths of the asymmetric layout on a screen at least 1 point wide, with the notch
// width limited to the screen width.
Flanks flanks(double screenWidth, double notchWidth, double factorLeft, double factorRight);

// The fraction of the total flank width that lies left of the notch; 0.5 when there is none.
double leftShare(const Flanks &flanks);

// The per-side factor whose flanks are as wide as those of a symmetric factor; 0.05 when
// the symmetric row would be narrower than the notch or there is no room beside it. The Notch
// settings pane seeds the per-side factors with it when the layout turns asymmetric.
double flankEquivalent(double screenWidth, double notchWidth, double factor);

// What the strip row keeps around its flanks: a simulated island leaves this much of itself
// showing, half at each end; on a real notch each flank reaches this far into the notch, over
// the housing's rounded corners.
inline constexpr double simulatedIslandPad = 20;
inline constexpr double notchCornerCover = 8;

// The width of each flank of a symmetric row `rowWidth` points wide around a notch (or a
// simulated island) `notchWidth` wide; never negative.
double symmetricFlank(double rowWidth, double notchWidth, bool simulated);

// The narrowest flank the default island leaves on a screen with the room: enough for a
// ticker's symbol and price, with its change beside it where the font allows.
inline constexpr double minimumDefaultFlank = 150;

// The symmetric factor a screen gets while the user has chosen none: the key's default, or on a
// screen where that would leave flanks narrower than minimumDefaultFlank, the factor whose
// flanks are that wide, at most the whole screen.
double defaultWidthFactor(double screenWidth, double notchWidth, bool simulated);

// The symmetric factor in effect on `screen`: a stored fennerwhiskIslandFactor, limited by
// widthFactor(), wherever one is stored (the user chose it, even if it equals the default);
// else defaultWidthFactor() for the screen.
double symmetricFactor(const ScreenInfo &screen);

// The room beside the notch that each flank of the strip row on `screen` takes, unrounded: with
// fennerwhiskWidthAsymmetric each side's factor of the room on its side (flanks()), else half
// each of what the symmetric factor's row leaves beside the notch, less than nothing where that
// row is narrower than the notch. A flank's room follows its own factor and the screen only.
Flanks rowFlanks(const ScreenInfo &screen);

} // namespace IslandLayout

// The geometry of one screen as the strips lay themselves out around it. Each host panel owns
// one, refreshes it on every relayout through update(), and its views redraw on changed().
class NotchGeometry : public QObject
{
    Q_OBJECT
public:
    struct Values
    {
        bool hasNotch = false; // the screen has a camera housing
        bool isSimulated = false; // a simulated island is drawn (SimulatedNotch::isActive)
        double notchWidth = 0; // notchWidthPt()
        double notchHeight = 0; // the housing's height, 0 without one
        QRectF screenFrame{}; // the screen's frame
        double auxiliaryLeftWidth = 0; // 0 when the screen reports no such area
        double auxiliaryRightWidth = 0;
        double backingScale = 2; // device pixels per point, as the screen reports it
        double islandHeight = 0; // strip height, calibration included (NotchCalibration::islandHeightPt)
        IslandLayout::Flanks flanks{}; // IslandLayout::rowFlanks
        double leftShare = 0.5; // fraction of the flank width left of the notch

        friend bool operator==(const Values &, const Values &) = default;
    };

    explicit NotchGeometry(QObject *parent = nullptr);

    // The notch width: the room between the two auxiliary top areas when the screen reports
    // either, else 281 on a screen with a housing and 0 without; a simulated island replaces
    // all of that with 16 % of the screen width, limited to 140...240.
    static double notchWidthPt(const ScreenInfo &screen);

    // Everything the strips need to know about the screen, with the current settings.
    static Values measure(const ScreenInfo &screen);

    // Takes measure() of the screen, logs it to the "notch-geom" category at debug level (every
    // panel that opens measures its screen), and emits changed() when any value differs from
    // before.
    void update(const ScreenInfo &screen);

    const Values &values() const { return m_values; }
    bool hasNotch() const { return m_values.hasNotch; }
    bool isSimulated() const { return m_values.isSimulated; }
    double notchWidth() const { return m_values.notchWidth; }
    double notchHeight() const { return m_values.notchHeight; }
    QRectF screenFrame() const { return m_values.screenFrame; }
    double auxiliaryLeftWidth() const { return m_values.auxiliaryLeftWidth; }
    double auxiliaryRightWidth() const { return m_values.auxiliaryRightWidth; }
    double backingScale() const { return m_values.backingScale; }
    double islandHeight() const { return m_values.islandHeight; }
    double leftShare() const { return m_values.leftShare; }

Q_SIGNALS:
    void changed();

private:
    Values m_values;
};
