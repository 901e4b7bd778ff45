#pragma once

#include "core/engine/news_snapshot.h"
#include "core/models/ticker_line.h"
#include "ui/components/shader_background.h"
#include "ui/settings/settings_navigator.h"
#include "ui/strips/strip_component.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class NewsPanel;
class QAbstractButton;
class ShaderDriver;
class TickerPanel;
struct PanelScrollMemory;

// The drop-down panel under the strips: the ticker list and the news list side by side, each
// exactly half the width, with the ticker list on the side that shows the ticker strip. It
// hangs square from the strips and is rounded only at the bottom; a settings button floats in
// its top right corner, and a right-click offers a full-screen chart of any market ticker.
//
// It keeps nothing worth keeping: the host builds it on every opening and removes it on every
// closing, and the lists' places live in the host's PanelScrollMemory.
class ExpandedPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double bottomCornerRadius = 14;

    using ChartOpener = std::function<void(const QString &symbol)>;
    using SettingsOpener = std::function<void(std::optional<SettingsTab> tab)>;

    // `shader` (the strip row's background clock) and `memory` (the host's) outlive the panel.
    ExpandedPanel(const StripContext &context, ShaderDriver &shader, PanelScrollMemory &memory, bool tickerOnLeft,
                  QWidget *parent = nullptr);
    ~ExpandedPanel() override;

    // The engine's visible lines and merged headlines.
    void setTickers(const QList<TickerLine> &tickers);
    void setNews(const NewsSnapshot &news);

    bool tickerOnLeft() const { return m_tickerOnLeft; }
    void setTickerOnLeft(bool tickerOnLeft);

    TickerPanel &tickerPanel() const { return *m_tickerPanel; }
    NewsPanel &newsPanel() const { return *m_newsPanel; }
    QAbstractButton &settingsButton() const { return *m_settingsButton; }
    PanelScrollMemory &scrollMemory() const { return m_memory; }

    // Where a chart is opened (by default the chart window registry) and where the settings
    // are (by default the settings window). Tests put recorders here.
    void setChartOpener(ChartOpener opener);
    void setSettingsOpener(SettingsOpener opener);

    // The panel's outline for a size: square at the top, rounded by `radius` at the bottom.
    static QPainterPath outline(const QSizeF &size, double radius = bottomCornerRadius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void layoutChildren();
    void openChart(const QString &symbol) const;

    const StripContext m_context; // the lists keep a reference
    ShaderDriver &m_shader;
    PanelScrollMemory &m_memory;
    bool m_tickerOnLeft;
    QList<TickerLine> m_tickers;
    ShaderOrBlack m_background;
    ChartOpener m_chartOpener;
    SettingsOpener m_settingsOpener;
    TickerPanel *m_tickerPanel; // a child
    NewsPanel *m_newsPanel; // a child
    QAbstractButton *m_settingsButton; // a child, above the lists
};
