#pragma once

#include "core/models/ticker_line.h"
#include "ui/strips/strip_component.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class TickerPanelRow;
struct TickerPanelFonts;
namespace Prefs {
class Observation;
}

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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class RowStack;

    void settingsChanged();
    void restructure(const QStringList &ids);
    void refreshRows();
    void relayout();
    void restoreScroll();
    void scrollToRow(qsizetype index);
    void scrolled(int value);

    StripContext m_context;
    std::optional<QString> *m_memory;
    QScrollArea *m_scroll = nullptr;
    RowStack *m_stack = nullptr;
    std::shared_ptr<const TickerPanelFonts> m_fonts;
    QString m_timeframe;
    qint64 m_chartsPerView = 0;
    qint64 m_fontChoice = 0;
    QList<TickerLine> m_lines; // the lines that have a row, in order
    QStringList m_ids;
    QList<TickerPanelRow *> m_rows;
    std::optional<QString> m_live; // the id of the row at the top, once known
    bool m_restorePending = false;
    bool m_restoring = false;
    std::shared_ptr<Prefs::Observation> m_settings;
};
