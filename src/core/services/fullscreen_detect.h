#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// Whether another program shows a window that covers a whole screen, decided over a snapshot
// of what the window manager reports, so that the rule can be tested without a display.
namespace FullscreenDetect {

// The window types that matter here; every other type counts as Normal. Menus include the
// drop-down and pop-up menus.
enum class WindowType { Normal, Dock, Desktop, Notification, Tooltip, Menu };

// The desktop number of a window shown on every desktop.
inline constexpr quint32 allDesktops = 0xFFFFFFFF;

struct WindowInfo
{
    QString wmClass; // the class half of WM_CLASS; empty when unset
    QRect frame; // the outer frame in root coordinates, decorations included
    WindowType type = WindowType::Normal;
    bool fullscreenState = false; // the window manager shows it full-screen
    bool hidden = false; // minimised or unmapped
    bool ours = false; // one of this program's own windows
    std::optional<quint32> desktop; // absent when the window names none
};

struct Snapshot
{
    QList<WindowInfo> stacking; // bottom to top, the window manager's stacking order
    QList<QRect> screens; // root coordinates
    std::optional<quint32> currentDesktop;
    QString activeClass; // the class half of the active window's WM_CLASS
};

struct Detection
{
    bool found = false;
    QString owner; // the covering window's class; empty when it has none
    bool isMedia = false; // the owner, or failing that the active window, is a player or browser

    bool operator==(const Detection &) const = default;
};

// Walks the stacking order from the top. Our own windows, hidden ones, docks, desktops,
// notifications, tooltips, menus and windows on another desktop are passed over; the first
// other window that is full-screen or whose frame covers a screen decides.
Detection detect(const Snapshot &snapshot);

// Whether `frame` covers `screen`, with 1 px of slack on every edge. An empty screen is
// never covered.
bool covers(const QRect &frame, const QRect &screen);

// The WM_CLASS classes of media players and browsers, lower-cased.
const QStringList &mediaClasses();
// Compared without regard to case: classes differ in case between versions of one program.
bool isMediaClass(const QString &wmClass);

} // namespace FullscreenDetect
