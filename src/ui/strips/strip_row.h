#pragma once

#include "core/engine/news_snapshot.h"
#include "core/models/display_options.h"
#include "core/models/ticker_line.h"
#include "ui/components/shader_background.h"
#include "ui/panel/panel_scroll_memory.h"
#include "ui/strips/row_layout.h"
#include "ui/strips/strip_component.h"
#include "ui/strips/ticker_plan.h"

#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ExpandedPanel;
class NotchGeometry;
class PanelTransition;
class ShaderDriver;
namespace Prefs {
class Observation;
}

// The content of one host panel: the two flanks around the notch, chosen by the two side-mode
// settings, the simulated island behind them, the no-data banner in their place while no market
// data arrives, the calibration guide, and the drop-down panel under them while it is open.
//
// The row itself is painted from one RowLayout and hit-tested with the same rectangles; the
// strips are painter components, not widgets, so the fractional widths of the layout stay
// exact. A strip that asks for a repaint repaints only its own flank.
//
// The drop-down panel is the row's one child widget. It exists while the expansion is open and
// market data arrives, slides in from the top edge and fades in over 0.18 s (at once when the
// desktop asks for less motion), and goes the same way when either ends. The lists' places
// are kept here, so they survive the panel.
class StripRow : public QWidget
{
    Q_OBJECT
public:
    enum class Side { A, B }; // the left and the right flank

    // Reads the geometry (which must outlive the row), the expansion and the clocks of
    // `context`, and the island background's frames of `shader`.
    StripRow(const StripContext &context, ShaderDriver &shader, const NotchGeometry &geometry,
             QWidget *parent = nullptr);
    ~StripRow() override;

    // The engine's published state; the row hands it to its strips.
    void setTickers(const QList<TickerLine> &tickers);
    void setNews(const NewsSnapshot &news);
    // Live data is arriving; while it is not, the banner replaces the flanks.
    void setDataPresent(bool present);
    bool isDataPresent() const { return m_dataPresent; }

    // The desktop's wish for less motion may have changed.
    void reduceMotionChanged();

    RowLayout rowLayout() const;
    // The strip showing on a flank.
    StripComponent *strip(Side side) const;
    // The drop-down panel while it is open, or on its way in or out; else none.
    ExpandedPanel *expandedPanel() const { return m_panel.get(); }
    // Where the panel's lists last stood.
    PanelScrollMemory &scrollMemory() { return m_scrollMemory; }
    // What the side-mode settings choose for the two flanks.
    SideMode mode(Side side) const { return side == Side::A ? m_modeA : m_modeB; }

    // The parts of the row that are drawn and take the pointer: the flanks, or the banner, the
    // simulated island, and the drop-down panel's place while it is open.
    QRegion paintedRegion() const;

    // The outline a flank is clipped to: square except its outer bottom corner.
    static QPainterPath flankOutline(const QRectF &rect, NotchEdge notchEdge, double outerRadius);
    // The simulated island's outline while the drop-down panel is closed.
    static QPainterPath islandOutline(const RowLayout &layout);

Q_SIGNALS:
    // The banner was clicked: the settings window should open.
    void settingsRequested();
    // paintedRegion() may have changed.
    void paintedRegionChanged();
    // A right-click on the flanks or the banner: the strip menu should open at `globalPos`.
    void contextMenuRequested(QPoint globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Flank
    {
        std::unique_ptr<StripComponent> strip;
        ShaderOrBlack background;
    };

    void readSettings();
    void rebuildStrips();
    void relayoutStrips();
    // Hands the ticker flanks their lines: two side by side are planned together, once a layout
    // (TickerPlan); a lone one lays itself out.
    void planTickers();
    void updateShown();
    void updateHover(QPointF pos);
    bool anyHovered() const;
    void endHoversWithoutThePointer();
    // The popup that took the pointer off a right-click has gone: the hover begins again where
    // the pointer stands on a flank.
    void hoverAfterMenu();
    void updateShaderVisibility();
    Flank &flank(Side side) { return side == Side::A ? m_left : m_right; }
    const Flank &flank(Side side) const { return side == Side::A ? m_left : m_right; }
    QRectF flankRect(const RowLayout &layout, Side side) const;
    bool bannerShown() const { return !m_dataPresent; }
    bool dropDownShown() const;
    // Creates, sends in or sends away the drop-down panel as the expansion and data say.
    void updatePanel(bool animate);
    void placePanel();
    void panelTransitionFinished();
    QRect panelRect() const;

    void paintIsland(QPainter &painter, const RowLayout &layout);
    const QPainterPath &cachedIslandOutline(const RowLayout &layout);
    void paintFlank(QPainter &painter, const RowLayout &layout, Side side);
    void paintGap(QPainter &painter, const RowLayout &layout);
    void paintBanner(QPainter &painter, const RowLayout &layout);

    StripContext m_context;
    ShaderDriver &m_shader;
    const NotchGeometry &m_geometry;
    SideMode m_modeA = SideMode::News;
    SideMode m_modeB = SideMode::Strip;
    bool m_calibGuide = false;
    bool m_dataPresent = true;
    QList<TickerLine> m_tickers;
    // What the plan of two ticker flanks measured of the lines.
    TickerPlan::Measures m_tickerMeasures;
    NewsSnapshot m_news;
    Flank m_left;
    Flank m_right;
    ShaderOrBlack m_islandBackground;
    // The island's outline for the rectangle it was made for: each marquee frame clips to it.
    QRectF m_islandOutlineRect;
    QPainterPath m_islandOutline;
    ShaderOrBlack m_bannerBackground;
    PanelScrollMemory m_scrollMemory;
    // While a flank is hovered: whether the pointer is still there (see endHoversWithoutThePointer).
    QTimer m_hoverWatch;
    // The menu a right-click opened, watched until it closes.
    QPointer<QWidget> m_menu;
    std::unique_ptr<PanelTransition> m_panelTransition;
    std::unique_ptr<ExpandedPanel> m_panel; // a child; goes before the transition that moves it
    std::shared_ptr<Prefs::Observation> m_settings; // last: ends before anything it touches
};
