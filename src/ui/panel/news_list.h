#pragma once

#include "core/panel/news_panel_rules.h"
#include "core/platform/clock.h"
#include "ui/panel/news_row_layout.h"
#include "ui/strips/frame_driver.h"
#include "ui/strips/strip_component.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QMetaObject>

#include <chrono>
#include <optional>

// The scrolling list of headline rows. It draws the rows itself, and only those in view, so a
// list of a hundred headlines costs a layout when the headlines change and nothing on an
// engine tick that brings none. Rows are known by their position in the list.
//
// A row can be centred in the view and flashed: its background lights up in the palette's
// highlight colour at half strength and fades out on the wall clock.
class NewsList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    struct Item
    {
        NewsPanelRules::Row values;
        bool arrow = false; // the link may be opened

        friend bool operator==(const Item &, const Item &) = default;
    };

    explicit NewsList(const StripContext &context, QWidget *parent = nullptr);
    ~NewsList() override;

    void setItems(const QList<Item> &items);
    const QList<Item> &items() const { return m_items; }
    qsizetype rowCount() const { return m_items.size(); }

    // Lays the rows out again in the typeface the settings name now.
    void reloadFonts();

    // Row `position`'s padded rectangle, without its divider, in list coordinates (the top of
    // the list at 0); empty for a position that is not listed.
    QRectF rowRect(int position) const;
    // The row under `y` in list coordinates; nothing on a divider, in the padding above the
    // first row or below the last, or in an empty list.
    std::optional<int> rowAt(double y) const;
    // The row at the vertical centre of the view, a divider counting with the row above it.
    std::optional<int> centredRow() const;
    int scrollOffset() const;
    double contentHeight() const { return m_contentHeight; }

    // Scrolls so that the row stands at the centre of the view, as far as the list allows, and
    // keeps it there through later changes of size or rows until the user scrolls.
    void centreOn(int position);

    void flash(int position);
    std::optional<int> flashPosition() const { return m_flashPosition; }
    double flashLevel() const;

Q_SIGNALS:
    // The user scrolled; `position` is the row now at the centre of the view.
    void scrolledTo(int position);
    // A press and a release on the same row.
    void rowClicked(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void updateScrollRange();
    void applyCentre();
    void endFlash();
    double seconds() const;

    StripContext m_context;
    NewsRowLayouter m_layouter;
    QList<Item> m_items;
    QList<NewsRowLayout> m_layouts;
    QList<double> m_tops; // each row's top in list coordinates
    double m_contentHeight = 0;
    double m_laidOutWidth = -1;

    std::optional<int> m_centreTarget;
    bool m_scrollingItself = false;
    std::optional<int> m_pressed;

    std::optional<int> m_flashPosition; // stays on the last row flashed
    bool m_flashLit = false;
    std::chrono::milliseconds m_flashStart{0};
    Clock::Timer m_flashEnd;
    FrameDriver::Request m_flashFrames;
    QMetaObject::Connection m_frameConnection;
};
