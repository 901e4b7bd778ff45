#pragma once

#include "core/prefs/key.h"
#include "core/services/power_monitor.h"
#include "ui/app/expansion.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/strip_component.h"

#include "fake_clock.h"
#include "private_session_bus.h"

#include <QTemporaryDir>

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
};
