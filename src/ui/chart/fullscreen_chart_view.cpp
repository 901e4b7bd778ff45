/*
 * Shows one symbol's candles, indicator panes and readout on a card that floats over a dimmed
 * backdrop. The view model holds the market data, timeframe, zoom and crosshair, and its signals
 * lead to the refresh methods, which hand complete inputs to the canvases. The view itself keeps
 * the left edge of the visible time span in m_scrollX, along with the hover state and the card's
 * position. ChartInteraction moves and zooms the chart through the ChartNavigationTarget methods
 * implemented here. The first show event opens the model and fades the card in; dismiss() closes
 * the model, fades the card out and then calls the close callback.
 */
#include "ui/chart/fullscreen_chart_view.h"

#include "core/chart/chart_math.h"
#include "core/chart/chart_view_rules.h"
#include "core/platform/clock.h"
#include "ui/chart/candle_canvas_widget.h"
#include "ui/chart/price_label.h"
#include "ui/chart/sub_pane_canvas_widget.h"
#include "ui/components/strip_fonts.h"
#include "ui/components/ticker_colors.h"
#include "ui/settings/experimental/plugin_import_dialog.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int cardRadius = 18;
// The distance in points by which the card sits above its place when hidden; halfway through the
// transition it is 24.
constexpr int riseWhenHidden = 48;
// A Manhattan distance: a pointer moved by (3, 1) gives 4 and leaves the card still, while (3, 2)
// gives 5 and moves it.
constexpr int headerDragDistance = 5;
// Ends 10 ms before the hide animation does. The easing curve is so flat by then that a card
// fading from fully shown is already practically invisible.
constexpr int closeDelayMs = 340;
constexpr int showDurationMs = 450;
constexpr int hideDurationMs = 350;
const QColor axisLabelColor = QColor::fromRgbF(1, 1, 1, 0.55f);

// A timeframe's position here is also its button's id, so 15m has id 2. A timeframe not in the
// list gives -1, for which the button group returns null.
const QStringList timeframes{u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s, u"1d"_s};

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// Changes one role in a copy of the label's palette, leaving its other colours as they were.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A small plain-text caption drawn over a plot or pane, letting the pointer through.
QLabel *caption(const QString &text, QWidget *parent, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFont::qtFont(TickerFont::System, 10, QFont::Normal));
    setTextColor(label, white(0.5));
    label->move(at);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

constexpr QPoint titleAt{4, 0};
constexpr QPoint problemAt{4, 14};

// The text is escaped because the readout is rich text, and an error message may contain < or &.
// It is also inserted last, so a "%1" inside it is not taken for a placeholder.
QString colored(const QString &text, double opacity)
{
    return u"<span style=\"color: rgba(255,255,255,%1)\">%2</span>"_s.arg(opacity).arg(text.toHtmlEscaped());
}

// The card behind the header, the plot and the panes: a faint rounded panel.
class ChartCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a point so that the one-point border lies wholly inside the widget
        // instead of being cut at its edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(frame, cardRadius, cardRadius);
        painter.fillPath(path, white(0.07));
        painter.setPen(QPen(white(0.08), 1));
        painter.drawPath(path);
    }
};

// The timeframe picker's frame: 220 points wide, narrower only where the header row has no
// more room (the least window), down to the width its segments' texts need.
class TimeframePicker : public QWidget
{
public:
    static constexpr int width = 220;

    // The maximum stops the picker from growing, and sizeHint() asks for the same 220 points. No
    // minimum is set, which lets the layout squeeze it.
    explicit TimeframePicker(QWidget *parent) : QWidget(parent) { setMaximumWidth(width); }

    QSize sizeHint() const override { return {width, QWidget::sizeHint().height()}; }
};

// A round grey button with a cross, the chart's close button.
QIcon closeIcon()
{
    // 36 pixels at a ratio of 2 make an 18-point icon, and the drawing below is in points.
    QPixmap pixmap(QSize(36, 36));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.6));
    painter.drawEllipse(QRectF(0, 0, 18, 18));
    // Clear mode cuts the cross out of the disc, so whatever is behind the button shows through.
    // The pen's black has no effect on the result.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6, 6), QPointF(12, 12));
    painter.drawLine(QPointF(12, 6), QPointF(6, 12));
    return QIcon(pixmap);
}

} // namespace

// A missing view model or clock is replaced by a default one. Nothing is loaded yet: the
// connections made here have to stand before showEvent() opens the model, so that its first
// changes are not missed.
FullscreenChartView::FullscreenChartView(QString symbol, std::function<void()> onClose,
                                         std::unique_ptr<FullscreenChartViewModel> viewModel, Clock *clock,
                                         QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_onClose(std::move(onClose))
    , m_vm(viewModel ? std::move(viewModel) : std::make_unique<FullscreenChartViewModel>())
    , m_clock(clock ? *clock : Clock::system())
    , m_scrollX(m_clock.wallNow())
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    buildCard();
    // The interaction is attached to the card and the plot, so buildCard() has to run first.
    m_interaction = std::make_unique<ChartInteraction>(static_cast<ChartNavigationTarget &>(*this), m_clock);
    m_interaction->attach(m_card, m_plot);
    connect(m_interaction.get(), &ChartInteraction::dismissRequested, this, &FullscreenChartView::dismiss);

    FullscreenChartViewModel *vm = m_vm.get();
    connect(vm, &FullscreenChartViewModel::candlesChanged, this, &FullscreenChartView::candlesChanged);
    // Checking a button from code does not emit idClicked, so this does not call setTimeframe()
    // again. A new timeframe also moves the chart back to its latest candles.
    connect(vm, &FullscreenChartViewModel::timeframeChanged, this, [this] {
        if (QAbstractButton *button = m_timeframes->button(int(timeframes.indexOf(m_vm->timeframe()))))
            button->setChecked(true);
        scrollToLatest();
    });
    connect(vm, &FullscreenChartViewModel::visibleDomainChanged, this, &FullscreenChartView::refreshCanvases);
    // Panes are matched to their data by index, so the widgets have to be rebuilt before inputs
    // are handed out.
    connect(vm, &FullscreenChartViewModel::indicatorsChanged, this, [this] {
        rebuildPanes();
        refreshCanvases();
    });
    for (auto signal :
         {&FullscreenChartViewModel::latestPriceTextChanged, &FullscreenChartViewModel::latestPctTextChanged,
          &FullscreenChartViewModel::isUpChanged, &FullscreenChartViewModel::symbolChanged})
        connect(vm, signal, this, &FullscreenChartView::updateHeader);
    for (auto signal : {&FullscreenChartViewModel::crosshairChanged, &FullscreenChartViewModel::errorTextChanged,
                        &FullscreenChartViewModel::isLoadingChanged, &FullscreenChartViewModel::hasVolumeChanged})
        connect(vm, signal, this, &FullscreenChartView::updateReadout);
    connect(vm, &FullscreenChartViewModel::crosshairChanged, this, &FullscreenChartView::refreshCrosshair);
    updateHeader();
    updateReadout();
}

FullscreenChartView::~FullscreenChartView()
{
    // The card and the plot still exist here, as Qt deletes child widgets later, in the QWidget
    // destructor. After dismiss() this is a second detach().
    m_interaction->detach();
}

void FullscreenChartView::buildCard()
{
    m_card = new ChartCard(this);
    // Lets the card take keyboard focus, which showEvent() gives it.
    m_card->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(ChartCardLayout::cardPadding, ChartCardLayout::cardPadding, ChartCardLayout::cardPadding,
                               ChartCardLayout::cardPadding);
    layout->setSpacing(ChartCardLayout::spacing);

    m_header = buildHeader();
    layout->addWidget(m_header);

    // The plot and the panes share what the header and readout leave; their heights are set by
    // fitCard() so that they never overlap, whatever the window's height.
    m_content = new QScrollArea(m_card);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setWidgetResizable(true);
    m_content->viewport()->setAutoFillBackground(false);
    m_content->verticalScrollBar()->setStyleSheet(
        u"QScrollBar:vertical { background: transparent; width: 8px; margin: 0 0 0 2px; }"
        u"QScrollBar::handle:vertical { background: rgba(255,255,255,0.22); border-radius: 3px; min-height: 24px; }"
        u"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        u"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(ChartCardLayout::spacing);

    m_plot = new CandleCanvasWidget(content);
    m_plot->setMinimumHeight(ChartCardLayout::plotHeight);
    // Without tracking, move events arrive only while a button is held, and the crosshair would
    // not follow a plain hover.
    m_plot->setMouseTracking(true);
    m_plot->installEventFilter(this);
    // The plot alone has a stretch factor, so it takes the height left over by the fixed panes.
    contentLayout->addWidget(m_plot, 1);
    // Why an overlay plug-in drew nothing, a line each.
    m_plotProblems = caption({}, m_plot, problemAt);
    m_plotProblems->hide();

    // Stays empty until rebuildPanes() fills it. Its separate layout keeps the panes below the
    // plot whenever they are replaced.
    m_paneLayout = new QVBoxLayout;
    m_paneLayout->setSpacing(ChartCardLayout::spacing);
    m_paneLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(m_paneLayout);
    m_content->setWidget(content);
    layout->addWidget(m_content, 1);

    m_readout = new QLabel(m_card);
    m_readout->setTextFormat(Qt::RichText);
    m_readout->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_readout->setFont(AppFont::font(11, QFont::Normal, true).font());
    layout->addWidget(m_readout);
}

QWidget *FullscreenChartView::buildHeader()
{
    auto *header = new QWidget(m_card);
    header->installEventFilter(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_symbolLabel = new QLabel(header);
    m_symbolLabel->setTextFormat(Qt::PlainText);
    m_symbolLabel->setFont(AppFont::font(20, QFont::Bold, false).font());
    setTextColor(m_symbolLabel, Qt::white);
    m_priceLabel = new QLabel(header);
    m_priceLabel->setTextFormat(Qt::PlainText);
    m_priceLabel->setFont(AppFont::font(16, QFont::Medium, true).font());
    setTextColor(m_priceLabel, white(0.9));
    m_pctLabel = new QLabel(header);
    m_pctLabel->setTextFormat(Qt::PlainText);
    m_pctLabel->setFont(AppFont::font(14, QFont::DemiBold, true).font());
    row->addWidget(m_symbolLabel);
    row->addWidget(m_priceLabel);
    row->addWidget(m_pctLabel);
    row->addStretch(1);

    // The timeframe picker: five segments side by side, 220 points in all.
    auto *segments = new TimeframePicker(header);
    segments->setStyleSheet(u"QToolButton { border: none; padding: 3px 1px; color: rgba(255,255,255,0.75); }"
                            u"QToolButton:checked { background: rgba(255,255,255,0.16); border-radius: 5px;"
                            u" color: white; }"_s);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_timeframes = new QButtonGroup(header);
    m_timeframes->setExclusive(true);
    for (qsizetype i = 0; i < timeframes.size(); ++i) {
        auto *button = new QToolButton(segments);
        button->setText(timeframes[i]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        segmentRow->addWidget(button);
        m_timeframes->addButton(button, int(i));
    }
    // idClicked comes from user clicks only. The model is asked to change, and its
    // timeframeChanged signal then updates the button and the scroll position.
    connect(m_timeframes, &QButtonGroup::idClicked, this, [this](int id) { m_vm->setTimeframe(timeframes.value(id)); });
    row->addWidget(segments);

    m_indicatorButton = new QToolButton(header);
    m_indicatorButton->setText(tr("Indicators"));
    m_indicatorButton->setAutoRaise(true);
    m_indicatorButton->setFont(AppFont::qtFont(TickerFont::System, 12, QFont::Normal));
    connect(m_indicatorButton, &QToolButton::clicked, this, &FullscreenChartView::showIndicatorMenu);
    row->addWidget(m_indicatorButton);

    m_closeButton = new QToolButton(header);
    m_closeButton->setIcon(closeIcon());
    m_closeButton->setIconSize(QSize(18, 18));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolTip(tr("Close"));
    connect(m_closeButton, &QToolButton::clicked, this, &FullscreenChartView::dismiss);
    row->addWidget(m_closeButton);
    return header;
}

void FullscreenChartView::showIndicatorMenu()
{
    // The menu lives on the stack because exec() blocks until it closes. It is built anew for each
    // opening, so the check marks show the model's current state.
    QMenu menu(this);
    const QList<FullscreenChartViewModel::AvailableIndicator> available = m_vm->availableIndicators();
    auto addToggles = [&](bool panes) {
        for (const auto &item : available) {
            // Skips items of the other group: with `panes` false a subpane gives true != false and
            // is passed over, while an overlay gives false != false and is added.
            if ((item.kind == IndicatorKind::Subpane) != panes)
                continue;
            QAction *action = menu.addAction(item.name);
            action->setCheckable(true);
            action->setChecked(m_vm->isEnabled(item.id));
            const QString id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { m_vm->toggle(id); });
        }
    };
    menu.addSection(tr("Overlays"));
    addToggles(false);
    menu.addSection(tr("Panes"));
    addToggles(true);
    menu.addSeparator();
    QAction *import = menu.addAction(tr("Import indicator…"));
    connect(import, &QAction::triggered, this, [this] {
        // The model is reloaded only when the importer reports success, so a cancelled dialog
        // changes nothing.
        if (PluginImporter::importViaPanel(this))
            m_vm->reload();
    });
    menu.exec(m_indicatorButton->mapToGlobal(QPoint(0, m_indicatorButton->height())));
}

// ---- state ---------------------------------------------------------------------------------

double FullscreenChartView::visibleDomain() const
{
    return m_vm->visibleDomain();
}

void FullscreenChartView::setVisibleDomain(double seconds)
{
    m_vm->setVisibleDomain(seconds);
}

// Returns the left edge that goes with the new zoom but does not store it. m_scrollX stays as it
// is until the caller passes the result to setScrollX().
QDateTime FullscreenChartView::zoomAnchored(double factor, double cursorFraction, const QDateTime &scrollX)
{
    return m_vm->zoomAnchored(factor, cursorFraction, scrollX);
}

void FullscreenChartView::resetZoom()
{
    m_vm->resetZoom();
}

// Takes the first and last candles as the bounds, which relies on the list being in time order. An
// empty list has no bounds.
std::optional<ChartNavigationTarget::CandleBounds> FullscreenChartView::candleBounds() const
{
    const QList<Candle> &candles = m_vm->candles();
    if (candles.isEmpty())
        return std::nullopt;
    return CandleBounds{candles.first().t, candles.last().t};
}

void FullscreenChartView::setScrollX(const QDateTime &left)
{
    // An unchanged edge is dropped here, which spares a full refresh of the plot and every pane.
    if (left == m_scrollX)
        return;
    m_scrollX = left;
    refreshCanvases();
}

void FullscreenChartView::scrollToLatest()
{
    // When no latest position can be given the old edge stays, but the canvases are still
    // refreshed because the timeframe may have changed.
    if (const auto left = ChartViewRules::latestScroll(m_vm->candles(), m_vm->visibleDomain()))
        m_scrollX = *left;
    refreshCanvases();
}

void FullscreenChartView::candlesChanged()
{
    const QList<Candle> &candles = m_vm->candles();
    // The candles shown before are compared with the new ones to decide whether the view moves
    // along. m_shownCandles may therefore be replaced only after this call, or both arguments
    // would be the same list.
    if (const auto left = ChartViewRules::followedScroll(m_shownCandles, candles, m_scrollX, m_vm->visibleDomain()))
        m_scrollX = *left;
    m_shownCandles = candles;
    refreshCanvases();
}

// ---- drawing -------------------------------------------------------------------------------

void FullscreenChartView::updateHeader()
{
    // Until the model reports a symbol, the one given to the constructor stands in.
    m_symbolLabel->setText(m_vm->symbol().isEmpty() ? m_symbol : m_vm->symbol());
    m_priceLabel->setText(m_vm->latestPriceText());
    m_pctLabel->setText(m_vm->latestPctText() + u'%');
    setTextColor(m_pctLabel, m_vm->isUp() ? TickerColors::systemGreen() : TickerColors::systemRed());
}

void FullscreenChartView::updateReadout()
{
    const auto &crosshair = m_vm->crosshair();
    // Without a crosshair the line shows one message: an error comes before the loading notice,
    // and that comes before the usage hint.
    if (!crosshair) {
        QString hint;
        if (m_vm->errorText())
            hint = *m_vm->errorText();
        else if (m_vm->isLoading())
            hint = tr("Loading deep history…");
        else
            hint = tr("Scroll to zoom · Drag to pan · Double-click to reset");
        m_readout->setText(colored(hint, 0.4));
        return;
    }
    // Non-breaking spaces keep a name with its value, and HTML would merge a run of ordinary
    // spaces into one.
    auto label = [](const QString &name, double value) -> QString {
        return colored(name, 0.4) + u"&nbsp;"_s + colored(PriceLabel::price(value), 0.85);
    };
    const Candle &candle = crosshair->candle;
    QStringList parts{colored(FullscreenChartMath::crosshairLabel(crosshair->date, QTimeZone::systemTimeZone()), 0.7),
                      label(u"O"_s, candle.o), label(u"H"_s, candle.h), label(u"L"_s, candle.l),
                      label(u"C"_s, candle.c)};
    // Volume is left out when the data has none, where a zero would look like a real figure.
    if (m_vm->hasVolume())
        parts.append(label(u"V"_s, candle.v));
    m_readout->setText(parts.join(u"&nbsp;&nbsp;&nbsp;&nbsp;"_s));
}

// Goes through a text document to remove the colour markup and turn entities such as &nbsp; back
// into characters.
QString FullscreenChartView::readoutText() const
{
    QTextDocument document;
    document.setHtml(m_readout->text());
    return document.toPlainText();
}

void FullscreenChartView::rebuildPanes()
{
    const QList<IndicatorPane> &panes = m_vm->indicators().panes;
    // Panes are kept while their ids and order match, so a recomputation does not recreate
    // widgets. Ids A, B against B, A count as different and rebuild both.
    bool same = panes.size() == m_panes.size();
    for (qsizetype i = 0; same && i < panes.size(); ++i)
        same = m_panes[i]->input().pane.id == panes[i].id;
    if (same)
        return;
    // The captions are children of their canvases and are deleted with them, so their list is only
    // cleared.
    qDeleteAll(m_panes);
    m_panes.clear();
    m_paneProblems.clear();
    for (const IndicatorPane &pane : panes) {
        auto *canvas = new SubPaneCanvasWidget(m_content->widget());
        caption(pane.title, canvas, titleAt);
        // Why a plug-in's pane is empty; its text follows each computation.
        m_paneProblems.append(caption({}, canvas, problemAt));
        m_paneProblems.constLast()->hide();
        m_paneLayout->addWidget(canvas);
        m_panes.append(canvas);
    }
    // The number of panes decides how the height is shared, so the heights have to be worked out
    // again.
    fitCard();
}

// The plot and the panes get the same candles, left edge and time span in one pass, which keeps
// their time axes aligned.
void FullscreenChartView::refreshCanvases()
{
    const QList<Candle> &candles = m_vm->candles();
    const ChartIndicators &indicators = m_vm->indicators();
    const double domain = m_vm->visibleDomain();
    const auto range = ChartViewRules::priceYDomain(candles, indicators.overlays, m_scrollX, domain);

    CandleCanvasInput input;
    input.candles = candles;
    input.scrollX = m_scrollX;
    input.visibleDomain = domain;
    input.yLo = range.lo;
    input.yHi = range.hi;
    input.timeframe = m_vm->timeframe();
    input.axisLabelColor = axisLabelColor;
    input.overlays = indicators.overlays;
    input.volumeProfile = indicators.volumeProfile;
    m_plot->setInput(input);

    // Bounded by both lists, because a refresh can come while the model's panes and the widgets
    // differ in number.
    for (qsizetype i = 0; i < m_panes.size() && i < indicators.panes.size(); ++i) {
        SubPaneCanvasInput pane;
        pane.pane = indicators.panes[i];
        pane.candles = candles;
        pane.scrollX = m_scrollX;
        pane.visibleDomain = domain;
        pane.timeframe = m_vm->timeframe();
        pane.axisLabelColor = axisLabelColor;
        m_panes[i]->setInput(pane);
        showCaption(m_paneProblems[i], indicators.panes[i].problem);
    }
    showCaption(m_plotProblems, indicators.overlayProblems.join(u'\n'));
    // Comes last because the crosshair's price is read from the range just given to the plot.
    refreshCrosshair();
}

void FullscreenChartView::showCaption(QLabel *label, const QString &text)
{
    if (!label)
        return;
    // Captions over a canvas are not in a layout, so a new text has to resize its label or it
    // would be cut off. An unchanged text skips that work.
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
    }
    label->setVisible(!text.isEmpty());
}

void FullscreenChartView::refreshCrosshair()
{
    if (!m_hovering) {
        m_plot->setCrosshair(std::nullopt);
        return;
    }
    const double plotW = ChartCanvas::plotWidth(m_plot->size());
    const double plotH = ChartCanvas::plotHeight(m_plot->size());
    // The pointer's own position serves as the vertical line until the model has a candle to snap
    // to.
    double x = plotW * m_hoverFraction;
    if (const auto &crosshair = m_vm->crosshair()) {
        // Places the line at the candle's time. On a plot 600 points wide showing 3600 seconds, a
        // candle 900 seconds after the left edge gives x = 150. A candle before the edge gives a
        // negative x, which paintCrosshair() does not draw. The lower bound of 1 second rules out
        // division by zero.
        const double seconds = double(m_scrollX.msecsTo(crosshair->candle.t)) / 1000.0;
        x = plotW * seconds / std::max(m_vm->visibleDomain(), 1.0);
    }
    const CandleCanvasInput &input = m_plot->input();
    m_plot->setCrosshair(
        CrosshairInput{x, m_hoverY, ChartViewRules::priceAt(m_hoverY, plotH, input.yLo, input.yHi), white(0.35)});
}

bool FullscreenChartView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_plot) {
        if (event->type() == QEvent::MouseMove) {
            const QPointF pos = static_cast<QMouseEvent *>(event)->position();
            const double plotW = ChartCanvas::plotWidth(m_plot->size());
            m_hoverFraction = ChartViewRules::hoverFraction(pos.x(), plotW);
            m_hoverY = pos.y();
            m_hovering = true;
            // The hover position becomes a time: a quarter of the way across 3600 seconds is
            // 900,000 ms after the left edge. The hover fields are set beforehand because
            // crosshairChanged runs refreshCrosshair() as well.
            m_vm->setCrosshair(
                m_scrollX.addMSecs(qint64(std::llround(m_hoverFraction * m_vm->visibleDomain() * 1000))));
            // Needed besides the signal, since a purely vertical move changes the height and price
            // but may leave the model's crosshair as it was.
            refreshCrosshair();
        } else if (event->type() == QEvent::Leave) {
            m_hovering = false;
            m_vm->setCrosshair(std::nullopt);
            refreshCrosshair();
        }
        // The event is only observed and goes on to the plot, which still receives its own presses
        // and moves.
        return false;
    }
    if (watched == m_header) {
        // Dragging the header moves the card; a double click puts it back.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Global coordinates are kept because the header moves with the card, which would
            // shift local ones during the drag.
            if (mouse->button() == Qt::LeftButton)
                m_headerPress = mouse->globalPosition().toPoint();
            break;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_headerPress && (mouse->buttons() & Qt::LeftButton)) {
                const QPoint delta = mouse->globalPosition().toPoint() - *m_headerPress;
                // The threshold counts only until the card has moved. After that smaller distances
                // are followed too, so the card can be dragged back close to where it began.
                if (m_cardOffset != m_dragCardStart || delta.manhattanLength() >= headerDragDistance) {
                    m_cardOffset = m_dragCardStart + delta;
                    placeCard();
                }
            }
            break;
        }
        // The offset reached becomes the start of the next drag. Without this the next drag would
        // jump back to the old start.
        case QEvent::MouseButtonRelease:
            m_headerPress.reset();
            m_dragCardStart = m_cardOffset;
            break;
        case QEvent::MouseButtonDblClick:
            // Both offsets are cleared together, or the next drag would begin from the old
            // position.
            m_cardOffset = m_dragCardStart = QPoint();
            placeCard();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the card on its backdrop --------------------------------------------------------------

void FullscreenChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The backdrop darkens along with the card's fade, up to 55% black when fully shown.
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(0.55 * m_presented)));
}

// Presses that the card's own widgets ignore also travel up to this view, so the position has to
// be checked before it counts as a click on the backdrop.
void FullscreenChartView::mousePressEvent(QMouseEvent *event)
{
    // The backdrop: anything outside the card.
    if (event->button() == Qt::LeftButton && !m_card->geometry().contains(event->position().toPoint()))
        dismiss();
}

void FullscreenChartView::placeCard()
{
    const QRect room = rect().adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin);
    // The card fills the view inside its margins up to its maximum size. The lower bound keeps the
    // size valid when the view is smaller than the margins.
    const QSize size = room.size().boundedTo(maximumCardSize).expandedTo(QSize(1, 1));
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(room.center());
    // The drag offset and the rise of the transition are added to the centred position, so a
    // resize keeps the card where it was dragged to relative to the centre.
    frame.translate(m_cardOffset + QPoint(0, -int(std::lround(riseWhenHidden * (1 - m_presented)))));
    m_card->setGeometry(frame);
}

// Works from the card's current height, so placeCard() has to run first when the view is resized.
// Header and readout count by their size hints, which are valid before the layout has placed them.
void FullscreenChartView::fitCard()
{
    const int room =
        ChartCardLayout::contentRoom(m_card->height(), m_header->sizeHint().height(), m_readout->sizeHint().height());
    const ChartCardLayout::Heights heights = ChartCardLayout::heights(room, int(m_panes.size()));
    m_plot->setMinimumHeight(heights.plot);
    for (SubPaneCanvasWidget *pane : std::as_const(m_panes))
        pane->setFixedHeight(heights.pane);
    // The scroll bar is allowed only when the computed heights do not fit; otherwise it stays off
    // and takes no width from the plot.
    m_content->setVerticalScrollBarPolicy(heights.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void FullscreenChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
    fitCard();
    // Line positions are stored in points, so a hovered crosshair has to be computed again for the
    // new plot size.
    refreshCrosshair();
}

void FullscreenChartView::setPresented(double progress)
{
    m_presented = progress;
    if (progress >= 1) {
        m_card->setGraphicsEffect(nullptr); // fully shown: paint without an offscreen pass
    } else {
        // The effect is created once per transition and reused for its later steps. The card owns
        // it, and passing null above deletes it.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_card);
            m_card->setGraphicsEffect(effect);
        }
        effect->setOpacity(progress);
    }
    placeCard();
    update();
}

void FullscreenChartView::animateTo(double progress, int durationMs)
{
    // A running animation is stopped and the new one starts from the current progress, so
    // dismissing a half-shown card fades it from there without a jump.
    if (m_animation)
        m_animation->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_presented);
    animation->setEndValue(progress);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresented(value.toDouble()); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FullscreenChartView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again when a hidden window returns, but the model is opened and the card
    // faded in only the first time.
    if (m_opened)
        return;
    m_opened = true;
    m_vm->open(m_symbol);
    // Records what opening has already supplied, so the next candlesChanged() compares against
    // these candles.
    m_shownCandles = m_vm->candles();
    // Set directly because the model need not signal a timeframe it already had when it was
    // opened.
    if (QAbstractButton *button = m_timeframes->button(int(timeframes.indexOf(m_vm->timeframe()))))
        button->setChecked(true);
    // The panes have to exist before scrollToLatest() refreshes the canvases, or they would stay
    // without input.
    rebuildPanes();
    scrollToLatest();
    updateHeader();
    updateReadout();
    // Applied before the animation starts so that the card is not painted fully shown for a
    // moment.
    setPresented(0);
    animateTo(1, showDurationMs);
    m_card->setFocus();
}

void FullscreenChartView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Keeps a chart still gliding after a drag from scrolling on while hidden.
    m_interaction->momentum().stop();
}

void FullscreenChartView::dismiss()
{
    // The close button, the backdrop and the interaction all lead here, so a second request during
    // the fade must not start another timer and call the close callback twice.
    if (m_dismissing)
        return;
    m_dismissing = true;
    // Input is cut off and the model closed at once, so the chart does not react while it fades.
    m_interaction->detach();
    m_vm->close();
    animateTo(0, hideDurationMs);
    // With the view as context, the timer is dropped if the view is destroyed first, and the
    // callback is then not called.
    QTimer::singleShot(closeDelayMs, this, [this] {
        if (m_onClose)
            m_onClose();
    });
}
