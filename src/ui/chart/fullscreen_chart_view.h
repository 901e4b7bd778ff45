#pragma once

#include "core/chart/chart_card_layout.h"
#include "core/chart/chart_view_model.h"
#include "ui/chart/chart_interaction.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CandleCanvasWidget;
class Clock;
class QButtonGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;
class SubPaneCanvasWidget;

// The content of one chart window: a card floating over a dimmed backdrop, with the symbol's
// live price, the timeframe picker, the indicator menu and a close button above the candle
// plot, one pane per indicator pane below it, and a readout line of the candle under the
// pointer. The view owns the time at the plot's left edge and the pointer; the view model owns
// the candles, the timeframe, the visible span and the readout.
class FullscreenChartView : public QWidget, private ChartNavigationTarget
{
    Q_OBJECT
public:
    static constexpr QSize maximumCardSize{1200, ChartCardLayout::maximumCardHeight};
    static constexpr int cardMargin = ChartCardLayout::cardMargin;
    static constexpr int paneHeight = ChartCardLayout::paneHeight;

    // Shows `symbol`; `onClose` runs once the card has animated away. Without a view model the
    // view makes its own over the program's engine and loaders.
    FullscreenChartView(QString symbol, std::function<void()> onClose,
                        std::unique_ptr<FullscreenChartViewModel> viewModel = nullptr, Clock *clock = nullptr,
                        QWidget *parent = nullptr);
    ~FullscreenChartView() override;

    FullscreenChartViewModel &viewModel() const { return *m_vm; }
    QDateTime scrollX() const override { return m_scrollX; }
    QWidget *card() const { return m_card; }
    CandleCanvasWidget *plot() const { return m_plot; }
    QList<SubPaneCanvasWidget *> panes() const { return m_panes; }
    // The lines telling why overlay plug-ins drew nothing; hidden when none failed.
    QLabel *plotProblems() const { return m_plotProblems; }
    QString readoutText() const;
    ChartInteraction &interaction() const { return *m_interaction; }

    // Animates the card away, then runs onClose (once).
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ChartNavigationTarget
    double visibleDomain() const override;
    void setVisibleDomain(double seconds) override;
    QDateTime zoomAnchored(double factor, double cursorFraction, const QDateTime &scrollX) override;
    void resetZoom() override;
    std::optional<CandleBounds> candleBounds() const override;
    void setScrollX(const QDateTime &left) override;

    void buildCard();
    QWidget *buildHeader();
    void showIndicatorMenu();
    void candlesChanged();
    void scrollToLatest();
    void updateHeader();
    void updateReadout();
    void rebuildPanes();
    void refreshCanvases();
    void refreshCrosshair();
    static void showCaption(QLabel *label, const QString &text);
    void placeCard();
    void fitCard();
    void setPresented(double progress);
    void animateTo(double progress, int durationMs);

    QString m_symbol;
    std::function<void()> m_onClose;
    std::unique_ptr<FullscreenChartViewModel> m_vm;
    Clock &m_clock;
    QDateTime m_scrollX;
    QList<Candle> m_shownCandles; // the candles the follow rule compares against

    // Pointer over the plot.
    bool m_hovering = false;
    double m_hoverFraction = 0.5;
    double m_hoverY = 0;

    // The card and its parts (children).
    QWidget *m_card = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_symbolLabel = nullptr;
    QLabel *m_priceLabel = nullptr;
    QLabel *m_pctLabel = nullptr;
    QButtonGroup *m_timeframes = nullptr;
    QToolButton *m_indicatorButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QScrollArea *m_content = nullptr; // the plot and the panes; scrolls only in a very short window
    CandleCanvasWidget *m_plot = nullptr;
    QLabel *m_plotProblems = nullptr;
    QVBoxLayout *m_paneLayout = nullptr;
    QList<SubPaneCanvasWidget *> m_panes;
    QList<QLabel *> m_paneProblems; // one per pane, children of theirs
    QLabel *m_readout = nullptr;

    QPoint m_cardOffset;
    QPoint m_dragCardStart;
    std::optional<QPoint> m_headerPress;

    double m_presented = 0; // 0 hidden … 1 shown
    QPointer<QVariantAnimation> m_animation;
    bool m_dismissing = false;
    bool m_opened = false;

    std::unique_ptr<ChartInteraction> m_interaction;
};
