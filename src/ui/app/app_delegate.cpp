/*
 * Runs the desktop shell from launch to exit: it starts the shared services, keeps one panel per
 * qualifying screen in m_panels, and routes settings, screen, pointer and hotkey events to those
 * panels. Screen and layout changes meet in scheduleRebuild(), which leads to rebuildPanels();
 * expansion changes go through m_expansion, whose signal leads to applyExpansion(). With no panels
 * left, a tray item or the settings window stands in. applicationDidFinishLaunching() has to run
 * before the event loop starts, and applicationWillTerminate() after it ends, while the
 * application object still exists.
 */
#include "ui/app/app_delegate.h"

#include "core/engine/alert_notifier.h"
#include "core/engine/market_data_source.h"
#include "core/engine/marketd_presence.h"
#include "core/models/display_calibration.h"
#include "core/models/launch_migrations.h"
#include "core/models/notch_geometry.h"
#include "core/models/settings_keys.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/prefs/key.h"
#include "core/services/diagnostic_capture.h"
#include "core/services/login_item.h"
#include "core/services/settings_trouble_reporter.h"
#include "core/services/usage_report.h"
#include "ui/app/app_shortcuts.h"
#include "ui/app/single_instance.h"
#include "ui/app/window_controllers.h"
#include "ui/chart/chart_window.h"
#include "ui/chart/fullscreen_chart_view.h"
#include "ui/components/reduce_motion.h"
#include "ui/components/shader_driver.h"
#include "ui/input/four_finger_tap.h"
#include "ui/input/fullscreen_observer.h"
#include "ui/input/global_hotkey.h"
#include "ui/input/global_pointer_monitor.h"
#include "ui/menubar/menu_bar_pin_controller.h"
#include "ui/menubar/pin_popover_controller.h"
#include "ui/notch/host_panel.h"
#include "ui/notch/screens.h"
#include "ui/settings/controls/controls_pane_model.h"
#include "ui/settings/welcome/welcome_model.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_clock.h"
#include "ui/strips/strip_row.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWindow>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Slack in pixels around a panel for pointer motion, so brushing past its edge does not collapse
// it. Presses get no slack.
constexpr double hoverMargin = 8;

// Screens that get a panel: a camera housing, or a simulated island. The first of two screens
// with one id wins.
std::map<QString, ScreenInfo> qualifying(const QList<ScreenInfo> &screens, bool all)
{
    // Keyed by screen id, the same key m_panels uses, so a screen without an id can't have a
    // panel. With `all` set, the housing and island test is skipped.
    std::map<QString, ScreenInfo> byId;
    for (const ScreenInfo &screen : screens) {
        if (screen.id.isEmpty())
            continue;
        if (all || screen.safeAreaTop > 0 || SimulatedNotch::isActive(screen))
            byId.emplace(screen.id, screen);
    }
    return byId;
}

// Read afresh at each rebuild and each expansion change, so no copy of the setting can go stale
// here.
double expandedExtra()
{
    return double(Prefs::value(SettingsKeys::fennerwhiskExpandedHeight()));
}

// Native Wayland without XWayland: windows cannot be placed over the top bar.
bool panelsPossible()
{
    return QGuiApplication::platformName() != u"wayland";
}

} // namespace

AppDelegate::AppDelegate(SingleInstance &instance, QObject *parent)
    : QObject(parent), m_instance(instance), m_screenSource(&Screens::current)
{
    // Both requests come from a later launch of the program. Neither changes a panel directly:
    // reopening goes through rebuildPanels(), toggling through the m_expansion signal.
    connect(&m_instance, &SingleInstance::reopenRequested, this, &AppDelegate::reopen);
    connect(&m_instance, &SingleInstance::toggleRequested, this, [this] { m_expansion.togglePinned(); });
}

AppDelegate::~AppDelegate() = default;

// Replaces where screens() gets its list. Set it before applicationDidFinishLaunching(), which
// builds the first panels from it; a later change shows only at the next rebuild or expansion
// change.
void AppDelegate::setScreenSource(std::function<QList<ScreenInfo>()> source)
{
    m_screenSource = std::move(source);
}

QList<ScreenInfo> AppDelegate::screens() const
{
    return m_screenSource();
}

// An observer held in m_fullscreen takes precedence; otherwise the shared one serves.
FullscreenObserver &AppDelegate::fullscreen() const
{
    return m_fullscreen ? *m_fullscreen : FullscreenObserver::shared();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Comes first, ahead of the service starts and the settings read further down, so those work
    // on migrated values.
    LaunchMigrations::run();

    MarketDataSource::shared().start();
    MenuBarPinController::shared().start();
    MarketdPresence::shared().start();
    if (panelsPossible())
        fullscreen().start();

    AlertNotifier::shared().install();
    // A settings file that could not be read, or can't be written, is told to the user.
    SettingsTroubleReporter::shared().watch(UserDefaults::standard());
    ChartWindowRegistry::shared().setContentFactory([](const QString &symbol, std::function<void()> close) {
        return new FullscreenChartView(symbol, std::move(close));
    });
    // A click on an alert opens that symbol's chart.
    AlertNotifier::shared().setChartOpener(
        [](const QString &symbol) { ChartWindowRegistry::shared().present(symbol); });
    CrashReporting::shared().start();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { CrashReporting::shared().stop(); });
    LoginItem().sync();
    // The keys the menus show, Ctrl+, and Ctrl+Q, in every window of the program.
    m_shortcuts = std::make_unique<AppShortcuts>();
    m_modalBoxKeyboard = std::make_unique<ModalBoxKeyboard>();

    WelcomeModel::presentAfterLaunch(Clock::system(), this, [] { WelcomeWindowController::shared().present(); });

    // No updater exists on this desktop (there is no signing key to check updates with).
    TelemetryReporter::shared().startSchedule();

    // Calibration is migrated before rebuildPanels() lays out the first panel. The main screen
    // stays empty when Qt reports no primary one.
    const QList<ScreenInfo> all = screens();
    std::optional<ScreenInfo> mainScreen;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        mainScreen = Screens::infoOf(*primary);
    NotchCalibration::migrateLegacyIfNeeded(all, mainScreen);

    if (!panelsPossible())
        qCWarning(Log::launch()) << "native Wayland without XWayland: the strips cannot be placed over the top bar;"
                                    " only the tray item and the settings are available";
    // The order matters: feedRow() does nothing until the feeds are connected, so panels built
    // earlier would start without tickers, news or the running state.
    connectStripFeeds();
    rebuildPanels();

    // Handlers run on a later turn of the event loop, never inside the change that caused them.
    const auto queued = Qt::QueuedConnection;
    if (panelsPossible()) {
        m_connections.push_back(connect(&fullscreen(), &FullscreenObserver::fullscreenChanged, this,
                                        &AppDelegate::applyFullscreenVisibility, queued));
    }
    auto *prefsRelay = new QObject(this);
    // Each call opens one stream over its keys and stores it in m_settingsStreams, so it outlives
    // this method. A change to any of the keys calls the given member function, without passing on
    // which key it was.
    const auto onKeys = [this, prefsRelay](QList<const Prefs::AnyKey *> keys, void (AppDelegate::*handler)()) {
        m_settingsStreams.push_back(std::make_unique<Prefs::UpdateStream<std::monostate>>(Prefs::updates(keys, true)));
        m_settingsStreams.back()->onElement(prefsRelay, [this, handler](std::monostate) { (this->*handler)(); });
    };
    using namespace SettingsKeys;
    // This setting affects only whether panels show, not their geometry, so it needs no rebuild.
    onKeys({&fennerwhiskFullscreenBehavior()}, &AppDelegate::applyFullscreenVisibility);
    onKeys({&fennerwhiskIslandFactor(), &fennerwhiskWidthAsymmetric(), &fennerwhiskIslandFactorLeft(),
            &fennerwhiskIslandFactorRight(), &fennerwhiskExpandedHeight(), &fennerwhiskCalibByDisplay(),
            &fennerwhiskFullNotchEnabled(), &fennerwhiskFullNotchOnNotched(), &fennerwhiskSimulatedIslandHeight()},
           &AppDelegate::scheduleRebuild);
    // These connections are recorded so that applicationWillTerminate() can cut them before the
    // panels go.
    for (const auto signal : {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved})
        m_connections.push_back(connect(qGuiApp, signal, this, &AppDelegate::scheduleRebuild));
    // Covers the screens present now; the screenAdded connection below covers those plugged in
    // later.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &AppDelegate::watchScreen);
    // The pair is compared, not just the expanded flag, because pinning an already expanded strip
    // must still reach applyExpansion(), which then stops watching pointer motion. A signal that
    // changes neither value is dropped. The queued call reads the state on delivery, so after
    // several quick changes each call applies the latest one.
    connect(&m_expansion, &Expansion::changed, this, [this] {
        const std::pair now{m_expansion.expanded(), m_expansion.pinned()};
        if (now == m_lastExpansion)
            return;
        m_lastExpansion = now;
        QMetaObject::invokeMethod(
            this, [this] { applyExpansion(m_expansion.expanded()); }, Qt::QueuedConnection);
    });

    // Also handed to the shared four-finger tap object, which can outlive this delegate, hence the
    // guarded pointer.
    const auto toggle = [self = QPointer(this)] {
        if (self)
            self->m_expansion.togglePinned();
    };
    m_hotkey = GlobalHotkey::create(toggle);
    // Passes a plain pointer; m_hotkey stays the owner and may be null, which applyInputSettings()
    // allows for.
    ControlsPaneModel::setShellHotkey(m_hotkey.get());
    FourFingerTap::shared().setOnToggle(toggle);
    applyInputSettings();
    onKeys({&fennerwhiskHotkeyEnabled(), &fennerwhiskFourFingerTapEnabled()}, &AppDelegate::applyInputSettings);
    // Input settings are applied again whenever the program becomes active, not only when a key
    // changes. enable() and start() are therefore called while already on and have to tolerate it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        applyInputSettings();
        TelemetryReporter::shared().applicationActivated();
    });
}

// Called once per screen, at launch or when it is added; a second call for the same screen would
// double its connections. A change of resolution often fires several of these signals, which
// scheduleRebuild() merges.
void AppDelegate::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &AppDelegate::scheduleRebuild);
    connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::scheduleRebuild);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &AppDelegate::scheduleRebuild);
}

// Sources of events go before what they act on: first the recorded connections, then the pointer
// monitor, then the panels its handlers would walk through.
void AppDelegate::applicationWillTerminate()
{
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_pointer.reset();
    for (auto &[id, panel] : m_panels)
        panel->close();
    m_panels.clear();
    m_fallbackTray.reset();
    // The shared services' windows go while the application object still exists; left to the
    // end of the process they would be deleted after it.
    PinPopoverController::shared().close();
    MenuBarPinController::shared().stop();
    ChartWindowRegistry::shared().closeAll();
}

// updateFallbackControl(), reached through the rebuild, presents the settings by itself only once
// per run; the call below serves every later launch.
void AppDelegate::reopen()
{
    rebuildPanels();
    // Without a tray to reach the settings from, a second launch opens them.
    if (m_panels.empty() && !QSystemTrayIcon::isSystemTrayAvailable())
        SettingsWindowController::shared().present();
}

// Safe to call from any signal handler on this thread, since the work waits for a later turn of
// the event loop.
void AppDelegate::scheduleRebuild()
{
    // A burst of screen and settings changes gives one rebuild.
    if (std::exchange(m_rebuildPending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a change that arrives during it queues another one
            // instead of being lost.
            m_rebuildPending = false;
            rebuildPanels();
        },
        Qt::QueuedConnection);
}

// Brings m_panels in line with the qualifying screens. With panels on A and B while B and C now
// qualify, A is closed and erased, B keeps its panel and is laid out anew, and C gets a new one.
// Where panels are impossible the map is empty, so all are removed.
void AppDelegate::rebuildPanels()
{
    const auto byId = panelsPossible() ? qualifying(screens(), false) : std::map<QString, ScreenInfo>{};
    for (auto it = m_panels.begin(); it != m_panels.end();) {
        // erase() returns the next valid iterator, so the loop advances by itself only when a
        // panel is kept.
        if (byId.count(it->first) == 0) {
            it->second->close();
            it = m_panels.erase(it);
        } else {
            ++it;
        }
    }
    const double extra = expandedExtra();
    for (const auto &[id, screen] : byId) {
        const auto existing = m_panels.find(id);
        if (existing != m_panels.end())
            existing->second->relayout(screen, m_expansion.expanded(), extra, false);
        else
            addPanel(id, screen);
    }
    // A new panel shows itself; over a full-screen window it must not.
    applyFullscreenVisibility();
    updateFallbackControl();
}

// Made on first use by addPanel() and then shared by all panels, so its connections are set up
// once.
ShaderDriver &AppDelegate::shaderDriver()
{
    if (!m_shader) {
        m_shader = std::make_unique<ShaderDriver>([] { return ReduceMotion::enabled(); });
        MarqueeClock &clock = MarqueeClock::shared();
        // The clock's signals report only later changes, so its current state is copied over
        // first. Without this, a driver made while the strips are suspended would run until the
        // next change.
        m_shader->setMarqueePaused(clock.isPaused());
        m_shader->setMarqueeSuspended(clock.isSuspended());
        connect(&clock, &MarqueeClock::pausedChanged, m_shader.get(), &ShaderDriver::setMarqueePaused);
        connect(&clock, &MarqueeClock::suspendedChanged, m_shader.get(), &ShaderDriver::setMarqueeSuspended);
        connect(&ReduceMotion::shared(), &ReduceMotion::enabledChanged, m_shader.get(),
                &ShaderDriver::reduceMotionChanged);
        connect(&ReduceMotion::shared(), &ReduceMotion::enabledChanged, this, [this] {
            for (auto &[id, panel] : m_panels)
                panel->stripRow().reduceMotionChanged();
        });
    }
    return *m_shader;
}

// Must run only once, as each call would add another set of connections. The handlers walk
// m_panels at delivery, so panels added or removed later need no connections of their own.
void AppDelegate::connectStripFeeds()
{
    m_feedsConnected = true;
    const MarketDataSource &engine = MarketDataSource::shared();
    const MarketdPresence &presence = MarketdPresence::shared();
    connect(&engine, &MarketDataSource::tickersChanged, this, [this, &engine] {
        for (auto &[id, panel] : m_panels)
            panel->stripRow().setTickers(engine.tickers());
    });
    connect(&engine, &MarketDataSource::newsChanged, this, [this, &engine] {
        for (auto &[id, panel] : m_panels)
            panel->stripRow().setNews(engine.news());
    });
    connect(&presence, &MarketdPresence::runningChanged, this, [this](bool running) {
        for (auto &[id, panel] : m_panels)
            panel->stripRow().setDataPresent(running);
    });
}

// Gives a new row the current data at once; otherwise it would stay empty until the next change
// signal.
void AppDelegate::feedRow(StripRow &row) const
{
    if (!m_feedsConnected)
        return;
    const MarketDataSource &engine = MarketDataSource::shared();
    row.setTickers(engine.tickers());
    row.setNews(engine.news());
    row.setDataPresent(MarketdPresence::shared().running());
}

void AppDelegate::addPanel(const QString &id, const ScreenInfo &screen)
{
    // Every row gets the same marquee clock, frame driver and expansion state, so strips on
    // different screens share one state.
    const StripContext context{Clock::system(), MarqueeClock::shared(), FrameDriver::shared(), m_expansion,
                               [] { return ReduceMotion::enabled(); }};
    auto panel = std::make_unique<HostPanel>(screen, context, shaderDriver());
    feedRow(panel->stripRow());
    connect(panel.get(), &HostPanel::pointerLeft, this, [this] {
        if (!m_pointer || !m_pointer->isAvailable())
            handleGlobalMouseMove(QCursor::pos());
    });
    m_panels.emplace(id, std::move(panel));
}

void AppDelegate::applyExpansion(bool expanded)
{
    const double extra = expandedExtra();
    // Takes all screens, qualifying or not, because the panels already exist: one whose screen
    // stopped qualifying is still laid out until the pending rebuild removes it. A panel whose
    // screen is gone is left alone.
    const auto byId = qualifying(screens(), true);
    for (auto &[id, panel] : m_panels) {
        const auto screen = byId.find(id);
        if (screen != byId.end())
            panel->relayout(screen->second, expanded, extra, true);
    }
    // Created at the first expansion change, since nothing needs the pointer before then.
    if (!m_pointer) {
        m_pointer = std::make_unique<GlobalPointerMonitor>();
        connect(
            m_pointer.get(), &GlobalPointerMonitor::moved, this, [this](QPoint point) { handleGlobalMouseMove(point); },
            Qt::QueuedConnection);
        connect(
            m_pointer.get(), &GlobalPointerMonitor::pressed, this, [this](QPoint point) { handleClickOutside(point); },
            Qt::QueuedConnection);
    }
    // Motion matters only while expanded and unpinned, presses while expanded at all. Both are off
    // when collapsed, so the desktop's pointer traffic is not followed for nothing.
    m_pointer->setWatchMotion(expanded && !m_expansion.pinned());
    m_pointer->setWatchPresses(expanded);
}

// With a frame starting at x = 100 and a margin of 8, a point at x = 95 is inside; with margin 0
// it is outside. No panels means false.
bool AppDelegate::insideAnyPanel(QPointF point, double margin) const
{
    for (const auto &[id, panel] : m_panels) {
        const QRectF frame = QRectF(panel->targetFrame()).adjusted(-margin, -margin, margin, margin);
        if (frame.contains(point))
            return true;
    }
    return false;
}

// The pointer monitors hear every press and move on the desktop, this program's own included;
// those over its other windows (settings, a chart, a menu) are not a reason to collapse. The
// panels keep their own frame rule. On X11 this finds the window really under the point, so a
// window of ours covered there by another program's does not count.
bool AppDelegate::overOwnWindow(QPointF point) const
{
    const QWindow *window = QGuiApplication::topLevelAt(point.toPoint());
    if (!window)
        return false;
    for (const auto &[id, panel] : m_panels) {
        if (panel->windowHandle() == window)
            return false;
    }
    return true;
}

void AppDelegate::handleGlobalMouseMove(QPointF point)
{
    // Checked again here because monitor events arrive queued: the strip may have been collapsed
    // or pinned since the pointer moved.
    if (!m_expansion.expanded() || m_expansion.pinned())
        return;
    if (insideAnyPanel(point, hoverMargin) || overOwnWindow(point))
        return;
    m_expansion.setExpanded(false);
}

// Unlike motion, a press outside also ends a pinned expansion.
void AppDelegate::handleClickOutside(QPointF point)
{
    if (!m_expansion.expanded() || insideAnyPanel(point, 0) || overOwnWindow(point))
        return;
    // applyExpansion() runs on a later turn, so it sees both flags already cleared.
    m_expansion.setExpanded(false);
    m_expansion.setPinned(false);
}

// Brings every panel's visibility in line with the full-screen state. It touches only panels that
// differ, so repeated calls do no harm.
void AppDelegate::applyFullscreenVisibility()
{
    const bool hide = panelsPossible() && fullscreen().shouldHidePanels();
    // Nothing scrolls while the strips are hidden.
    MarqueeClock::shared().setSuspended(hide);
    for (auto &[id, panel] : m_panels) {
        if (hide && panel->isVisible())
            panel->hide();
        else if (!hide && !panel->isVisible())
            panel->show();
    }
}

void AppDelegate::applyInputSettings()
{
    if (m_hotkey) {
        if (Prefs::value(SettingsKeys::fennerwhiskHotkeyEnabled()))
            m_hotkey->enable();
        else
            m_hotkey->disable();
    }
    if (Prefs::value(SettingsKeys::fennerwhiskFourFingerTapEnabled()))
        FourFingerTap::shared().start();
    else if (FourFingerTap::shared().running())
        FourFingerTap::shared().stop();
}

// Picks the way in when no strip is on screen: any panel removes the tray item, an existing item
// is kept, and a desktop without a tray gets the settings window.
void AppDelegate::updateFallbackControl()
{
    if (!m_panels.empty()) {
        m_fallbackTray.reset();
        return;
    }
    if (m_fallbackTray)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No tray on this desktop: the settings window is the way in; a second launch opens it
        // again.
        if (!m_openedSettingsForNoTray) {
            // Rebuilds come with every screen or layout change; without this flag each would bring
            // the settings window up again.
            m_openedSettingsForNoTray = true;
            SettingsWindowController::shared().present();
        }
        return;
    }
    m_fallbackTray = std::make_unique<QSystemTrayIcon>();
    m_fallbackTray->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_fallbackTray->setToolTip(u"Fennerwhisk is hidden — the island is switched off in Settings → Experimentals"_s);
    // QSystemTrayIcon does not take ownership of its context menu, so m_fallbackMenu has to keep
    // it alive as long as the item can show it.
    m_fallbackMenu = std::make_unique<QMenu>();
    QAction *notice = m_fallbackMenu->addAction(u"Island switched off — strips hidden"_s);
    // Disabled because it is a line of information, not a command.
    notice->setEnabled(false);
    m_fallbackMenu->addSeparator();
    const AppCommands commands = AppCommands::live();
    QAction *settings = m_fallbackMenu->addAction(u"Open Settings…"_s, m_fallbackMenu.get(), commands.openSettings);
    m_fallbackMenu->addSeparator();
    QAction *quit = m_fallbackMenu->addAction(u"Quit Fennerwhisk"_s, m_fallbackMenu.get(), commands.quit);
    m_fallbackTray->setContextMenu(m_fallbackMenu.get());
    // A menu that the desktop draws for us (a status notifier) sends its keys to the desktop,
    // never here: it shows none. One the program draws takes them through AppShortcuts.
    if (!m_fallbackMenu->platformMenu()) {
        settings->setShortcut(AppCommands::openSettingsKey());
        quit->setShortcut(AppCommands::quitKey());
    }
    m_fallbackTray->show();
}
