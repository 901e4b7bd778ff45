#include "ui/notch/screens.h"

#include <QGuiApplication>
#include <QScreen>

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
    return info;
}

QList<ScreenInfo> Screens::current()
{
    QList<ScreenInfo> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(infoOf(*screen));
    return screens;
}
