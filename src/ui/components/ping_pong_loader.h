#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The loading indicator: one dot that glides back and forth along a horizontal track, easing
// in and out at both ends, one sweep per `period`. With reduced motion it stays in the middle
// of the track and pulses its opacity between 1 and 0.35 instead, 1.4 × `period` per half
// cycle. A track narrower than the dot keeps the dot still at its leading end.
//
// It is drawn for a time: the seconds since the indicator appeared. Callers repaint it on
// the frame driver's frames while it shows.
struct PingPongLoader
{
    // Where the dot is and how opaque, at one moment.
    struct Frame
    {
        double offset = 0; // from the track's leading edge to the dot's
        double opacity = 1;
        friend bool operator==(const Frame &, const Frame &) = default;
    };

    static constexpr double pulseOpacity = 0.35;
    static constexpr double pulseSlowdown = 1.4;

    double dotSize = 8;
    QColor color = Qt::white;
    double period = 0.7; // seconds per sweep
    bool reduceMotion = false;

    // The standard ease-in-out curve (a cubic Bézier through (0.42, 0) and (0.58, 1)).
    static double easeInOut(double progress);
    // Progress through a repeating, reversing animation: 0 → 1 in `halfCycle` seconds, back
    // to 0 in as many. A half cycle that is not positive stands at 0.
    static double pingPong(double elapsed, double halfCycle);
    // The dot `elapsed` seconds after the indicator appeared.
    static Frame frameAt(double elapsed, double trackWidth, double dotSize, double period, bool reduceMotion);
    Frame frameAt(double elapsed, double trackWidth) const;

    // Draws the dot in `track`, vertically centred.
    void paint(QPainter &painter, const QRectF &track, double elapsed) const;

    // What assistive technology announces for it.
    static QString accessibleName();
};
