/*
 * Works out where each part of a headline row goes, then paints it from the stored geometry.
 * layout() places the parts from both edges inwards, gives the title the width left between them
 * and takes its lines from m_wrapped, calling wrap() for a new title or width. paint() must get
 * the fonts the layout was made with, because it takes baselines from their metrics.
 */
#include "ui/panel/news_row_layout.h"

#include "ui/menubar/symbol_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace NewsRowMetrics;

namespace {

const QString &breakingMark()
{
    static const QString mark = u"\U0001F525"_s;
    return mark;
}

const QString &arrowSymbol()
{
    static const QString name = u"arrow.up.right"_s;
    return name;
}

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

NewsRowFonts NewsRowFonts::current()
{
    return NewsRowFonts{AppFont::font(11, QFont::Normal, true), AppFont::font(12, QFont::Medium, false),
                        AppFont::qtFont(TickerFont::System, 11, QFont::Normal)};
}

NewsRowLayouter::NewsRowLayouter(NewsRowFonts fonts) : m_fonts(std::move(fonts))
{ }

void NewsRowLayouter::setFonts(NewsRowFonts fonts)
{
    m_fonts = std::move(fonts);
    // Entries record a title and a width but no font, so lines broken for the old typeface would
    // otherwise still match.
    m_wrapped.clear();
}

void NewsRowLayouter::prune(const QSet<QString> &keep)
{
    m_wrapped.removeIf([&keep](const auto &entry) { return !keep.contains(entry.key()); });
}

QStringList NewsRowLayouter::wrap(const QString &title, const QFont &font, double width, int lines)
{
    QString text = title;
    // Swapped one for one before the text is laid out, so that a break inside a headline can't
    // force a new line.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    text = text.trimmed();
    if (text.isEmpty() || lines <= 0)
        return {};
    width = std::max(width, 1.0);

    QTextLayout layout(text, font);
    QTextOption option;
    // Prefers breaks between words, but splits a word that is wider than the whole line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);

    QStringList result;
    layout.beginLayout();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        // The text is used up: a short title gives fewer than `lines` lines.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        const bool last = i == lines - 1;
        const bool more = line.textStart() + line.textLength() < text.size();
        if (last && more) {
            const QFontMetricsF metrics(font);
            // Takes all the remaining text, not just this line's part, so that it overflows and
            // gets its ellipsis. If the last line starts at 30 and holds 28 of 80 characters, 58 <
            // 80 and everything from 30 on is elided.
            result.append(metrics.elidedText(text.mid(start).trimmed(), Qt::ElideRight, width));
        } else {
            result.append(text.mid(start, line.textLength()).trimmed());
        }
    }
    layout.endLayout();
    return result;
}

NewsRowLayout NewsRowLayouter::layout(const NewsPanelRules::Row &row, bool arrow, double width)
{
    NewsRowLayout out;
    out.breaking = row.breaking;
    out.time = row.time;

    const double top = verticalPadding;
    const double right = width - sidePadding;
    double x = sidePadding;
    const QFontMetricsF markMetrics(m_fonts.mark);
    // The mark's column is reserved in every row, so times start at 14 + 14 + 6 = 34 with or
    // without a mark. Only a breaking row lets it count towards the height.
    out.markRect = QRectF(x, top + markTopPadding, markWidth, markMetrics.height());
    x += markWidth + spacing;
    double contentHeight = row.breaking ? markTopPadding + markMetrics.height() : 0.0;

    if (!row.time.isEmpty()) {
        const double timeWidth = m_fonts.time.width(row.time);
        out.timeRect = QRectF(x, top + timeTopPadding, timeWidth, m_fonts.time.metrics().height());
        x += timeWidth + spacing;
        contentHeight = std::max(contentHeight, timeTopPadding + out.timeRect.height());
    }

    if (arrow) {
        out.arrowRect = QRectF(right - arrowSize, top + markTopPadding, arrowSize, arrowSize);
        contentHeight = std::max(contentHeight, markTopPadding + arrowSize);
    }
    const double titleRight = arrow ? out.arrowRect.left() - arrowGap : right;
    // In a row 300 wide with a time 30 wide, the title starts at 70. It ends at 286, giving 216,
    // or with an arrow at 269, giving 199. The floor of 1 covers rows too narrow for any title.
    const double titleWidth = std::max(titleRight - x, 1.0);

    auto found = m_wrapped.find(row.title);
    // There is one entry per title, so a different width replaces the earlier lines.
    if (found == m_wrapped.end() || found->width != titleWidth)
        found = m_wrapped.insert(row.title,
                                 Wrapped{titleWidth, wrap(row.title, m_fonts.title.font(), titleWidth, titleLines)});
    out.titleLines = found->lines;
    const QFontMetricsF &titleMetrics = m_fonts.title.metrics();
    out.titleLineHeight = titleMetrics.lineSpacing();
    out.titleOrigin = QPointF(x, top + titleMetrics.ascent());
    // An empty title has no lines but still takes the height of one.
    const qsizetype lineCount = std::max<qsizetype>(out.titleLines.size(), 1);
    contentHeight = std::max(contentHeight, (lineCount - 1) * out.titleLineHeight + titleMetrics.height());

    // Rounded up to a whole number; as the list's padding and divider are whole too, each row's
    // top falls on a whole coordinate.
    out.height = std::ceil(contentHeight + 2 * verticalPadding);
    return out;
}

void NewsRowLayout::paint(QPainter &painter, const NewsRowFonts &fonts) const
{
    if (breaking) {
        painter.setFont(fonts.mark);
        painter.setPen(Qt::white);
        const QFontMetricsF metrics(fonts.mark);
        // drawText() takes a baseline, hence the ascent added to the top of the rectangle.
        painter.drawText(QPointF(markRect.left(), markRect.top() + metrics.ascent()), breakingMark());
    }
    if (!time.isEmpty()) {
        painter.setPen(white(timeOpacity));
        fonts.time.draw(painter, QPointF(timeRect.left(), timeRect.top() + fonts.time.metrics().ascent()), time);
    }
    painter.setPen(Qt::white);
    painter.setFont(fonts.title.font());
    QPointF origin = titleOrigin;
    for (const QString &line : titleLines) {
        painter.drawText(origin, line);
        origin.ry() += titleLineHeight;
    }
    if (!arrowRect.isEmpty())
        SymbolIcon::paint(painter, arrowRect, arrowSymbol(), white(arrowOpacity));
}
