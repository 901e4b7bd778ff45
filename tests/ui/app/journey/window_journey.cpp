// The program's ordinary windows as the window manager sees them: their titles exactly as
// written, and a settings window that keeps its size.
#include "journey.h"

#include "ui/chart/chart_window.h"
#include "ui/x11/x11_connection.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// What the X server holds for a window of ours.
struct ServerSide
{
    QString title; // _NET_WM_NAME
    QList<quint32> sizeHints; // WM_NORMAL_HINTS: flags, x, y, width, height, min and max sizes…
};

ServerSide serverSide(const QWidget *window)
{
    const std::optional<X11::Connection> x11 = X11::qtConnection();
    if (!x11)
        return {};
    const QList<xcb_atom_t> atoms = X11::internAtoms(x11->connection, {"_NET_WM_NAME"});
    const auto id = xcb_window_t(window->winId());
    const auto titleCookie = X11::requestProperty(x11->connection, id, atoms.value(0));
    const auto hintsCookie = X11::requestProperty(x11->connection, id, XCB_ATOM_WM_NORMAL_HINTS);
    const X11::Reply<xcb_get_property_reply_t> title = X11::propertyReply(x11->connection, titleCookie);
    const X11::Reply<xcb_get_property_reply_t> hints = X11::propertyReply(x11->connection, hintsCookie);
    ServerSide side;
    if (title && title->format == 8) {
        side.title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(title.get())),
                                       xcb_get_property_value_length(title.get()));
    }
    side.sizeHints = X11::values32(hints.get());
    return side;
}

// The window's own title: nothing appended, such as the program's name.
bool titled(const QWidget *window, const QString &title)
{
    return QTest::qWaitFor([&] { return serverSide(window).title == title; }, 5000);
}

} // namespace

TEST_F(Journey, WindowsKeepTheirTitlesAndTheSettingsWindowItsSize)
{
    seedReturningUser();
    launch();
    ASSERT_TRUE(waitForPrice(u"BTC"_s, 61'200, 20s));

    QWidget *settings = openSettings(SettingsTab::Tickers);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(titled(settings, u"Fennerwhisk Settings"_s)) << serverSide(settings).title.toStdString();
    // Not resizable: the window manager is told the least and the largest size are the same.
    constexpr quint32 minSize = 1 << 4;
    constexpr quint32 maxSize = 1 << 5;
    const QList<quint32> hints = serverSide(settings).sizeHints;
    ASSERT_GE(hints.size(), 9);
    EXPECT_EQ(hints[0] & (minSize | maxSize), minSize | maxSize);
    EXPECT_EQ(QSize(int(hints[5]), int(hints[6])), settings->size()) << "least size";
    EXPECT_EQ(QSize(int(hints[7]), int(hints[8])), settings->size()) << "largest size";

    ChartWindowRegistry::shared().present(u"BTC"_s);
    QWidget *chart = ChartWindowRegistry::shared().controller(u"BTC"_s)->window();
    ASSERT_TRUE(chart);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    EXPECT_TRUE(titled(chart, u"BTC"_s)) << serverSide(chart).title.toStdString();
}
