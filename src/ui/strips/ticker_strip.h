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

#include <QList>
#include <QMetaObject>
#include <QSizeF>

#include <functional>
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
// When both flanks show tickers they split the lines into two lanes. Flanks of one size show
// their lanes at one size and with one set of columns; a wider flank keeps what it would show
// alone (see setPartnerFlank()). A click anywhere opens or closes the drop-down panel.
//
// The row that owns the strip pushes the engine's lines in through setLines(); the strip
// follows its own settings (page interval, cells per page, form, marquee speed, typeface).
class TickerStrip final : public StripComponent
{
    Q_OBJECT
public:
    // The room kept free beside the notch and the padding on the outer edge that the strip row
    // gives a ticker flank.
    static constexpr double defaultNotchInset = 22;
    static constexpr double defaultOuterInset = 14;
    // Between the cells of the marquee.
    static constexpr double marqueeSpacing = 22;

    explicit TickerStrip(StripContext context, QObject *parent = nullptr);
    ~TickerStrip() override;

    // This strip is lane `lane` of `laneCount` strips sharing the lines.
    void setLane(int lane, int laneCount);
    int lane() const { return m_lane; }
    int laneCount() const { return m_laneCount; }
    // The size of the other flank that shows a lane of the same lines. Each flank lays its page
    // out for its own size, so a wider flank never gives up a cell, a field or a point of its
    // size to a narrower one; where this flank is the smaller and holds the larger one's page
    // whole, at no cost to what it would show itself, it takes that page, so that both read as
    // one strip. A flank without room for a cell with its reading shows no line; where the other
    // has room, it shows every line, laid out as beside news. Without it, this flank lays out
    // alone.
    void setPartnerFlank(std::optional<QSizeF> size);

    void setInsets(double notchInset, double outerInset);
    double notchInset() const { return m_notchInset; }
    double outerInset() const { return m_outerInset; }

    // Every line the engine shows on the strips; this strip draws its lane's share.
    void setLines(const QList<TickerLine> &lines);
    const QList<TickerLine> &lines() const { return m_lines; }
    // The lines this strip shows: its lane's share, or all of them when its share is empty. In
    // the paged form, a lane's flank without room for a cell with its reading shows none, and
    // where its partner flank has none, this one shows every line.
    QList<TickerLine> laneLines() const;

    void reduceMotionChanged() override;

    void paint(QPainter &painter, const QRectF &frame) override;
    void click(QPointF pos) override;

    TickerDisplayMode displayMode() const { return m_settings.mode; }
    // The page on show, and the page size and line count the page timer turns pages by: those
    // the grid last laid out.
    int currentPage() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int pagePool() const { return m_pagePool; }
    bool isPageTimerRunning() const { return m_timerArmed; }
    // Whether the strip asks the frame driver for frames: only while shown and scrolling.
    bool wantsFrames() const { return m_frames.isActive(); }

    // The paged form's layout for the present lines and flank.
    const TickerGrid::GridChoice &gridChoice() const { return m_choice; }
    const TickerGrid::FieldWidths &columnWidths() const { return m_columns; }
    // The size the paged cells are drawn at: the choice's size in whole pixels, smaller if the
    // page would not fit otherwise.
    double cellFontSize() const { return m_cellFontSize; }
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
        qint64 compactCount = 2;
        TickerDisplayMode mode = TickerDisplayMode::Paged;
        double marqueeSpeed = 10;
        qint64 fontFamily = 4;

        static Settings read();
    };

    // A paged layout: the page, the columns its cells are drawn with at the size they are drawn,
    // and whether the page fits between the flank's insets.
    struct Page
    {
        TickerGrid::GridFit fit;
        TickerGrid::FieldWidths columns;
        double fontSize = 0;
        bool fits = false;
    };
    using Measure = std::function<TickerGrid::FieldWidths(double size)>;
    // The page of a lane's count of lines laid out for a flank of that size.
    using LanePageFor = std::function<Page(QSizeF flank)>;

    void readSettings();
    void relayout();
    // The two forms' layouts of the present lines, after relayout() has cleared the last one.
    void layOutPaged(int total);
    void layOutMarquee();
    Page layPage(const Measure &measure, int count, QSizeF flank);
    // The page of a lane on `flank` beside a partner flank of `partner` size.
    Page lanePage(const LanePageFor &pageFor, QSizeF flank, std::optional<QSizeF> partner);
    // Whether `page` shows its cells with their readings at a size that counts.
    static bool showsReading(const Page &page);
    // Whether `flank` holds `page` whole and the page shows it no fewer cells, fields or points
    // than `own`, its own page.
    bool holds(const Page &page, QSizeF flank, const Page &own);
    // The room between the insets of a flank `flankWidth` wide; less than nothing on a flank
    // narrower than its insets.
    double contentWidth(double flankWidth) const;
    TickerCellFonts cellFonts(double size);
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
    int m_lane = 0;
    int m_laneCount = 1;
    std::optional<QSizeF> m_partnerFlank;
    double m_notchInset = defaultNotchInset;
    double m_outerInset = defaultOuterInset;
    Settings m_settings;

    // The present layout: the lane's share, the cells and their fonts, and the form's geometry.
    TickerPaging::Range m_share;
    QList<TickerCellContent> m_cells;
    std::optional<TickerCellFonts> m_fonts;
    // Fonts of the sizes laid out lately, in the typeface they were made in.
    QList<TickerCellFonts> m_keptFonts;
    TickerFont m_keptFontsFace = TickerFont::Rounded;
    TickerGrid::GridChoice m_choice;
    TickerGrid::FieldWidths m_columns;
    double m_cellFontSize = 0;
    bool m_pageFits = false;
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
