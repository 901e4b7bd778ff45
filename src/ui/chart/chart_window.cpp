/*
 * Opens chart windows and keeps track of them by symbol. ChartWindowRegistry::present() either
 * raises the symbol's existing window or makes a controller, which builds the window, fills it
 * through the content factory, places it and shows it. Closing runs the other way: the window
 * deletes itself, its destroyed signal reaches windowClosed(), and closed() lets the registry drop
 * the controller. The controllers share one cascade counter, which goes back to zero when the
 * registry empties. Each AuxWindowActivation::opened() is matched by one closed(), sent from
 * windowClosed() or from the controller's destructor.
 */
#include "ui/chart/chart_window.h"

#include "core/models/screen_choice.h"
#include "ui/app/window_controllers.h"
#include "ui/app/window_placement.h"
#include "ui/notch/screens.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Shared by all controllers, so windows of different symbols cascade against each other. It counts
// windows opened since the last reset, not windows now open: closing one of three leaves it at 3.
int nextOpenIndex = 0;

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(30, 30, 32);
    const QColor base(22, 22, 24);
    const QColor text(235, 235, 240);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(44, 44, 48));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 146));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 126));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 126));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 126));
    return palette;
}

// The close callback goes unused, since this page has no control of its own that closes the
// window.
QWidget *standInContent(const QString &symbol, const std::function<void()> &)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(symbol, page), 0, Qt::AlignCenter);
    return page;
}

void bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Without a primary screen `main` stays empty, and the result then depends on the screen list
// alone.
std::optional<ScreenInfo> systemScreen()
{
    std::optional<ScreenInfo> main;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        main = Screens::infoOf(*primary);
    return FullscreenChartWindowController::defaultScreen(Screens::current(), main);
}

} // namespace

FullscreenChartWindowController::FullscreenChartWindowController(QString symbol, ContentFactory content,
                                                                 QObject *parent)
    : QObject(parent), m_symbol(std::move(symbol)), m_content(std::move(content))
{ }

FullscreenChartWindowController::~FullscreenChartWindowController()
{
    // Disconnecting first keeps windowClosed() from running, and closed() from being emitted,
    // while the controller is being destroyed. The activation count is therefore balanced by hand.
    // The window goes before m_style, which is released only after this body has finished.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        delete m_window;
        AuxWindowActivation::closed();
    }
}

int FullscreenChartWindowController::openIndex()
{
    return nextOpenIndex;
}

void FullscreenChartWindowController::resetOpenIndex()
{
    nextOpenIndex = 0;
}

QRect FullscreenChartWindowController::placement(const QRect &visibleFrame, int openIndex)
{
    // The window manager's frame goes around this rectangle: the title bar above it, borders
    // beside and under it. The whole framed window has to fit, or the title bar, which is how
    // the window is moved, may lie off the screen.
    const QMargins frame = WindowPlacement::frameAllowance;
    // `room` limits the content rectangle, while centring and the bottom margin are measured from
    // the full visible frame.
    const QRect room = visibleFrame.marginsRemoved(frame);
    // The minimum size gives way where the screen has less room: a window reaching past the
    // screen's edge could not be seen whole nor made smaller.
    const QSize size = windowSize.boundedTo(room.size()).expandedTo(QSize(1, 1));
    // A negative index counts as 0, because % would otherwise give a negative offset. Index 7
    // gives 7 % 6 = 1, so 28 points. On a 1440 × 900 frame at the origin with room to spare, that
    // puts the window at x = 720 - 500 + 28 = 248 and y = 900 - 8 - 28 - 640 = 224.
    const int offset = (std::max(openIndex, 0) % cascadePositions) * cascadeStep;
    const int centreX = visibleFrame.left() + visibleFrame.width() / 2;
    // The right edge is left() + width() because QRect::right() lies one less than that.
    int x = std::min(centreX - size.width() / 2 + offset, room.left() + room.width() - size.width());
    int y = visibleFrame.top() + visibleFrame.height() - bottomMargin - offset - size.height();
    // Where even the least window does not fit, its title bar at least stays on screen.
    x = std::max(x, room.left());
    // The lower bounds come last, so the left and top edges win over the cascade and the bottom
    // margin.
    y = std::max(y, room.top());
    return QRect(QPoint(x, y), size);
}

QRect FullscreenChartWindowController::placement(const ScreenInfo &screen, int openIndex)
{
    return placement(WindowPlacement::clearOfStrip(screen.availableFrame.toRect(), screen), openIndex);
}

QSize FullscreenChartWindowController::minimumSizeAt(const QRect &geometry)
{
    // Each dimension is limited separately: a 480 × 640 geometry gives a minimum of 480 × 360.
    return minimumSize.boundedTo(geometry.size());
}

std::optional<ScreenInfo> FullscreenChartWindowController::defaultScreen(const QList<ScreenInfo> &screens,
                                                                         const std::optional<ScreenInfo> &main)
{
    return ScreenChoice::housedElseMain(screens, main);
}

void FullscreenChartWindowController::present(QScreen *screen)
{
    if (m_window) {
        bringToFront(m_window);
        return;
    }
    AuxWindowActivation::opened();

    auto *window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_symbol);
    // Always dark, whatever the desktop's theme.
    m_style.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    // QWidget::setStyle() does not take ownership, so the controller holds the style for as long
    // as the window uses it.
    if (m_style) {
        window->setStyle(m_style.get());
    }
    window->setPalette(darkPalette());
    window->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content may keep the callback longer than the window lives. The guard turns null when
    // the window is destroyed, and a late call then does nothing.
    QPointer<QWidget> guard(window);
    layout->addWidget(m_content(m_symbol, [guard] {
        if (guard)
            guard->close();
    }));

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut); // only while this window is the active one
    connect(escape, &QShortcut::activated, window, &QWidget::close);

    const std::optional<ScreenInfo> target = screen ? std::optional(Screens::infoOf(*screen)) : systemScreen();
    if (target) {
        const QRect geometry = placement(*target, nextOpenIndex);
        // The reduced minimum has to go with a reduced geometry, as Qt would enlarge a window
        // smaller than its minimum size.
        window->setMinimumSize(minimumSizeAt(geometry));
        window->setGeometry(geometry);
    } else {
        window->setMinimumSize(minimumSize);
        window->resize(windowSize);
    }
    // Counted after placement, so the first window takes position 0. A window opened without a
    // known screen uses up a position too.
    ++nextOpenIndex;

    // WA_DeleteOnClose turns a close into a deletion, so this one signal covers Escape, the title
    // bar and the content's callback.
    connect(window, &QObject::destroyed, this, &FullscreenChartWindowController::windowClosed);
    m_window = window;
    bringToFront(window);
}

void FullscreenChartWindowController::windowClosed()
{
    m_window = nullptr;
    AuxWindowActivation::closed();
    Q_EMIT closed();
}

ChartWindowRegistry &ChartWindowRegistry::shared()
{
    // The application object owns the registry, so the first call has to come after the
    // QApplication exists.
    static auto *registry = new ChartWindowRegistry(qApp);
    return *registry;
}

ChartWindowRegistry::ChartWindowRegistry(QObject *parent) : QObject(parent), m_content(&standInContent)
{ }

ChartWindowRegistry::~ChartWindowRegistry() = default;

void ChartWindowRegistry::setContentFactory(FullscreenChartWindowController::ContentFactory factory)
{
    // An empty function falls back to the plain page. Windows already open keep their content,
    // because a controller takes its factory when it is constructed.
    m_content = factory ? std::move(factory) : &standInContent;
}

FullscreenChartWindowController *ChartWindowRegistry::controller(const QString &symbol) const
{
    return m_controllers.value(symbol);
}

void ChartWindowRegistry::closeAll()
{
    // The map is emptied before the controllers are deleted. Their destructors do not emit
    // closed(), so the handler set up in present() does not run and the cascade is reset here.
    qDeleteAll(std::exchange(m_controllers, {}));
    FullscreenChartWindowController::resetOpenIndex();
}

void ChartWindowRegistry::present(const QString &symbol, QScreen *screen)
{
    if (FullscreenChartWindowController *existing = m_controllers.value(symbol)) {
        existing->present(screen);
        return;
    }
    auto *controller = new FullscreenChartWindowController(symbol, m_content, this);
    // The entry goes first, so a new present() for the symbol builds a fresh controller. Deletion
    // is deferred because the controller is still emitting this signal.
    connect(controller, &FullscreenChartWindowController::closed, this, [this, symbol, controller] {
        m_controllers.remove(symbol);
        controller->deleteLater();
        if (m_controllers.isEmpty())
            FullscreenChartWindowController::resetOpenIndex();
    });
    m_controllers.insert(symbol, controller);
    controller->present(screen);
}
