/*
 * Starts the whole program inside the test process, acts on its widgets as a user would and reads
 * back what they show. SetUp puts the notification server on the bus, the seeds fill the settings
 * file, launch claims the instance and starts the delegate, and TearDown stops the delegate before
 * it releases the instance. The lookups search the top-level widgets afresh on each call and come
 * back empty until something fits, so journeys poll them through waitFor, which keeps events
 * running. Screenshots stay in memory and are written only after a failure.
 */
#include "journey.h"

#include "core/engine/engine_format.h"
#include "core/models/news_feed.h"
#include "core/models/settings_keys.h"
#include "core/models/ticker_line.h"
#include "ui/app/app_delegate.h"
#include "ui/app/single_instance.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/strips/news_strip.h"
#include "ui/strips/strip_row.h"
#include "ui/strips/ticker_strip.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QScreen>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The program's services live as long as the process: a second journey would find the first
// one's state.
int journeysInThisProcess = 0;

// The first flank of `row` that shows a strip of that kind.
template<class Strip>
Strip *flankStrip(const StripRow *row)
{
    // stripRow() gives null until a row is on screen; passing that on lets a journey poll before
    // the strips exist.
    if (!row)
        return nullptr;
    // dynamic_cast turns a strip of another kind, or none, into null, so the search moves on from
    // side A to side B.
    for (const StripRow::Side side : {StripRow::Side::A, StripRow::Side::B}) {
        if (auto *strip = dynamic_cast<Strip *>(row->strip(side)))
            return strip;
    }
    return nullptr;
}

} // namespace

Journey::Journey() = default;
Journey::~Journey() = default;

void Journey::SetUp()
{
    // A skip here keeps the journey's body from running, but GoogleTest still calls TearDown,
    // which must therefore cope with a null delegate and instance.
    if (++journeysInThisProcess > 1)
        GTEST_SKIP() << "one journey per process: run it with --gtest_filter=<Suite>.<Journey> (ctest does)";
    notifications = std::make_unique<FakeNotificationServer>(JourneyDesktop::bus().connect());
    ASSERT_TRUE(notifications->isRegistered());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(JourneyDesktop::settingsFile()).path()));
}

void Journey::TearDown()
{
    // Taken while the delegate still runs, so the picture shows the windows as the failure left
    // them.
    if (HasFailure()) {
        const QString failed = screenshot(u"failed"_s);
        saveScreenshots();
        std::fprintf(stderr, "screenshot of the failed journey: %s\n", qPrintable(failed));
    }
    // The delegate was built on a reference to the instance, so it has to go first.
    if (delegate) {
        delegate->applicationWillTerminate();
        delegate.reset();
    }
    instance.reset();
    // Lets events left by the shutdown run while the services and the notification server, members
    // of the fixture, still exist.
    QTest::qWait(50);
}

void Journey::seedScriptedFeeds()
{
    using namespace SettingsKeys;
    seed(fennerwhiskNewsFeeds(), QList<NewsFeed>{{u"Markets Daily"_s, services.feedURL(u"markets"_s), false}});
    seed(fennerwhiskNewsFeedsB(), QList<NewsFeed>{{u"World Wire"_s, services.feedURL(u"world"_s), false}});
}

void Journey::seedReturningUser()
{
    seedScriptedFeeds();
    seed(SettingsKeys::fennerwhiskHasSeenWelcome(), true);
}

void Journey::launch()
{
    instance = std::make_unique<SingleInstance>();
    ASSERT_TRUE(instance->claim()) << "another agent holds the journey bus";
    delegate = std::make_unique<AppDelegate>(*instance);
    delegate->applicationDidFinishLaunching();
}

StripRow *Journey::stripRow() const
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *row = top->findChild<StripRow *>(); row && top->isVisible())
            return row;
    }
    return nullptr;
}

TickerStrip *Journey::tickerStrip() const
{
    return flankStrip<TickerStrip>(stripRow());
}

NewsStrip *Journey::newsStrip() const
{
    return flankStrip<NewsStrip>(stripRow());
}

std::optional<TickerLine> Journey::stripLine(const QString &symbol) const
{
    if (TickerStrip *strip = tickerStrip()) {
        for (const TickerLine &line : strip->lines()) {
            if (line.symbol() == symbol)
                return line;
        }
    }
    return std::nullopt;
}

QWidget *Journey::openSettings(SettingsTab tab)
{
    StripRow *row = stripRow();
    if (!row) {
        ADD_FAILURE() << "no strip row to right-click";
        return nullptr;
    }
    const RowLayout layout = row->rowLayout();
    // Until the row has data the click lands on its banner, afterwards on the right flank. The
    // point is in the row's coordinates; the event needs the global one as well.
    const QPoint at = (row->isDataPresent() ? layout.right : layout.banner).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
    QApplication::sendEvent(row, &event);
    QMenu *menu = nullptr;
    if (!waitFor(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (auto *candidate = qobject_cast<QMenu *>(top); candidate && candidate->isVisible())
                        menu = candidate;
                }
                return menu != nullptr;
            },
            5s)) {
        ADD_FAILURE() << "the right-click opened no menu";
        return nullptr;
    }
    // Matches by prefix, since the label ends in an ellipsis. The menu is closed before the action
    // runs, so no popup is left over the settings window. If nothing matches, the wait below
    // reports it after 5 s.
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(u"Open Settings"_s)) {
            menu->close();
            action->trigger();
        }
    }
    QWidget *settings = nullptr;
    if (!waitFor([&] { return (settings = window(u"Fennerwhisk Settings"_s)) != nullptr; }, 5s)) {
        ADD_FAILURE() << "\"Open Settings…\" opened no window";
        return nullptr;
    }
    auto *tabs = settings->findChild<SettingsTabBar *>();
    if (!tabs) {
        ADD_FAILURE() << "the settings window has no tab bar";
        return nullptr;
    }
    click(tabs->button(tab));
    waitFor([&] { return tabs->currentTab() == tab; }, 2s);
    return settings;
}

bool Journey::waitForPrice(const QString &symbol, double price, std::chrono::milliseconds timeout)
{
    const bool shown = waitFor(
        [&] {
            // Compares text, not numbers: 61200 counts as shown once the line reads exactly what
            // formatPrice makes of 61200.
            const std::optional<TickerLine> line = stripLine(symbol);
            return line && line->priceText() == EngineFormat::formatPrice(price);
        },
        timeout);
    if (!shown) {
        const std::optional<TickerLine> line = stripLine(symbol);
        std::fprintf(stderr, "%s shows %s, not %s\n", qPrintable(symbol),
                     line ? qPrintable(line->priceText()) : "nothing", qPrintable(EngineFormat::formatPrice(price)));
    }
    return shown;
}

QWidget *Journey::window(const QString &title)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A prefix is enough, so a title that goes on after the symbol still matches.
        if (top->isVisible() && top->windowTitle().startsWith(title))
            return top;
    }
    return nullptr;
}

bool Journey::waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(done, int(timeout.count()));
}

void Journey::click(QWidget *widget, std::optional<QPoint> at, Qt::MouseButton button)
{
    ASSERT_TRUE(widget);
    const QPoint point = at.value_or(widget->rect().center());
    // The pointer goes there too, so whatever follows the pointer sees it where the click is.
    QCursor::setPos(widget->mapToGlobal(point));
    QTest::mouseClick(widget, button, {}, point);
}

QString Journey::screenshot(const QString &name)
{
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    // The path is returned whether or not a file is ever written. A name used twice in one
    // journey, as interval-1h is by the chart journey's first and last steps, gives the same path,
    // and the later picture replaces the earlier when both are saved.
    const QString file = QDir(JourneyDesktop::screenshotFolder())
                             .filePath(QString::fromLatin1(test ? test->name() : "journey") + u'-' + name + u".png"_s);
    // What was just asked for reaches the X server with the next frames.
    QTest::qWait(300);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_screenshots.append({file, screen->grabWindow(0)});
    return file;
}

void Journey::saveScreenshots()
{
    QDir().mkpath(JourneyDesktop::screenshotFolder());
    for (const Screenshot &shot : std::as_const(m_screenshots))
        shot.picture.save(shot.file);
    m_screenshots.clear();
}
