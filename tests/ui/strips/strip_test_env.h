#pragma once

#include "core/prefs/key.h"
#include "core/services/power_monitor.h"
#include "ui/app/expansion.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/strip_component.h"

#include "fake_clock.h"
#include "private_session_bus.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// Everything a strip needs, over a fake clock: a marquee clock, a frame driver on a power
// monitor that reads an empty folder (mains power), an expansion and a reduce-motion switch.
// Settings start and end at their defaults.
struct StripTestEnv
{
    struct CleanSettings
    {
        CleanSettings() { Prefs::removeAll(UserDefaults::standard()); }
        ~CleanSettings() { Prefs::removeAll(UserDefaults::standard()); }
    } cleanSettings;
    QTemporaryDir powerFolder;
    FakeClock wall;
    MarqueeClock clock{wall};
    PowerMonitor power{PrivateSessionBus::unreachable(), wall, powerFolder.path()};
    FrameDriver frames{clock, power};
    Expansion expansion;
    bool reduceMotion = false;

    StripContext context()
    {
        return StripContext{wall, clock, frames, expansion, [this] { return reduceMotion; }};
    }

    // Runs `count` frames of the frame driver, `step` apart on the wall clock, and paints the
    // strip through `render` after each. A frame for which the strip asked no repaint must
    // leave its picture as it was. Returns how many frames asked for a repaint.
    int repaintingFrames(StripComponent &strip, const std::function<QImage()> &render, int count = 60,
                         std::chrono::milliseconds step = std::chrono::milliseconds(16))
    {
        QSignalSpy repaints(&strip, &StripComponent::updateRequested);
        QImage shown = render();
        int asked = 0;
        for (int frame = 0; frame < count; ++frame) {
            wall.advance(step);
            repaints.clear();
            Q_EMIT frames.frame();
            const QImage now = render();
            if (repaints.count() > 0) {
                ++asked;
                shown = now;
            } else {
                EXPECT_EQ(now, shown) << "frame " << frame << " moved the row without asking for a repaint";
            }
        }
        return asked;
    }
};
