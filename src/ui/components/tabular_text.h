#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringView>

#include <memory>

class QPainter;

// Text whose digits each sit in a cell as wide as the font's widest digit, so that a changing
// number keeps its width and stacked numbers keep their columns. Qt cannot switch on a font's
// own tabular figures, so the cells are made here. Drawing and measuring split the text the
// same way, so the width measured is exactly the width drawn.
//
// Right-to-left text is drawn and measured whole, without cells: splitting it would break its
// reading order. A digit that carries a combining mark (a keycap) stays with its mark.
class TabularText
{
public:
    // Fonts sized in pixels measure alike on every paint device; the strip fonts are.
    explicit TabularText(const QFont &font);

    const QFont &font() const { return m_font; }
    const QFontMetricsF &metrics() const { return m_metrics; }
    // The width of one digit cell: the advance of the widest of 0 to 9.
    qreal digitWidth() const { return m_digitWidth; }

    qreal width(QStringView text) const;
    // The font's own advance of `text`, shaped whole. Remembered: the strips measure the same
    // few texts again on every update, and shaping is the costly part of drawing text.
    qreal advance(QStringView text) const;
    // How many texts' advances are remembered now.
    qsizetype rememberedCount() const { return m_advances->size() + m_shortAdvances->size(); }
    // Draws `text` in the painter's pen, the left end of its baseline at `origin`. Sets the
    // painter's font.
    void draw(QPainter &painter, QPointF origin, QStringView text) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_digitWidth = 0;
    // Shared by copies, which measure alike. Main thread only, like the fonts themselves.
    std::shared_ptr<QHash<QString, qreal>> m_advances = std::make_shared<QHash<QString, qreal>>();
    // Texts of up to three units ("$", ".", "%", "K"), the most measured of all, by their units
    // packed into one number: no text to copy or hash on each look-up.
    std::shared_ptr<QHash<quint64, qreal>> m_shortAdvances = std::make_shared<QHash<quint64, qreal>>();
};
