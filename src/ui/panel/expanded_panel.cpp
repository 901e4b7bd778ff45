/*
 * Lays the ticker list and the news list over two halves of one widget and paints the background
 * and the divider beneath them. New data goes straight on to the lists, while a copy of the
 * tickers stays here for the context menu. Chart requests from the ticker list and from that menu
 * meet in openChart(), which calls a replaceable function, as the settings button does. A change
 * of size or of the ticker's side ends in layoutChildren().
 */
#include "ui/panel/expanded_panel.h"

#include "ui/app/window_controllers.h"
#include "ui/chart/chart_window.h"
#include "ui/components/bottom_rounded_rect.h"
#include "ui/components/shader_driver.h"
#include "ui/menubar/symbol_icon.h"
#include "ui/panel/news_panel.h"
#include "ui/panel/panel_chart_menu.h"
#include "ui/panel/panel_scroll_memory.h"
#include "ui/panel/ticker_panel.h"
#include "ui/strips/news_focus.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {

constexpr double panelOpacity = 0.96;
constexpr double dividerOpacity = 0.1;

// The gear in the top right corner: an 18-point symbol with 10 points of room all round,
// every point of which takes the click.
class SettingsButton final : public QAbstractButton
{
public:
    static constexpr int symbolSize = 18;
    static constexpr int padding = 10;
    // 18 + 2 × 10 = 38 points.
    static constexpr int side = symbolSize + 2 * padding;

    explicit SettingsButton(QWidget *parent) : QAbstractButton(parent)
    {
        // A click on the gear leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(tr("Open Settings"));
        setAccessibleName(tr("Open Settings"));
        setFixedSize(side, side);
    }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = Qt::white;
        ink.setAlphaF(0.7f);
        SymbolIcon::paint(painter, QRectF(padding, padding, symbolSize, symbolSize), QStringLiteral("gearshape.fill"),
                          ink);
    }
};

} // namespace

// The lists are given the panel's own copy of the context and pointers into the scroll memory, so
// m_context and m_memory have to stay declared before them.
ExpandedPanel::ExpandedPanel(const StripContext &context, ShaderDriver &shader, PanelScrollMemory &memory,
                             bool tickerOnLeft, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_shader(shader)
    , m_memory(memory)
    , m_tickerOnLeft(tickerOnLeft)
    , m_chartOpener([](const QString &symbol) { ChartWindowRegistry::shared().present(symbol, nullptr); })
    , m_settingsOpener([](std::optional<SettingsTab> tab) { SettingsWindowController::shared().present(tab); })
    , m_tickerPanel(new TickerPanel(m_context, &m_memory.tickerLine, this))
    , m_newsPanel(new NewsPanel(m_context, NewsFocus::shared(), &m_memory.newsRow, this))
    , m_settingsButton(new SettingsButton(this))
{
    connect(m_tickerPanel, &TickerPanel::chartRequested, this, &ExpandedPanel::openChart);
    // The opener is read at the click, not here, so one put in later by setSettingsOpener() is
    // used.
    connect(m_settingsButton, &QAbstractButton::clicked, this, [this] { m_settingsOpener(std::nullopt); });
    // A moving shader background moves under the lists too.
    connect(&m_shader, &ShaderDriver::frame, this, [this] {
        // With the shader off the background does not move, and repainting on each frame would be
        // wasted work.
        if (m_shader.look().enabled)
            update();
    });
    // Repaints whether the shader is on or off now: the handler above would skip the very change
    // that turns it off, and its last picture would stay.
    connect(&m_shader, &ShaderDriver::lookChanged, this, qOverload<>(&QWidget::update));
    layoutChildren();
}

ExpandedPanel::~ExpandedPanel() = default;

void ExpandedPanel::setTickers(const QList<TickerLine> &tickers)
{
    // Kept for contextMenuEvent(), which builds its menu from these lines.
    m_tickers = tickers;
    m_tickerPanel->setTickers(tickers);
}

void ExpandedPanel::setNews(const NewsSnapshot &news)
{
    m_newsPanel->setNews(news);
}

void ExpandedPanel::setTickerOnLeft(bool tickerOnLeft)
{
    // The same side again costs neither a layout nor a repaint.
    if (tickerOnLeft == m_tickerOnLeft)
        return;
    m_tickerOnLeft = tickerOnLeft;
    layoutChildren();
    update();
}

// The opener must be callable: openChart() invokes it without a check, and an empty std::function
// throws.
void ExpandedPanel::setChartOpener(ChartOpener opener)
{
    m_chartOpener = std::move(opener);
}

// Must be callable as well, since a click on the gear invokes it unchecked. It is passed no tab
// from there.
void ExpandedPanel::setSettingsOpener(SettingsOpener opener)
{
    m_settingsOpener = std::move(opener);
}

void ExpandedPanel::openChart(const QString &symbol) const
{
    m_chartOpener(symbol);
}

QPainterPath ExpandedPanel::outline(const QSizeF &size, double radius)
{
    return BottomRoundedRect::path(QRectF(QPointF(0, 0), size), radius, radius);
}

void ExpandedPanel::layoutChildren()
{
    // Whole points: an odd width gives the right half the extra one.
    const int half = width() / 2;
    // For a width of 801, half is 400: the left list covers x = 0 to 399 and the right one, 401
    // wide, starts at 400.
    const QRect left(0, 0, half, height());
    const QRect right(half, 0, width() - half, height());
    m_tickerPanel->setGeometry(m_tickerOnLeft ? left : right);
    m_newsPanel->setGeometry(m_tickerOnLeft ? right : left);
    m_settingsButton->move(width() - m_settingsButton->width(), 0);
    // The button overlaps whichever list is on the right, and has to lie above it to be seen and
    // clicked.
    m_settingsButton->raise();
}

void ExpandedPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ExpandedPanel::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clips the background and the divider to the rounded bottom. The child widgets paint
    // themselves afterwards, and this clip does not reach them.
    painter.setClipPath(outline(size()));
    const ShaderLook &look = m_shader.look();
    // The shader shows at full strength; plain black lets a trace of the desktop through.
    m_background.paint(painter, rect(), look, m_shader.time(), m_shader.reduceMotion(),
                       look.enabled ? 1.0 : panelOpacity);
    QColor divider = Qt::white;
    divider.setAlphaF(float(dividerOpacity));
    // One whole point at the seam, so it stays sharp on any scale.
    painter.fillRect(QRect(width() / 2, 0, 1, height()), divider);
}

void ExpandedPanel::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu = PanelChartMenu::create(
        m_tickers, [this](const QString &symbol) { openChart(symbol); }, this);
    // No menu came back for these tickers. Ignoring the event lets the parent widget have the
    // right-click.
    if (!menu) {
        event->ignore();
        return;
    }
    // popup() does not wait for a choice, so the menu must outlive this function and delete itself
    // on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The panel owns it from here, and it goes when it closes.
    menu.release()->popup(event->globalPos());
    event->accept();
}
