/*
 * Shows one pin's details as a column of block widgets above a row of footer buttons. The data
 * comes through the callbacks in Source and the buttons act through those in Actions, so the view
 * can run on the shared engine or on whatever the caller hands in. Construction, ticker changes
 * and changes of the observed settings all lead to refresh(), which works out the content anew and
 * compares it with the last one. It then either hands the new blocks to the existing widgets or
 * replaces them all, while the footer stays and only its chart button comes and goes.
 */
#include "ui/menubar/pin_detail_view.h"

#include "core/engine/market_data_source.h"
#include "core/menubar/pin_decision.h"
#include "core/menubar/pin_store.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/app/window_controllers.h"
#include "ui/chart/chart_window.h"
#include "ui/components/strip_fonts.h"
#include "ui/menubar/pin_detail_blocks.h"
#include "ui/menubar/pin_popover_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The view's width less the padding on both sides. Blocks measure their heights for this width, so
// it has to agree with the margins set in the constructor.
constexpr qreal contentWidth = PinDetailView::viewWidth - 2 * PinDetailView::padding;

// Small, quiet buttons that read well on the dark popover whatever the widget style.
const QString footerStyle = u"QPushButton { color: rgba(255, 255, 255, 0.9); background: rgba(255, 255, 255, 0.12);"
                            " border: none; border-radius: 5px; padding: 3px 10px; }"
                            " QPushButton:hover { background: rgba(255, 255, 255, 0.2); }"
                            " QPushButton:pressed { background: rgba(255, 255, 255, 0.28); }"_s;

QPushButton *footerButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(AppFont::qtFont(TickerFont::System, 11, QFont::Normal));
    button->setCursor(Qt::PointingHandCursor);
    // The buttons can be reached with the Tab key, but a click does not move the focus to them.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Compares kinds position by position. A ticker going from price line to candles also gains a
// range row, so its sizes differ and the blocks are rebuilt.
bool sameKinds(const QList<PinDetailBlock *> &widgets, const QList<PinDetail::Block> &blocks)
{
    // Has to come first, as the loop uses one index for both lists.
    if (widgets.size() != blocks.size())
        return false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (widgets[i]->kind() != blocks[i].index())
            return false;
    }
    return true;
}

} // namespace

PinDetailView::Source PinDetailView::engineSource()
{
    return Source{
        .lines = [] { return MarketDataSource::shared().allTickers(); },
        .weatherReading = [](double lat, double lon) { return MarketDataSource::shared().weatherReading(lat, lon); },
        .slotUpdatedAt = [](const QString &id) { return MarketDataSource::shared().slotUpdatedAt(id); },
    };
}

PinDetailView::Actions PinDetailView::standardActions()
{
    return Actions{
        .unpin = [](const QString &key) { PinStore::unpin(key); },
        .closePopover = [] { PinPopoverController::shared().close(); },
        .openChart = [](const QString &symbol) { ChartWindowRegistry::shared().present(symbol, nullptr); },
        .openSettings = [] { SettingsWindowController::shared().present(SettingsTab::Tickers); },
    };
}

PinDetailView::PinDetailView(QString pinKey, QWidget *parent)
    : PinDetailView(std::move(pinKey), engineSource(), standardActions(), parent)
{
    // Connected after the other constructor has finished, so refresh finds every widget in place.
    // With this view as the receiver, Qt drops the connection when the view is destroyed.
    connect(&MarketDataSource::shared(), &MarketDataSource::tickersChanged, this, &PinDetailView::refresh);
}

PinDetailView::PinDetailView(QString pinKey, Source source, Actions actions, QWidget *parent)
    : QWidget(parent), m_pinKey(std::move(pinKey)), m_source(std::move(source)), m_actions(std::move(actions))
{
    setFixedWidth(viewWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(spacing);
    layout->addWidget(m_body);
    // The body and the chart button start hidden because the first refresh may find nothing new,
    // for a slot without blocks, and return before it sets their visibility.
    m_body->setVisible(false);
    buildFooter();
    m_openChart->setVisible(false);
    // Needs the body and the footer's chart button, so it comes after both have been made.
    refresh();

    using namespace SettingsKeys;
    // Settings may change inside another observer's callback: redraw afterwards, from the
    // event loop, and not at all once the view is gone.
    m_settings = Prefs::observe(
        {&fennerwhiskWatchlist(), &fennerwhiskWeatherUnit(), &fennerwhiskWindUnit(), &fennerwhiskPrecipUnit()}, {},
        [this] { QMetaObject::invokeMethod(this, &PinDetailView::refresh, Qt::QueuedConnection); });
}

PinDetailView::~PinDetailView()
{
    // Ends the observation while the view is still whole, so no settings callback can reach it
    // during the rest of its destruction.
    m_settings.reset();
}

// Adds to the view's own layout, which therefore has to exist already. Only the chart button is
// kept in a member, as refresh shows and hides it later.
void PinDetailView::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(u"footer"_s);
    footer->setStyleSheet(footerStyle);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    QPushButton *unpin = footerButton(u"Unpin"_s, u"unpinButton"_s, footer);
    m_openChart = footerButton(u"Open chart"_s, u"openChartButton"_s, footer);
    QPushButton *settings = footerButton(u"Settings"_s, u"settingsButton"_s, footer);
    row->addWidget(unpin);
    // The stretch takes up the spare width, which leaves the first button at the left and the
    // other two at the right.
    row->addStretch(1);
    row->addWidget(m_openChart);
    row->addWidget(settings);
    connect(unpin, &QPushButton::clicked, this, &PinDetailView::unpinClicked);
    connect(m_openChart, &QPushButton::clicked, this, &PinDetailView::openChartClicked);
    connect(settings, &QPushButton::clicked, this, &PinDetailView::settingsClicked);

    layout()->addWidget(footer);
}

void PinDetailView::refresh()
{
    using namespace SettingsKeys;
    // Only `lines` is called here and so has to be checked; the other two callbacks are passed on,
    // and content() tests them before use.
    const PinDetail::Inputs inputs{
        .watchlist = Prefs::value(fennerwhiskWatchlist()),
        .lines = m_source.lines ? m_source.lines() : QList<TickerLine>{},
        .weatherReading = m_source.weatherReading,
        .slotUpdatedAt = m_source.slotUpdatedAt,
        .temperature = Prefs::value(fennerwhiskWeatherUnit()),
        .wind = Prefs::value(fennerwhiskWindUnit()),
        .precip = Prefs::value(fennerwhiskPrecipUnit()),
    };
    PinDetail::Content next = PinDetail::content(m_pinKey, inputs);
    // Ticker changes that concern other pins usually give equal content, and then nothing is laid
    // out or repainted.
    if (next == m_content)
        return;
    m_content = std::move(next);
    // When the kinds match, each widget stays and takes the block at its own position; otherwise
    // all of them are replaced, even if only one kind differs.
    if (sameKinds(m_blocks, m_content.blocks)) {
        for (qsizetype i = 0; i < m_blocks.size(); ++i)
            m_blocks[i]->setBlock(m_content.blocks[i]);
    } else {
        rebuildBlocks();
    }
    // A slot without its part has nothing to show; the footer then moves up.
    m_body->setVisible(!m_blocks.isEmpty());
    m_openChart->setVisible(m_content.chartSymbol.has_value());
    // A view that is not shown gets no layout requests; its size must still follow.
    m_body->updateGeometry();
    layout()->invalidate();
}

void PinDetailView::rebuildBlocks()
{
    // Deleting a widget also takes it out of the body's layout, so the new ones do not line up
    // behind the old. The list is cleared straight after, as it would hold dangling pointers.
    qDeleteAll(m_blocks);
    m_blocks.clear();
    for (const PinDetail::Block &block : std::as_const(m_content.blocks)) {
        // The body owns the widget; m_blocks only points to it, in the same order as the content.
        PinDetailBlock *widget = PinDetailBlock::make(block, contentWidth, m_body);
        m_body->layout()->addWidget(widget);
        m_blocks.append(widget);
    }
}

void PinDetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The blocks draw white, partly transparent text and paint no background, so they rely on this
    // black.
    painter.fillRect(rect(), Qt::black);
}

// The footer's actions copy what they need first: closing the popover ends this view.

void PinDetailView::unpinClicked()
{
    if (m_actions.unpin)
        m_actions.unpin(m_pinKey);
}

void PinDetailView::openChartClicked()
{
    // The callbacks are copied along with the key, so the function being run is not destroyed with
    // the view in the middle of its own call.
    const Actions actions = m_actions;
    const QString key = m_pinKey;
    if (actions.closePopover)
        actions.closePopover();
    // From here on only the local copies and the stored watchlist are used. The symbol is looked
    // up afresh; if the slot has gone meanwhile, the popover closes and no chart opens.
    const std::optional<WatchEntry> entry = PinDecision::entry(key, Prefs::value(SettingsKeys::fennerwhiskWatchlist()));
    if (entry && actions.openChart)
        actions.openChart(entry->sym);
}

void PinDetailView::settingsClicked()
{
    // Copied for the same reason as for the chart: openSettings is called after the popover has
    // closed, when the members may no longer exist.
    const Actions actions = m_actions;
    if (actions.closePopover)
        actions.closePopover();
    if (actions.openSettings)
        actions.openSettings();
}
