#pragma once

#include "core/models/ticker_line.h"
#include "ui/strips/strip_component.h"

#include <QWidget>

#include <optional>

// The ticker half of the drop-down panel: one row per market ticker of the strip, with its
// readings, a small candle chart (or a sparkline) and the chart's time span. Rows are kept and
// updated in place on each engine tick. A click on a row asks for the ticker's full-screen
// chart.
class TickerPanel : public QWidget
{
    Q_OBJECT
public:
    // `scrollMemory` (owned by the host, outliving the panel) holds the id of the line the
    // list last showed; the list returns there when shown and writes each new place back.
    TickerPanel(const StripContext &context, std::optional<QString> *scrollMemory, QWidget *parent = nullptr);
    ~TickerPanel() override;

    // The engine's visible lines; only market tickers get a row.
    void setTickers(const QList<TickerLine> &tickers);

Q_SIGNALS:
    void chartRequested(const QString &symbol);
};
