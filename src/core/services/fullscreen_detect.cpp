#include "core/services/fullscreen_detect.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FullscreenDetect {

namespace {

bool passedOver(const WindowInfo &window, std::optional<quint32> currentDesktop)
{
    if (window.ours || window.hidden || window.type != WindowType::Normal)
        return true;
    // A window on another desktop is not on screen; one without a desktop, or when the
    // window manager names no current desktop, may be.
    return window.desktop && *window.desktop != allDesktops && currentDesktop && *window.desktop != *currentDesktop;
}

} // namespace

bool covers(const QRect &frame, const QRect &screen)
{
    if (screen.width() <= 0 || screen.height() <= 0)
        return false;
    // Edges as coordinates (QRect's right() and bottom() are one short of them), wide enough
    // that no window manager's numbers overflow.
    const qint64 frameLeft = frame.x(), frameTop = frame.y();
    const qint64 frameRight = frameLeft + frame.width(), frameBottom = frameTop + frame.height();
    const qint64 screenLeft = screen.x(), screenTop = screen.y();
    const qint64 screenRight = screenLeft + screen.width(), screenBottom = screenTop + screen.height();
    return frameLeft <= screenLeft + 1 && frameTop <= screenTop + 1 && frameRight >= screenRight - 1 &&
        frameBottom >= screenBottom - 1;
}

const QStringList &mediaClasses()
{
    static const QStringList classes{
        u"totem"_s,
        u"org.gnome.totem"_s,
        u"rhythmbox"_s,
        u"epiphany"_s,
        u"org.gnome.epiphany"_s,
        u"google-chrome"_s,
        u"chromium"_s,
        u"chromium-browser"_s,
        u"firefox"_s,
        u"firefox-esr"_s,
        u"brave-browser"_s,
        u"mpv"_s,
        u"vlc"_s,
        u"spotify"_s,
        u"figma-linux"_s,
    };
    return classes;
}

bool isMediaClass(const QString &wmClass)
{
    return !wmClass.isEmpty() && mediaClasses().contains(wmClass.toLower());
}

Detection detect(const Snapshot &snapshot)
{
    for (auto window = snapshot.stacking.crbegin(); window != snapshot.stacking.crend(); ++window) {
        if (passedOver(*window, snapshot.currentDesktop))
            continue;
        const bool covering = window->fullscreenState ||
            std::any_of(snapshot.screens.cbegin(), snapshot.screens.cend(),
                        [&](const QRect &screen) { return covers(window->frame, screen); });
        if (!covering)
            continue;
        // The owner decides when it is a player or browser; failing that, the program the user
        // has in front.
        return Detection{true, window->wmClass, isMediaClass(window->wmClass) || isMediaClass(snapshot.activeClass)};
    }
    return Detection{};
}

} // namespace FullscreenDetect
