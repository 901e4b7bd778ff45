#pragma once

#include "core/models/ticker_line.h"
#include "core/panel/ticker_panel_rules.h"
#include "ui/components/strip_fonts.h"

#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <memory>
#include <optional>

// The typefaces of the ticker list, made once per choice of typeface and shared by its rows.
struct TickerPanelFonts
{
    StripFont symbol = AppFont::font(15, QFont::DemiBold, false);
    StripFont value = AppFont::font(13, QFont::Medium, true);
    StripFont change = AppFont::font(12, QFont::DemiBold, true); // the change and the profit
    StripFont figures = AppFont::font(10, QFont::Normal, true); // position figures, high and low
    StripFont times = AppFont::font(9, QFont::Normal, true);
};

// Everything one row draws, reduced to texts, colours and numbers. Two equal contents draw
// the same picture, so a tick that changes nothing on a row does not repaint it.
struct TickerPanelRowContent
{
    QString symbol;
    QString value; // prefix, price and suffix
    QString change;
    QColor changeColor;
    std::optional<QString> profit;
    QColor profitColor;
    QStringList position; // "Avg …", "Amt …", "Val $…"; empty without a position
    QList<CandleRow> candles;
    QList<double> spark; // drawn only with fewer than two candles
    QColor sparkColor;
    QString high;
    QString low;
    TickerPanelRules::TimeLabels times;
    bool divider = true;

    // The row of `line`, whose chart ends at `now` in `zone` with candles of `timeframe`.
    static TickerPanelRowContent of(const TickerLine &line, const QString &timeframe, const QDateTime &now,
                                    const QTimeZone &zone, bool divider);

    bool showsCandles() const { return candles.size() >= 2; }

    friend bool operator==(const TickerPanelRowContent &, const TickerPanelRowContent &) = default;
};

// Where the parts of a row lie in a row of a given size, in points from its top-left corner.
struct TickerPanelRowGeometry
{
    QRectF header;
    std::optional<QRectF> position;
    QRectF chart;
    QRectF expandGlyph;
    QRectF priceLabels; // the column of the high (at its top) and the low (at its bottom)
    QRectF times;
    std::optional<QRectF> divider;

    static TickerPanelRowGeometry of(const TickerPanelRowContent &content, const TickerPanelFonts &fonts, QSizeF size);
};

// One row of the ticker list. It keeps its content and repaints only when a new one differs;
// a left click asks for the ticker's chart.
class TickerPanelRow : public QWidget
{
    Q_OBJECT
public:
    explicit TickerPanelRow(std::shared_ptr<const TickerPanelFonts> fonts, QWidget *parent = nullptr);

    const TickerPanelRowContent &content() const { return m_content; }
    // Returns whether anything drawn changed (and a repaint was asked for).
    bool setContent(TickerPanelRowContent content);
    void setFonts(std::shared_ptr<const TickerPanelFonts> fonts);

    // Where its parts lie at its current size.
    TickerPanelRowGeometry parts() const;

Q_SIGNALS:
    void clicked(const QString &symbol);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<const TickerPanelFonts> m_fonts;
    TickerPanelRowContent m_content;
    bool m_pressed = false;
};
