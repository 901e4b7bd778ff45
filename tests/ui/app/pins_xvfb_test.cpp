// The tray pins of the real program on a virtual X server without a tray: the pinned slots
// sit in a bar at the top right, a click on a pin opens its popover under it, and the
// popover's "Open chart" opens that ticker's chart window; the agent then quits cleanly.
#include "agent_environment.h"
#include "core/models/settings_keys.h"
#include "core/models/watch_entry.h"
#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"
#include "private_session_bus.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One top-level window as the X server sees it; without a window manager, a window's
// geometry is its place on the screen.
struct Window
{
    xcb_window_t id = 0;
    QString title;
    QRect frame;
    bool mapped = false;
};

template<class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<class Reply>
ReplyPtr<Reply> owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// A connection of the test's own to the virtual server: reads its windows and its pixels.
class XConnection
{
public:
    explicit XConnection(const QString &display) : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_netWmName = atom("_NET_WM_NAME");
    }
    ~XConnection() { xcb_disconnect(m_connection); }
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool isOpen() const { return m_screen != nullptr; }

    // The root's children, bottom to top.
    QList<Window> windows() const
    {
        QList<Window> result;
        const auto tree =
            owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
        if (!tree)
            return result;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const auto attributes = owned(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            const auto geometry =
                owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
            if (!attributes || !geometry)
                continue; // gone in between
            result.append({children[i], title(children[i]),
                           QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                           attributes->map_state == XCB_MAP_STATE_VIEWABLE});
        }
        return result;
    }

    // The whole screen.
    QImage grab() const
    {
        const auto image =
            owned(xcb_get_image_reply(m_connection,
                                      xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, 0, 0,
                                                    m_screen->width_in_pixels, m_screen->height_in_pixels, ~0u),
                                      nullptr));
        if (!image || image->depth != 24)
            return {};
        return QImage(xcb_get_image_data(image.get()), m_screen->width_in_pixels, m_screen->height_in_pixels,
                      QImage::Format_RGB32)
            .copy();
    }

    // A desktop-like grey behind everything, so that the dark pins stand out in a screenshot.
    void paintRoot()
    {
        const std::uint32_t grey = 0x3b4252;
        xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXEL, &grey);
        xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        const auto reply = owned(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString title(xcb_window_t window) const
    {
        for (const xcb_atom_t property : {m_netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            const auto reply = owned(xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr));
            if (reply && xcb_get_property_value_length(reply.get()) > 0) {
                return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                         xcb_get_property_value_length(reply.get()));
            }
        }
        return {};
    }

    xcb_connection_t *m_connection;
    const xcb_screen_t *m_screen = nullptr;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
};

// A mapped window titled `title`; Qt may add the program's name after a dash.
std::optional<Window> mappedWindowTitled(const QList<Window> &windows, const QString &title)
{
    for (const Window &window : windows) {
        const bool named = window.title == title || window.title.startsWith(title + u" — "_s);
        // Qt's hidden 1×1 helper windows carry titles too.
        if (window.mapped && named && window.frame.width() > 1)
            return window;
    }
    return std::nullopt;
}

// The pin popover: the one mapped window as wide as a pin's detail view and its border.
std::optional<Window> mappedPopover(const QList<Window> &windows)
{
    constexpr int popoverWidth = 302;
    for (const Window &window : windows) {
        if (window.mapped && window.frame.width() == popoverWidth)
            return window;
    }
    return std::nullopt;
}

// The footer buttons of a popover on screen, left to right: the runs of a button's grey
// between the black of the popover along the footer's middle line. Empty until the footer is
// painted.
QList<QRect> footerButtons(const QImage &screen, QRect popover)
{
    // Inside the border and the view's padding.
    constexpr int inset = 1 + 14;
    const auto isBlack = [&](int x, int y) { return qGray(screen.pixel(x, y)) < 12; };
    // The last button ends at the padding; find the footer's rows in a column just inside it.
    const int column = popover.right() - inset - 4;
    int bottom = popover.bottom() - inset;
    while (bottom > popover.top() + inset && isBlack(column, bottom))
        --bottom;
    int top = bottom;
    while (top > popover.top() + inset && !isBlack(column, top - 1))
        --top;
    if (bottom - top < 8)
        return {};
    const int middle = (top + bottom) / 2;

    QList<QRect> buttons;
    for (int x = popover.left() + inset; x <= popover.right() - inset; ++x) {
        if (isBlack(x, middle))
            continue;
        int end = x;
        while (end + 1 <= popover.right() - inset && !isBlack(end + 1, middle))
            ++end;
        buttons.append(QRect(QPoint(x, top), QPoint(end, bottom)));
        x = end;
    }
    return buttons;
}

QString describe(const QList<Window> &windows)
{
    QString text;
    for (const Window &window : windows) {
        if (window.mapped && window.frame.width() > 1) {
            text += u"  \"%1\" %2x%3+%4+%5\n"_s.arg(window.title)
                        .arg(window.frame.width())
                        .arg(window.frame.height())
                        .arg(window.frame.x())
                        .arg(window.frame.y());
        }
    }
    return text.isEmpty() ? u"  (no window mapped)\n"_s : text;
}

class PinsOnXvfb : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!xvfb.isRunning())
            GTEST_SKIP() << "no virtual X server: " << xvfb.errorString().toStdString();
        xdotool = QStandardPaths::findExecutable(u"xdotool"_s);
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed; it clicks the pins";
        ASSERT_TRUE(bus.isRunning()) << bus.errorString().toStdString();
        x.emplace(xvfb.display());
        ASSERT_TRUE(x->isOpen());
        x->paintRoot();

        // No status-notifier host is on this bus and no tray on this display: the pins fall
        // back to their own bar. Requests go nowhere, so the pins show no reading yet.
        environment = agentEnvironment(xvfb.display(), bus.address(), home);

        ASSERT_NO_FATAL_FAILURE(seedSettings());
        agent.setProcessEnvironment(environment);
        agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        if (agent.state() != QProcess::NotRunning) {
            agent.terminate();
            if (!agent.waitForFinished(10'000))
                agent.kill();
        }
    }

    // A watchlist of a ticker and the two system metrics, with the ticker and one metric
    // pinned, in the program's own settings file.
    void seedSettings()
    {
        using namespace SettingsKeys;
        const QString folder = home.filePath(u"config/fennerwhisk"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        UserDefaults suite = UserDefaults::atPath(folder + u"/com.caldrumwerk.fennerwhisk.plist"_s);
        const WatchEntry cpu = WatchEntry::systemSlot(SystemMetric::CpuRam);
        Prefs::setValue(suite, fennerwhiskWatchlist(),
                        QList<WatchEntry>{WatchEntry{.sym = u"BTC"_s, .source = u"hl"_s, .hl = u"BTC"_s}, cpu,
                                          WatchEntry::systemSlot(SystemMetric::Network)});
        Prefs::setValue(suite, fennerwhiskPinnedSlots(), QStringList{u"BTC"_s, cpu.hiddenKey()});
        // Nothing else may open over the pins.
        Prefs::setValue(suite, fennerwhiskHasSeenWelcome(), true);
        Prefs::setValue(suite, fennerwhiskTelemetryEnabled(), false);
        ASSERT_TRUE(suite.synchronize());
    }

    void click(QPoint at)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(xdotool, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
        ASSERT_TRUE(process.waitForFinished(10'000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    void pressKey(const QString &key)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(xdotool, {u"key"_s, key});
        ASSERT_TRUE(process.waitForFinished(10'000));
    }

    // Waits for the pin bar with two titled pins (each its symbol and reading between 8-pixel
    // paddings) at the top right of the screen, 4 pixels in from the edges. The bar grows as
    // its pins and their titles arrive, and follows a reading's width; the X server may show
    // a new width a moment before the move that goes with it.
    std::optional<Window> waitForPinBar(int timeout)
    {
        constexpr int twoPinsWidth = 2 * (16 + 30);
        std::optional<Window> bar;
        const bool settled = QTest::qWaitFor(
            [&] {
                bar = mappedWindowTitled(x->windows(), u"Fennerwhisk pins"_s);
                return bar && bar->frame.width() >= twoPinsWidth && bar->frame.right() == 1920 - 1 - 4 &&
                    bar->frame.top() == 4;
            },
            timeout);
        return settled ? bar : std::nullopt;
    }

    // Waits for a popover whose footer shows `count` buttons, painted alike twice in a row.
    std::optional<Window> waitForPopover(qsizetype count, QList<QRect> *buttons)
    {
        std::optional<Window> popover;
        QList<QRect> previous;
        (void)QTest::qWaitFor(
            [&] {
                popover = mappedPopover(x->windows());
                *buttons = popover ? footerButtons(x->grab(), popover->frame) : QList<QRect>();
                return buttons->size() == count && std::exchange(previous, *buttons) == *buttons;
            },
            5'000);
        return popover;
    }

    QTemporaryDir home;
    XvfbServer xvfb;
    PrivateSessionBus bus;
    std::optional<XConnection> x;
    QString xdotool;
    QProcessEnvironment environment;
    QProcess agent;
};

TEST_F(PinsOnXvfb, PinBarOpensPopoversAndTheTickersChart)
{
    agent.start(QStringLiteral(FENNERWHISK_BINARY), {});
    ASSERT_TRUE(agent.waitForStarted());

    std::optional<Window> bar = waitForPinBar(20'000);
    ASSERT_TRUE(bar) << "no pin bar with two pins at the top right; mapped windows:\n"
                     << describe(x->windows()).toStdString();
    EXPECT_FALSE(mappedPopover(x->windows())) << "a popover opened by itself";

    // The last pin is the system metric: its popover has no chart to open.
    const QPoint lastPin(bar->frame.right() - 20, bar->frame.center().y());
    ASSERT_NO_FATAL_FAILURE(click(lastPin));
    QList<QRect> buttons;
    std::optional<Window> popover = waitForPopover(2, &buttons);
    ASSERT_TRUE(popover) << "clicking the last pin opened no popover; mapped windows:\n"
                         << describe(x->windows()).toStdString();
    EXPECT_EQ(buttons.size(), 2) << "expected \"Unpin\" and \"Settings\"";
    // Hanging just under the bar, inside the screen.
    EXPECT_GT(popover->frame.top(), bar->frame.bottom());
    EXPECT_LE(popover->frame.top(), bar->frame.bottom() + 20);
    EXPECT_LE(popover->frame.right(), 1920 - 1);

    ASSERT_NO_FATAL_FAILURE(pressKey(u"Escape"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mappedPopover(x->windows()); }, 5'000)) << "Escape left the popover";

    // The first pin is the ticker; the bar may have moved as the metric's reading changed.
    bar = waitForPinBar(5'000);
    ASSERT_TRUE(bar) << describe(x->windows()).toStdString();
    ASSERT_NO_FATAL_FAILURE(click(QPoint(bar->frame.left() + 20, bar->frame.center().y())));
    popover = waitForPopover(3, &buttons);
    ASSERT_TRUE(popover) << "clicking the first pin opened no popover; mapped windows:\n"
                         << describe(x->windows()).toStdString();
    ASSERT_EQ(buttons.size(), 3) << "expected \"Unpin\", \"Open chart\" and \"Settings\"";

    if (const QByteArray path = qgetenv("FENNERWHISK_SCREENSHOT"); !path.isEmpty())
        x->grab().save(QString::fromLocal8Bit(path));

    ASSERT_NO_FATAL_FAILURE(click(buttons[1].center()));
    std::optional<Window> chart;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            chart = mappedWindowTitled(x->windows(), u"BTC"_s);
            return chart.has_value();
        },
        10'000))
        << "\"Open chart\" opened no chart window; mapped windows:\n"
        << describe(x->windows()).toStdString();
    EXPECT_GT(chart->frame.width(), 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mappedPopover(x->windows()); }, 5'000))
        << "the popover stayed open over the chart";
    EXPECT_EQ(agent.state(), QProcess::Running);

    // Quitting with the pin bar and a chart window open ends cleanly.
    agent.terminate();
    ASSERT_TRUE(agent.waitForFinished(10'000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit) << "the agent crashed while quitting";
    EXPECT_EQ(agent.exitCode(), 0);
}

} // namespace
