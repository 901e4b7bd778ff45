#pragma once

#include "core/models/display_options.h"
#include "core/models/ticker_line.h"
#include "core/platform/clock.h"
#include "ui/components/strip_fonts.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/marquee_frame_skip.h"
#include "ui/strips/scrolling_row.h"
#include "ui/strips/strip_component.h"
#include "ui/strips/ticker_cell.h"
#include "ui/strips/ticker_grid.h"
#include "ui/strips/ticker_plan.h"

#include <QList>
#include <QMetaObject>

#include <memory>
#include <optional>

namespace Prefs {
class Observation;
} // namespace Prefs

// One flank of ticker cells: symbol, value and secondary text of each line the engine
// publishes. In the paged form a small grid, sized to fit the flank, shows a page of cells and
// a timer turns the pages; in the marquee form every cell runs past in one scrolling row that
// keeps step with every other marquee. Without lines the flank shows a dash.
//
// A strip on its own lays itself out alone, holding every line, as beside news. Two ticker
// flanks side by side are planned together by their row (TickerPlan), which hands each the lines
// it holds and their layout (setPlan()). A click anywhere opens or closes the drop-down panel.
//
// The strip follows its own settings for what moves (page interval, marquee speed); the row
// that plans it follows those that change the plan.
class TickerStrip final : public StripComponent
{
    Q_OBJECT
public:
    // The room kept free beside the notch and the padding on the outer edge of the flank.
    static constexpr double defaultNotchInset = TickerPlan::notchInset;
    static constexpr double defaultOuterInset = TickerPlan::outerInset;
    // Between the cells of the marquee.
    static constexpr double marqueeSpacing = 22;

    explicit TickerStrip(StripContext context, QObject *parent = nullptr);
    ~TickerStrip() override;

    double notchInset() const { return defaultNotchInset; }
    double outerInset() const { return defaultOuterInset; }

    // Every line the engine shows on the strips, for a strip on its own: it holds them all.
    void setLines(const QList<TickerLine> &lines);
    // Every line the engine shows on the strips, and this flank's part of its row's plan for
    // them. From then on the strip draws what its row hands it.
    void setPlan(const QList<TickerLine> &lines, const TickerPlan::Flank &plan);
    const QList<TickerLine> &lines() const { return m_lines; }
    // The lines this strip holds.
    QList<TickerLine> laneLines() const;
    // Its part of the plan, as handed or as laid out alone.
    const TickerPlan::Flank &plan() const { return m_plan; }

    void reduceMotionChanged() override;

    void paint(QPainter &painter, const QRectF &frame) override;
    void click(QPointF pos) override;

    // The form it draws.
    TickerDisplayMode displayMode() const { return m_plan.form; }
    // The page on show, and the page size and line count the page timer turns pages by: those
    // the grid last laid out.
    int currentPage() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int pagePool() const { return m_pagePool; }
    bool isPageTimerRunning() const { return m_timerArmed; }
    // Whether the strip asks the frame driver for frames: only while shown and scrolling.
    bool wantsFrames() const { return m_frames.isActive(); }

    // The paged form's layout for the present lines and flank.
    const TickerGrid::GridChoice &gridChoice() const { return m_plan.page.fit.choice; }
    const TickerGrid::FieldWidths &columnWidths() const { return m_plan.page.columns; }
    // The size the paged cells are drawn at: the choice's size in whole pixels, smaller if the
    // page would not fit otherwise.
    double cellFontSize() const { return m_plan.page.fontSize; }
    // The cells of the lane's lines, as they are drawn.
    const QList<TickerCellContent> &cellContents() const { return m_cells; }
    // Where the cells of the current page stand when the flank is painted into `frame`;
    // empty outside the paged form, without lines, or on a flank too narrow for one whole cell.
    QList<QRectF> pageCellRects(const QRectF &frame) const;
    // The marquee form's row; empty outside it.
    const ScrollingRow &marqueeRow() const { return m_row; }
    // How many cell pictures have been drawn, to see that frames reuse them.
    qsizetype cellRenderCount() const { return m_cache.renderCount(); }

protected:
    void layoutChanged() override;
    void shownChanged() override;

private:
    struct Settings
    {
        double pageInterval = 10;
        TickerPlan::Settings plan;
        double marqueeSpeed = 10;
        qint64 fontFamily = 4;

        static Settings read();
    };

    void readSettings();
    // Lays the strip out again: alone, or from the plan its row handed it.
    void relayout();
    // Takes `lines` and `plan`, and repaints and turns to the first page as what it shows changed.
    void take(const QList<TickerLine> &lines, const TickerPlan::Flank &plan);
    // The cells and the marquee's row of the present plan.
    void build();
    void publishPaging(int shown, int pool);
    void restartTimer();
    void stopTimer();
    void armTimer();
    void turnPage();
    bool shouldMove() const;
    void updateFrames();
    void frame();
    QRectF contentFrame(const QRectF &frame, double width) const;
    void paintPlaceholder(QPainter &painter, const QRectF &frame) const;
    void paintPaged(QPainter &painter, const QRectF &frame);
    void paintMarquee(QPainter &painter, const QRectF &frame);

    QList<TickerLine> m_lines;
    Settings m_settings;
    // Whether the row plans this flank with its partner.
    bool m_planned = false;

    // The present layout: the plan, the cells and their fonts, and the marquee's row.
    TickerPlan::Flank m_plan;
    QList<TickerCellContent> m_cells;
    std::optional<TickerCellFonts> m_fonts;
    TickerPlan::Measures m_measures;
    ScrollingRow m_row;
    double m_displayScale = 1; // of the last paint
    MarqueeFrameSkip m_frameSkip;
    TickerCellCache m_cache;
    StripFont m_placeholderFont;

    int m_page = 0;
    int m_pageSize = 1;
    int m_pagePool = 1;
    Clock::Timer m_timer;
    bool m_timerArmed = false;

    FrameDriver::Request m_frames;
    QMetaObject::Connection m_frameConnection;
    std::shared_ptr<Prefs::Observation> m_settingsObservation;
};
