#include "ui/notch/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// FENNERWHISK_SIMULATE_HOUSING="32,540,540" describes every screen as a laptop panel with a
// camera housing 32 points tall between usable top areas 540 points wide, so the housing code
// paths can be exercised on any display.
void describeHousing(ScreenInfo &info)
{
    const QStringList parts = qEnvironmentVariable("FENNERWHISK_SIMULATE_HOUSING").split(u',');
    if (parts.size() != 3)
        return;
    bool ok[3] = {};
    const double top = parts[0].toDouble(&ok[0]);
    const double left = parts[1].toDouble(&ok[1]);
    const double right = parts[2].toDouble(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || !(top > 0) || !(left >= 0) || !(right >= 0))
        return;
    info.safeAreaTop = top;
    info.auxiliaryTopLeft = QSizeF(left, top);
    info.auxiliaryTopRight = QSizeF(right, top);
}

} // namespace

ScreenInfo Screens::infoOf(const QScreen &screen)
{
    ScreenInfo info;
    info.id = screen.name();
    info.frame = screen.geometry();
    info.availableFrame = screen.availableGeometry();
    info.devicePixelRatio = screen.devicePixelRatio();
    // No camera housing on this desktop: no safe area and no auxiliary areas.
    info.stableKey =
        ScreenInfo::calibrationKey(screen.manufacturer(), screen.model(), screen.serialNumber(), screen.name());
    describeHousing(info);
    return info;
}

QList<ScreenInfo> Screens::current()
{
    QList<ScreenInfo> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(infoOf(*screen));
    return screens;
}
