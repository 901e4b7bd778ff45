#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// One screen as the notch layer sees it: plain data, filled from the windowing system by the
// desktop layer and written by hand in tests. Coordinates are Qt's: logical pixels ("points"),
// global, y growing downwards. Linux reports no camera housing, so safeAreaTop stays 0 and the
// auxiliary areas stay absent there; a test may fill them to describe a notched laptop panel.
struct ScreenInfo
{
    QString id{}; // the screen within this session (its connector name, "DP-1"); empty: none
    QRectF frame{}; // the whole screen
    QRectF availableFrame{}; // the screen less panels and docks
    double devicePixelRatio = 1; // device pixels per point
    double safeAreaTop = 0; // height of a camera housing at the top edge; 0: none
    std::optional<QSizeF> auxiliaryTopLeft{}; // the usable top strip left of the housing
    std::optional<QSizeF> auxiliaryTopRight{}; // the usable top strip right of the housing
    QString stableKey{}; // the display's calibration key (see calibrationKey()); empty: none

    // Device pixels per point, at least 1 (a missing or nonsensical ratio counts as 1).
    double scale() const;
    double auxiliaryLeftWidth() const { return auxiliaryTopLeft ? auxiliaryTopLeft->width() : 0; }
    double auxiliaryRightWidth() const { return auxiliaryTopRight ? auxiliaryTopRight->width() : 0; }

    // The key under which a display's calibration is stored, stable across reconnections and
    // rearrangements: the name-based (version 5) UUID, in upper-case 8-4-4-4-12 form, of the
    // display's manufacturer, model and serial number, or of its connector name in place of a
    // missing serial. Each text is trimmed; the name hashed is the UTF-8 of the three parts
    // joined by U+001F, in the namespace calibrationKeyNamespace. Empty when all four texts are
    // empty: nothing identifies the display. Stored keys depend on every detail of this rule.
    static QString calibrationKey(const QString &manufacturer, const QString &model, const QString &serialNumber,
                                  const QString &connector);
    // Our own namespace for display keys, chosen once at random. It must never change, or every
    // stored calibration would be orphaned.
    static constexpr char calibrationKeyNamespace[] = "0007AFB6-31C8-4334-884D-70DC6D312467";
};
