#pragma once

#include "ui/settings/kit/pref_binding.h"

#include <QList>
#include <QString>

#include <optional>

// What the Motion pane shows and does, without widgets: the marquee speed, frame rate,
// pause-on-hover and scrub strength, their read-outs and ranges, and the pane's texts. It
// reads and writes those four settings and keeps nothing of its own.
class MotionPaneModel
{
public:
    struct FrameRateEntry
    {
        qint64 fps; // the value stored
        QString text;
    };

    // The sliders are continuous in effect: ticks finer than a pixel of their travel.
    static constexpr SliderScale speedScale{4, 250, 0.5};
    static constexpr SliderScale scrubScale{0.25, 6.0, 0.01};
    // The scrub block's opacity while pausing on hover is off.
    static constexpr double dimmedOpacity = 0.4;

    static QString header();
    static QString footer();
    static QString speedTitle();
    static QString smoothnessTitle();
    static QString pauseTitle();
    static QString pauseCaption();
    static QString scrubTitle();

    // 30, 60 and 120 frames per second, in that order.
    static QList<FrameRateEntry> frameRateEntries();
    // The entry of the stored rate; nothing when the stored rate is none of the three.
    std::optional<int> selectedFrameRate() const;
    void chooseFrameRate(int entry) const;

    double speed() const;
    // Stores a speed within the slider's range.
    void setSpeed(double pointsPerSecond) const;
    bool pauseOnHover() const;
    void setPauseOnHover(bool on) const;
    double scrubSensitivity() const;
    void setScrubSensitivity(double factor) const;

    // The scrub block is usable only while the marquee pauses on hover.
    bool scrubEnabled() const { return pauseOnHover(); }
    double scrubOpacity() const { return scrubEnabled() ? 1.0 : dimmedOpacity; }

    // "10 pt/s": the whole part, truncated toward zero.
    static QString speedText(double pointsPerSecond);
    // "1.50×": two decimals and the multiplication sign.
    static QString scrubText(double factor);
};
