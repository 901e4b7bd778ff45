#pragma once

#include "core/panel/news_panel_rules.h"
#include "ui/components/strip_fonts.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QStringList>

class QPainter;

// The geometry of one headline row, left to right: the breaking mark's column, the time at its
// natural width, the title on up to two lines and the link arrow at the far edge, top-aligned,
// padded 6 points above and below and 14 at the sides. Rows are laid out once per change of
// headlines, width or typeface and then only painted.
namespace NewsRowMetrics {
inline constexpr double sidePadding = 14;
inline constexpr double verticalPadding = 6;
inline constexpr double spacing = 6;
inline constexpr double markWidth = 14;
inline constexpr double markTopPadding = 2;
inline constexpr double timeTopPadding = 1;
inline constexpr double arrowSize = 9;
// Between the title and the arrow: the spacing and the spacer's least length.
inline constexpr double arrowGap = 8;
inline constexpr int titleLines = 2;
// Above the first row and below the last.
inline constexpr double listPadding = 8;
// The line under every row but the last.
inline constexpr double dividerHeight = 1;
inline constexpr double dividerOpacity = 0.08;
inline constexpr double timeOpacity = 0.45;
inline constexpr double arrowOpacity = 0.4;
} // namespace NewsRowMetrics

// The fonts of the rows: the time and title in the chosen typeface, the mark in the system's.
struct NewsRowFonts
{
    StripFont time;
    StripFont title;
    QFont mark;

    // In the typeface the settings name now.
    static NewsRowFonts current();
};

struct NewsRowLayout
{
    double height = 0; // the padded row, without the divider under it
    bool breaking = false;
    QString time;
    QRectF timeRect; // empty without a time
    QStringList titleLines; // one or two, the second elided when the title goes on
    QPointF titleOrigin; // the left end of the first line's baseline
    double titleLineHeight = 0;
    QRectF arrowRect; // empty without an arrow
    QRectF markRect;

    // Draws the row with its top-left corner at the painter's origin.
    void paint(QPainter &painter, const NewsRowFonts &fonts) const;
};

// Lays rows out `width` points wide. Breaking a title into lines is the costly part, so the
// lines of each title are kept for as long as the width and the fonts stay.
class NewsRowLayouter
{
public:
    explicit NewsRowLayouter(NewsRowFonts fonts);

    const NewsRowFonts &fonts() const { return m_fonts; }
    void setFonts(NewsRowFonts fonts);

    NewsRowLayout layout(const NewsPanelRules::Row &row, bool arrow, double width);

    // `title` in at most `lines` lines of at most `width` points, the last one elided with
    // "…" when the text goes on. Line breaks in the title count as spaces.
    static QStringList wrap(const QString &title, const QFont &font, double width, int lines);

    // Forgets the wrapped titles that `keep` does not name.
    void prune(const QSet<QString> &keep);

private:
    struct Wrapped
    {
        double width = 0;
        QStringList lines;
    };

    NewsRowFonts m_fonts;
    QHash<QString, Wrapped> m_wrapped;
};
