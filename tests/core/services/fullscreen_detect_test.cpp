// Full-screen detection over window-manager snapshots: which window counts, which is passed
// over, and whether its program is a media player or browser.
#include "core/services/fullscreen_detect.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace FullscreenDetect;

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to sit in the same
// namespace as QRect. The macros open that namespace when Qt is built inside one and expand to
// nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
QT_END_NAMESPACE

namespace FullscreenDetect {
// Placed beside Detection for the same lookup. The flags print as 1 or 0, so a failed comparison
// reads like {found=1 owner="Gedit" media=0}.
inline void PrintTo(const Detection &detection, std::ostream *os)
{
    *os << "{found=" << detection.found << " owner=\"" << detection.owner.toStdString()
        << "\" media=" << detection.isMedia << '}';
}
} // namespace FullscreenDetect

namespace {

// The two screens touch without overlapping: this one spans x 0 to 1919 and the external one
// starts at x 1920. The frames in the table below are chosen against these edges.
const QRect laptop(0, 0, 1920, 1080);
const QRect external(1920, 0, 2560, 1440);

// Sets the class and frame and leaves the other fields at their WindowInfo defaults. The cases
// rely on those defaults describing an ordinary visible window on a desktop that counts.
WindowInfo window(const QString &wmClass, QRect frame)
{
    WindowInfo info;
    info.wmClass = wmClass;
    info.frame = frame;
    return info;
}

// The frame equals the laptop screen, so when such a window is passed over, the cause is the field
// the case changed and not its size.
WindowInfo covering(const QString &wmClass)
{
    return window(wmClass, laptop);
}

// A small window in the middle of the laptop screen.
WindowInfo editor()
{
    // Spans x 200 to 999 and y 200 to 799, far from the screen edges, so it can count only through
    // its full-screen state.
    return window(u"Gedit"_s, QRect(200, 200, 800, 600));
}

struct DetectCase
{
    const char *name;
    // A function rather than a ready snapshot, so a row can run several statements and the
    // snapshot is built when its test runs.
    std::function<Snapshot()> snapshot;
    // An empty initialiser here stands for the result when nothing is found.
    Detection expected;
};

// Prints the row's name, since GoogleTest would otherwise dump the raw bytes of a struct that
// holds a std::function.
void PrintTo(const DetectCase &row, std::ostream *os)
{
    *os << row.name;
}

// The list runs from the bottom window to the top one, so the last element is the topmost. Both
// screens are present and desktop 0 is current.
Snapshot onScreens(QList<WindowInfo> stacking, QString activeClass = {})
{
    return Snapshot{std::move(stacking), {laptop, external}, 0, std::move(activeClass)};
}

// Takes the window by value and returns the changed copy, so a case can adjust one field inside a
// single expression.
WindowInfo with(WindowInfo info, const std::function<void(WindowInfo &)> &change)
{
    change(info);
    return info;
}

class Detect : public testing::TestWithParam<DetectCase>
{ };

TEST_P(Detect, Table)
{
    // Compares the whole Detection, so a row also fixes the owner's class and the media flag, not
    // just whether something was found.
    EXPECT_EQ(detect(GetParam().snapshot()), GetParam().expected);
}

// One missing pixel per side is tolerated, two are not. QRect(1, 1, 1918, 1078) ends at x 1918 and
// y 1078, one short of 1919 and 1079, and counts. QRect(2, 0, 1918, 1080) starts two pixels in and
// does not; a height of 1078 from y 0 ends at 1077 and fails too. The straddling frame spans x 960
// to 2879, leaving half the laptop and part of the external screen bare.
INSTANTIATE_TEST_SUITE_P(
    Windows, Detect,
    testing::Values(
        DetectCase{"NoWindows", [] { return onScreens({}); }, {}},
        DetectCase{"NoScreens",
                   [] {
                       // Built by hand because onScreens() supplies both screens. The window would
                       // cover the laptop, so the empty screen list alone is what leaves nothing
                       // to find.
                       return Snapshot{{covering(u"Gedit"_s)}, {}, 0, {}};
                   },
                   {}},
        DetectCase{"SmallWindow", [] { return onScreens({editor()}); }, {}},
        DetectCase{
            "FrameExactlyTheScreen", [] { return onScreens({covering(u"Gedit"_s)}); }, {true, u"Gedit"_s, false}},
        DetectCase{"FrameBeyondTheScreen",
                   [] { return onScreens({window(u"Gedit"_s, QRect(-4, -30, 1928, 1114))}); },
                   {true, u"Gedit"_s, false}},
        DetectCase{"OnePixelShortOnEverySide",
                   [] { return onScreens({window(u"Gedit"_s, QRect(1, 1, 1918, 1078))}); },
                   {true, u"Gedit"_s, false}},
        DetectCase{
            "TwoPixelsShortOnTheLeft", [] { return onScreens({window(u"Gedit"_s, QRect(2, 0, 1918, 1080))}); }, {}},
        DetectCase{
            "TwoPixelsShortAtTheBottom", [] { return onScreens({window(u"Gedit"_s, QRect(0, 0, 1920, 1078))}); }, {}},
        DetectCase{"CoversTheSecondScreen",
                   [] { return onScreens({window(u"Gedit"_s, external)}); },
                   {true, u"Gedit"_s, false}},
        DetectCase{"StraddlesBothScreensCoveringNeither",
                   [] { return onScreens({window(u"Gedit"_s, QRect(960, 0, 1920, 1080))}); },
                   {}},
        DetectCase{"FullscreenStateWithoutTheSize",
                   [] { return onScreens({with(editor(), [](auto &w) { w.fullscreenState = true; })}); },
                   {true, u"Gedit"_s, false}},
        DetectCase{"OursIsPassedOver",
                   [] { return onScreens({with(covering(u"fennerwhisk"_s), [](auto &w) { w.ours = true; })}); },
                   {}},
        DetectCase{"HiddenIsPassedOver",
                   [] { return onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.hidden = true; })}); },
                   {}},
        DetectCase{"DockIsPassedOver",
                   [] { return onScreens({with(covering(u"Plank"_s), [](auto &w) { w.type = WindowType::Dock; })}); },
                   {}},
        DetectCase{
            "DesktopIsPassedOver",
            [] { return onScreens({with(covering(u"Nautilus"_s), [](auto &w) { w.type = WindowType::Desktop; })}); },
            {}},
        DetectCase{"NotificationIsPassedOver",
                   [] {
                       // Meets both conditions that make a window count, the frame and the state,
                       // to show that the type overrides either.
                       return onScreens({with(covering(u"Dunst"_s), [](auto &w) {
                           w.type = WindowType::Notification;
                           w.fullscreenState = true;
                       })});
                   },
                   {}},
        DetectCase{
            "TooltipIsPassedOver",
            [] { return onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.type = WindowType::Tooltip; })}); },
            {}},
        DetectCase{"MenuIsPassedOver",
                   [] { return onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.type = WindowType::Menu; })}); },
                   {}},
        DetectCase{"OtherDesktopIsPassedOver",
                   [] { return onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.desktop = 1; })}); },
                   {}},
        DetectCase{"CurrentDesktopCounts",
                   [] { return onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.desktop = 0; })}); },
                   {true, u"Gedit"_s, false}},
        DetectCase{"AllDesktopsCounts",
                   [] { return onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.desktop = allDesktops; })}); },
                   {true, u"Gedit"_s, false}},
        DetectCase{"NoCurrentDesktopNamedCounts",
                   [] {
                       // Desktop 3 would be passed over while desktop 0 is current, as desktop 1
                       // is in the case above.
                       Snapshot snapshot = onScreens({with(covering(u"Gedit"_s), [](auto &w) { w.desktop = 3; })});
                       // No current desktop is different from desktop 0: there is nothing to
                       // compare with, so the window's desktop cannot rule it out.
                       snapshot.currentDesktop.reset();
                       return snapshot;
                   },
                   {true, u"Gedit"_s, false}},
        DetectCase{"TopMostCoveringWindowIsTheOwner",
                   [] {
                       // Gedit is last and therefore on top. The player underneath must not turn
                       // the media flag on.
                       return onScreens({covering(u"vlc"_s), covering(u"Gedit"_s)});
                   },
                   {true, u"Gedit"_s, false}},
        DetectCase{"SmallWindowOnTopDoesNotHideOneBelow",
                   [] {
                       // The editor is topmost but covers no screen, so the search has to go on
                       // down to vlc.
                       return onScreens({covering(u"vlc"_s), editor()});
                   },
                   {true, u"vlc"_s, true}},
        DetectCase{"OursOnTopDoesNotHideOneBelow",
                   [] {
                       // Our own window is skipped without ending the search, which goes on to mpv
                       // below it.
                       return onScreens(
                           {covering(u"mpv"_s), with(covering(u"fennerwhisk"_s), [](auto &w) { w.ours = true; })});
                   },
                   {true, u"mpv"_s, true}}),
    [](const auto &row) { return std::string(row.param.name); });

struct MediaCase
{
    // Class of the covering window; the field after it is the class of the active one. Either may
    // be empty.
    const char16_t *owner;
    const char16_t *active;
    bool isMedia;
};

void PrintTo(const MediaCase &row, std::ostream *os)
{
    *os << QString::fromUtf16(row.owner).toStdString() << '/' << QString::fromUtf16(row.active).toStdString();
}

class Media : public testing::TestWithParam<MediaCase>
{ };

TEST_P(Media, OwnerElseActiveWindow)
{
    const MediaCase &row = GetParam();
    // The active class is passed as a name only; no window in the stacking list carries it unless
    // the owner has the same class.
    const Detection detection =
        detect(onScreens({covering(QString::fromUtf16(row.owner))}, QString::fromUtf16(row.active)));
    // Holds for the rows with an empty owner too: a window without a class still counts as
    // covering.
    EXPECT_TRUE(detection.found);
    EXPECT_EQ(detection.isMedia, row.isMedia);
}

// One match is enough, from the owner or the active window: Firefox stays media while Gedit is
// active, and Gedit becomes media while Chromium is. Letter case does not matter, as firefox and
// Firefox show.
INSTANTIATE_TEST_SUITE_P(Table, Media,
                         testing::Values(MediaCase{u"firefox", u"", true}, MediaCase{u"Firefox", u"Gedit", true},
                                         MediaCase{u"firefox-esr", u"", true}, MediaCase{u"Google-chrome", u"", true},
                                         MediaCase{u"vlc", u"", true}, MediaCase{u"mpv", u"", true},
                                         MediaCase{u"Totem", u"", true}, MediaCase{u"Spotify", u"", true},
                                         MediaCase{u"Gedit", u"", false}, MediaCase{u"Gedit", u"Gedit", false},
                                         MediaCase{u"Gedit", u"Chromium", true}, MediaCase{u"", u"vlc", true},
                                         MediaCase{u"", u"", false},
                                         // A class that merely contains a browser's name is another program.
                                         MediaCase{u"firefox-profile-manager", u"", false}));

TEST(Media, NothingCoveringIsNeverMedia)
{
    // The active window is a browser, yet the media flag stays off because no window covers a
    // screen.
    EXPECT_EQ(detect(onScreens({editor()}, u"firefox"_s)), Detection{});
}

TEST(Covers, EmptyScreenIsNeverCovered)
{
    // QRect(0, 0, 0, 0) has its right edge at -1, so a plain comparison of edges would call it
    // covered. Emptiness has to be tested separately.
    EXPECT_FALSE(covers(QRect(0, 0, 1920, 1080), QRect(0, 0, 0, 0)));
    EXPECT_FALSE(covers(QRect(-10, -10, 100, 100), QRect(0, 0, 0, 0)));
}

TEST(Covers, HugeCoordinatesDoNotOverflow)
{
    constexpr int big = std::numeric_limits<int>::max();
    EXPECT_TRUE(covers(QRect(0, 0, big, big), laptop));
    // Here x plus width is exactly the largest int, so adding even the one-pixel tolerance to it
    // in int arithmetic would overflow.
    EXPECT_FALSE(covers(QRect(big - 10, big - 10, 10, 10), laptop));
}

} // namespace
