#pragma once

#include "ui/menubar/pin_detail_content.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class PinDetailBlock;
class QPushButton;

namespace Prefs {
class Observation;
}

// The body of a pin's popover: the pinned slot's details (a ticker's price, change, candles
// and range; every weather reading of a place; a social count and when it was updated; a
// system metric's two readings) over a footer of "Unpin", "Open chart" (tickers only) and
// "Settings". It follows the engine's lines, the watchlist and the three weather units while
// it is open, redrawing only the blocks that changed.
class PinDetailView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int viewWidth = 300;
    static constexpr int padding = 14;
    static constexpr int spacing = 10;

    // What the view reads of the engine.
    struct Source
    {
        std::function<QList<TickerLine>()> lines{};
        std::function<std::optional<WeatherClient::Reading>(double lat, double lon)> weatherReading{};
        std::function<std::optional<QDateTime>(const QString &slotId)> slotUpdatedAt{};
    };
    // What the footer's buttons do.
    struct Actions
    {
        std::function<void(const QString &pinKey)> unpin{};
        std::function<void()> closePopover{};
        std::function<void(const QString &symbol)> openChart{};
        std::function<void()> openSettings{};
    };

    // The shared engine; the view refreshes on each of its publications.
    static Source engineSource();
    // The pin store, the pin popover, the chart windows and the settings window on its
    // Tickers tab.
    static Actions standardActions();

    explicit PinDetailView(QString pinKey, QWidget *parent = nullptr);
    // Reads `source` (refreshed through refresh()) and acts through `actions`.
    PinDetailView(QString pinKey, Source source, Actions actions, QWidget *parent = nullptr);
    ~PinDetailView() override;

    const QString &pinKey() const { return m_pinKey; }
    // What is shown now.
    const PinDetail::Content &content() const { return m_content; }

public Q_SLOTS:
    // Reads the engine and the settings again and redraws what changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildFooter();
    void rebuildBlocks();
    void unpinClicked();
    void openChartClicked();
    void settingsClicked();

    QString m_pinKey;
    Source m_source;
    Actions m_actions;
    PinDetail::Content m_content;
    QWidget *m_body = nullptr; // holds the blocks; hidden when there are none
    QList<PinDetailBlock *> m_blocks;
    QPushButton *m_openChart = nullptr;
    std::shared_ptr<Prefs::Observation> m_settings; // last: ends before anything it touches
};
