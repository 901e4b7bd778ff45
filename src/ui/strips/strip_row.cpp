#include "ui/strips/strip_row.h"

#include "core/models/notch_geometry.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/app/expansion.h"
#include "ui/components/bottom_rounded_rect.h"
#include "ui/components/island_shape.h"
#include "ui/components/shader_driver.h"
#include "ui/components/strip_fonts.h"
#include "ui/components/ticker_colors.h"
#include "ui/panel/expanded_panel.h"
#include "ui/panel/panel_slide_effect.h"
#include "ui/panel/panel_transition.h"
#include "ui/strips/news_strip.h"
#include "ui/strips/ticker_strip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace {

constexpr double islandTopRadius = 10;
constexpr double islandBottomRadius = 13;

// How soon a hover ends after the pointer went without the row hearing of it.
constexpr std::chrono::milliseconds hoverWatchInterval{250};

const QColor magenta(255, 0, 255);
const QColor warningYellow(0xFF, 0xD6, 0x0A);

} // namespace

StripRow::StripRow(const StripContext &context, ShaderDriver &shader, const NotchGeometry &geometry, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_shader(shader)
    , m_geometry(geometry)
    , m_panelTransition(std::make_unique<PanelTransition>(m_context.wall))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    m_hoverWatch.setInterval(hoverWatchInterval);
    connect(&m_hoverWatch, &QTimer::timeout, this, &StripRow::endHoversWithoutThePointer);
    readSettings();
    rebuildStrips();
    connect(m_panelTransition.get(), &PanelTransition::progressed, this, &StripRow::placePanel);
    connect(m_panelTransition.get(), &PanelTransition::finished, this, &StripRow::panelTransitionFinished);
    // A row made while the panel is open shows it in place, without a slide.
    updatePanel(false);

    connect(&m_geometry, &NotchGeometry::changed, this, &StripRow::relayoutStrips);
    connect(&m_context.expansion, &Expansion::changed, this, [this] {
        relayoutStrips();
        updatePanel(true);
    });
    auto repaintRow = [this] { update(QRectF(0, 0, width(), m_geometry.islandHeight()).toAlignedRect()); };
    connect(&m_shader, &ShaderDriver::frame, this, repaintRow);
    connect(&m_shader, &ShaderDriver::lookChanged, this, repaintRow);

    using namespace SettingsKeys;
    // Settings may change inside another observer's callback: act afterwards, from the event
    // loop, and not at all once the row is gone.
    // The ticker settings that change how two ticker flanks are planned are its own too.
    m_settings =
        Prefs::observe({&fennerwhiskSideAMode(), &fennerwhiskSideBMode(), &fennerwhiskCalibGuideVisible(),
                        &fennerwhiskCompactTickerCount(), &fennerwhiskTickerDisplayMode(), &fennerwhiskFontFamily()},
                       {}, [this] {
                           QMetaObject::invokeMethod(
                               this,
                               [this] {
                                   const SideMode a = m_modeA, b = m_modeB;
                                   readSettings();
                                   if (a != m_modeA || b != m_modeB)
                                       rebuildStrips();
                                   else
                                       planTickers();
                                   if (m_panel)
                                       m_panel->setTickerOnLeft(m_modeA == SideMode::Strip);
                                   update();
                               },
                               Qt::QueuedConnection);
                       });
}

StripRow::~StripRow()
{
    m_settings.reset();
    m_panel.reset();
    m_shader.setIslandVisible(this, false);
}

void StripRow::readSettings()
{
    m_modeA = Prefs::value(SettingsKeys::fennerwhiskSideAMode());
    m_modeB = Prefs::value(SettingsKeys::fennerwhiskSideBMode());
    m_calibGuide = Prefs::value(SettingsKeys::fennerwhiskCalibGuideVisible());
}

void StripRow::rebuildStrips()
{
    for (const Side side : {Side::A, Side::B}) {
        const SideMode mode = this->mode(side);
        std::unique_ptr<StripComponent> strip;
        if (isNews(mode)) {
            auto news = std::make_unique<NewsStrip>(m_context);
            // Two news flanks show the two lanes; a single one shows the first.
            news->setLane(side == Side::B && isNews(m_modeA) ? 1 : 0, mode == SideMode::BreakingNews);
            news->setNews(m_news);
            strip = std::move(news);
        } else {
            strip = std::make_unique<TickerStrip>(m_context); // its lines come with its plan
        }
        connect(strip.get(), &StripComponent::updateRequested, this, [this, side] {
            if (!bannerShown())
                update(flankRect(rowLayout(), side).toAlignedRect());
        });
        // The strip it replaces gives back its hover pause as it goes.
        flank(side).strip = std::move(strip);
    }
    relayoutStrips();
}

RowLayout StripRow::rowLayout() const
{
    return computeRowLayout(width(), m_geometry.values(), m_context.expansion.expanded());
}

QRectF StripRow::flankRect(const RowLayout &layout, Side side) const
{
    return side == Side::A ? layout.left : layout.right;
}

StripComponent *StripRow::strip(Side side) const
{
    return flank(side).strip.get();
}

void StripRow::relayoutStrips()
{
    const RowLayout layout = rowLayout();
    for (const Side side : {Side::A, Side::B}) {
        const QRectF rect = flankRect(layout, side);
        flank(side).strip->setLayout(FlankLayout{rect.width(), rect.height(),
                                                 side == Side::A ? NotchEdge::Trailing : NotchEdge::Leading,
                                                 layout.outerRadius, !m_geometry.isSimulated()});
    }
    planTickers();
    updateShown();
    placePanel();
    update();
    Q_EMIT paintedRegionChanged();
}

void StripRow::updateShown()
{
    const bool shown = isVisible() && m_dataPresent;
    for (const Side side : {Side::A, Side::B})
        flank(side).strip->setShown(shown);
    updateShaderVisibility();
}

void StripRow::updateShaderVisibility()
{
    m_shader.setIslandVisible(this, isVisible());
}

void StripRow::planTickers()
{
    auto *left = dynamic_cast<TickerStrip *>(strip(Side::A));
    auto *right = dynamic_cast<TickerStrip *>(strip(Side::B));
    if (!left || !right) {
        // A lone ticker flank lays itself out, as beside news.
        for (TickerStrip *ticker : {left, right}) {
            if (ticker)
                ticker->setLines(m_tickers);
        }
        return;
    }
    const auto size = [](const TickerStrip *ticker) { return QSizeF(ticker->layout().width, ticker->layout().height); };
    const QList<TickerPlan::Flank> plan =
        TickerPlan::plan(m_tickers, {size(left), size(right)}, TickerPlan::Settings::read(), m_tickerMeasures);
    left->setPlan(m_tickers, plan[0]);
    right->setPlan(m_tickers, plan[1]);
}

void StripRow::setTickers(const QList<TickerLine> &tickers)
{
    m_tickers = tickers;
    planTickers();
    if (m_panel)
        m_panel->setTickers(m_tickers);
}

void StripRow::setNews(const NewsSnapshot &news)
{
    m_news = news;
    for (const Side side : {Side::A, Side::B}) {
        if (auto *strip = dynamic_cast<NewsStrip *>(this->strip(side)))
            strip->setNews(m_news);
    }
    if (m_panel)
        m_panel->setNews(m_news);
}

void StripRow::reduceMotionChanged()
{
    for (const Side side : {Side::A, Side::B})
        strip(side)->reduceMotionChanged();
    update();
}

void StripRow::setDataPresent(bool present)
{
    if (present == m_dataPresent)
        return;
    m_dataPresent = present;
    updateShown();
    updatePanel(true);
    update();
    Q_EMIT paintedRegionChanged();
}

bool StripRow::dropDownShown() const
{
    return m_context.expansion.expanded() && m_dataPresent && height() > m_geometry.islandHeight() + 1;
}

QRect StripRow::panelRect() const
{
    // Whole points: the panel tucks under the strips' last fraction of a point rather than
    // leave a hairline between them.
    const int top = int(std::floor(m_geometry.islandHeight()));
    return QRect(0, top, width(), std::max(0, height() - top));
}

void StripRow::updatePanel(bool animate)
{
    const bool wanted = m_context.expansion.expanded() && m_dataPresent;
    if (!wanted && !m_panel)
        return;
    if (wanted && !m_panel) {
        m_panel =
            std::make_unique<ExpandedPanel>(m_context, m_shader, m_scrollMemory, m_modeA == SideMode::Strip, this);
        m_panel->installEventFilter(this);
        m_panel->setTickers(m_tickers);
        m_panel->setNews(m_news);
        placePanel();
        m_panel->show();
    }
    // Hidden rows and reduced motion skip the slide. Arriving at "gone" removes the panel.
    m_panelTransition->setTarget(wanted, animate && isVisible() && !m_context.isMotionReduced());
}

void StripRow::placePanel()
{
    if (!m_panel)
        return;
    const QRect target = panelRect();
    const double shown = m_panelTransition->eased();
    // Slides down from behind the strips, fading in; the part still above their bottom edge
    // is cut off. The effect draws the panel through an image: only while it moves.
    const int hidden = int(std::lround((1 - shown) * target.height()));
    m_panel->setGeometry(target.translated(0, -hidden));
    // While it moves, partly over the strips, clicks go to the strips.
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, shown < 1);
    if (shown < 1) {
        auto *effect = qobject_cast<PanelSlideEffect *>(m_panel->graphicsEffect());
        if (!effect) {
            effect = new PanelSlideEffect;
            m_panel->setGraphicsEffect(effect); // takes it
        }
        effect->setOpacity(shown);
        effect->setVisibleTop(hidden);
    } else if (m_panel->graphicsEffect()) {
        m_panel->setGraphicsEffect(nullptr);
    }
}

void StripRow::panelTransitionFinished()
{
    if (!m_panelTransition->target())
        m_panel.reset();
}

bool StripRow::eventFilter(QObject *watched, QEvent *event)
{
    // The row hears no more pointer moves once the pointer is over the panel: a flank it
    // left that way must not stay hovered and hold the marquees.
    if (watched == m_panel.get() && event->type() == QEvent::Enter) {
        for (const Side side : {Side::A, Side::B})
            strip(side)->setHovered(false);
    }
    if (watched == m_menu && event->type() == QEvent::Hide)
        hoverAfterMenu();
    return QWidget::eventFilter(watched, event);
}

QRegion StripRow::paintedRegion() const
{
    const RowLayout layout = rowLayout();
    QRegion region;
    if (bannerShown()) {
        region += layout.banner.toAlignedRect();
    } else {
        region += layout.left.toAlignedRect();
        region += layout.right.toAlignedRect();
    }
    // A real camera housing is not ours to cover; a simulated island is drawn, in its outline
    // while closed (where no compositor blends the window, the region is also what shows).
    if (m_geometry.isSimulated()) {
        if (m_context.expansion.expanded())
            region += layout.island.toAlignedRect();
        else
            region += QRegion(islandOutline(layout).toFillPolygon().toPolygon());
    }
    if (dropDownShown()) {
        const QRect panel = panelRect();
        region += QRegion(ExpandedPanel::outline(panel.size()).toFillPolygon().toPolygon()).translated(panel.topLeft());
    }
    return region;
}

QPainterPath StripRow::islandOutline(const RowLayout &layout)
{
    return DynamicIslandShape::path(layout.island, islandTopRadius, islandBottomRadius);
}

QPainterPath StripRow::flankOutline(const QRectF &rect, NotchEdge notchEdge, double outerRadius)
{
    // The outer edge is the right one beside a leading notch edge.
    return notchEdge == NotchEdge::Leading ? BottomRoundedRect::path(rect, 0, outerRadius)
                                           : BottomRoundedRect::path(rect, outerRadius, 0);
}

void StripRow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RowLayout layout = rowLayout();

    if (m_geometry.isSimulated())
        paintIsland(painter, layout);
    if (bannerShown()) {
        paintBanner(painter, layout);
    } else {
        // A marquee frame repaints one flank; the other need not draw anything.
        for (const Side side : {Side::A, Side::B}) {
            if (event->region().intersects(flankRect(layout, side).toAlignedRect()))
                paintFlank(painter, layout, side);
        }
        paintGap(painter, layout);
    }
    if (m_calibGuide) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(layout.guide(bannerShown()), magenta);
        painter.setRenderHint(QPainter::Antialiasing);
    }
}

void StripRow::paintIsland(QPainter &painter, const RowLayout &layout)
{
    painter.save();
    if (m_context.expansion.expanded())
        painter.setClipRect(layout.island);
    else
        painter.setClipPath(cachedIslandOutline(layout));
    m_islandBackground.paint(painter, layout.island, m_shader.look(), m_shader.time(), m_shader.reduceMotion());
    painter.restore();
}

const QPainterPath &StripRow::cachedIslandOutline(const RowLayout &layout)
{
    if (m_islandOutline.isEmpty() || m_islandOutlineRect != layout.island) {
        m_islandOutline = islandOutline(layout);
        m_islandOutlineRect = layout.island;
    }
    return m_islandOutline;
}

void StripRow::paintFlank(QPainter &painter, const RowLayout &layout, Side side)
{
    const QRectF rect = flankRect(layout, side);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    Flank &flank = this->flank(side);
    painter.save();
    painter.setClipPath(flankOutline(rect, flank.strip->layout().notchEdge, layout.outerRadius), Qt::IntersectClip);
    if (flank.strip->layout().paintsBackground)
        flank.background.paint(painter, rect, m_shader.look(), m_shader.time(), m_shader.reduceMotion());
    flank.strip->paint(painter, rect);
    painter.restore();
}

void StripRow::paintGap(QPainter &painter, const RowLayout &layout)
{
    if (layout.gapIsBlack)
        painter.fillRect(layout.gap, Qt::black);
    for (const QRectF &fill : layout.cornerFills) {
        if (!fill.isEmpty())
            painter.fillRect(fill, Qt::black);
    }
}

void StripRow::paintBanner(QPainter &painter, const RowLayout &layout)
{
    const QRectF rect = layout.banner;
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(rect);
    if (!m_geometry.isSimulated())
        m_bannerBackground.paint(painter, rect, m_shader.look(), m_shader.time(), m_shader.reduceMotion());

    const QFont font = AppFont::qtFont(TickerFont::System, 11, QFont::Medium);
    const QFontMetricsF metrics(font);
    constexpr double padding = 12;
    constexpr double spacing = 6;
    const double icon = std::round(metrics.capHeight() * 1.45);
    const double textRoom = std::max(rect.width() - 2 * padding - icon - spacing, 0.0);
    const QString text = metrics.elidedText(tr("No market data — check your connection"), Qt::ElideRight, textRoom);
    const double contentWidth = icon + spacing + metrics.horizontalAdvance(text);
    const double x = rect.center().x() - contentWidth / 2;

    // A warning triangle with the exclamation mark cut out of it.
    const QRectF triangle(x, rect.center().y() - icon / 2, icon, icon * 0.9);
    QPainterPath outline;
    outline.moveTo(triangle.center().x(), triangle.top());
    outline.lineTo(triangle.bottomRight());
    outline.lineTo(triangle.bottomLeft());
    outline.closeSubpath();
    QPainterPath mark;
    const double stroke = std::max(icon * 0.13, 1.0);
    mark.addRoundedRect(QRectF(triangle.center().x() - stroke / 2, triangle.top() + icon * 0.32, stroke, icon * 0.3),
                        stroke / 2, stroke / 2);
    mark.addEllipse(QPointF(triangle.center().x(), triangle.bottom() - icon * 0.16), stroke * 0.6, stroke * 0.6);
    painter.setPen(QPen(warningYellow, stroke * 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(warningYellow);
    painter.drawPath(outline.subtracted(mark));

    QColor ink = Qt::white;
    ink.setAlphaF(0.85f);
    painter.setPen(ink);
    painter.setFont(font);
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x + icon + spacing, baseline), text);
    painter.restore();
}

void StripRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const RowLayout layout = rowLayout();
    const QPointF pos = event->position();
    if (bannerShown()) {
        if (layout.banner.contains(pos))
            Q_EMIT settingsRequested();
        return;
    }
    for (const Side side : {Side::A, Side::B}) {
        const QRectF rect = flankRect(layout, side);
        if (rect.contains(pos)) {
            strip(side)->click(pos - rect.topLeft());
            return;
        }
    }
    // The gap and the island take no clicks.
}

void StripRow::mouseMoveEvent(QMouseEvent *event)
{
    updateHover(event->position());
    QWidget::mouseMoveEvent(event);
}

void StripRow::leaveEvent(QEvent *event)
{
    for (const Side side : {Side::A, Side::B})
        strip(side)->setHovered(false);
    QWidget::leaveEvent(event);
}

void StripRow::updateHover(QPointF pos)
{
    const RowLayout layout = rowLayout();
    for (const Side side : {Side::A, Side::B})
        strip(side)->setHovered(!bannerShown() && flankRect(layout, side).contains(pos));
    if (anyHovered() && !m_hoverWatch.isActive())
        m_hoverWatch.start();
}

bool StripRow::anyHovered() const
{
    return strip(Side::A)->isHovered() || strip(Side::B)->isHovered();
}

// The row hears of the pointer only while the pointer is its own: a menu that takes the pointer,
// or another program's grab, and then lets it go somewhere else leaves no leave event behind,
// and the marquees would stand still until the pointer crossed the row again. So while a flank
// is hovered, the pointer is looked for where it is: a hover ends once a popup holds the
// pointer or the pointer is off its flank.
void StripRow::endHoversWithoutThePointer()
{
    const bool taken = QApplication::activePopupWidget() != nullptr;
    const QPointF pos = mapFromGlobal(QCursor::pos().toPointF());
    const RowLayout layout = rowLayout();
    for (const Side side : {Side::A, Side::B}) {
        if (taken || !isVisible() || !flankRect(layout, side).contains(pos))
            strip(side)->setHovered(false);
    }
    if (!anyHovered())
        m_hoverWatch.stop();
}

void StripRow::contextMenuEvent(QContextMenuEvent *event)
{
    const RowLayout layout = rowLayout();
    const QPointF pos = event->pos();
    const bool onStrips =
        bannerShown() ? layout.banner.contains(pos) : layout.left.contains(pos) || layout.right.contains(pos);
    if (!onStrips) {
        event->ignore();
        return;
    }
    // The menu takes the pointer: the hover ends here, however the menu is left.
    for (const Side side : {Side::A, Side::B})
        strip(side)->setHovered(false);
    Q_EMIT contextMenuRequested(event->globalPos());
    // Left with the pointer still on the strip (Escape, a click on the strip beside it), the menu
    // gives the row no pointer move to begin the hover by, so it begins when the menu goes.
    if (m_menu)
        m_menu->removeEventFilter(this);
    m_menu = QApplication::activePopupWidget();
    if (m_menu)
        m_menu->installEventFilter(this);
}

void StripRow::hoverAfterMenu()
{
    m_menu->removeEventFilter(this);
    m_menu = nullptr;
    // Another popup still holds the pointer: the row hears of it when it is given back.
    if (QApplication::activePopupWidget() || !isVisible())
        return;
    updateHover(mapFromGlobal(QCursor::pos().toPointF()));
}

void StripRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateShown();
}

void StripRow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateShown();
}

void StripRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayoutStrips();
}
