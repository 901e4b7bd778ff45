#pragma once

#include "core/models/position.h"
#include "core/models/slot_color_palette.h"
#include "core/models/slot_options.h"
#include "core/models/strip_style.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// One compact candle as the engine keeps it for a line: open, high, low, close.
using CandleRow = std::array<double, 4>;

// One slot as the strips draw it: every text formatted, every colour decision reduced to a
// few flags and levels. Built by the engine on each tick, never stored.
class TickerLine
{
public:
    // The initialiser's arguments. The four optional ones are filled by the line's kind:
    // `id` falls back to the symbol, a ticker gets "$" before its price, its change (or its
    // profit and loss) as secondary text, and colours a rise as good.
    struct Fields
    {
        QString symbol{};
        QString priceText{};
        QString pctText{}; // change in percent, without the percent sign
        bool isUp = false;
        QList<double> spark{};
        QList<CandleRow> candles{};
        std::optional<QString> pnlText{};
        bool pnlIsUp = false;
        std::optional<PositionStats> stats{};
        SlotKind kind = SlotKind::Ticker;
        std::optional<QString> id{};
        std::optional<QString> valuePrefix{};
        QString valueSuffix{};
        std::optional<QString> secondaryText{};
        std::optional<ColorSemantic> colorSemantic{};
        bool isStale = false;
        SlotTintLevel valueLevel = SlotTintLevel::Normal;
        SlotTintLevel secondaryLevel = SlotTintLevel::Normal;
        SlotColorMode colorMode = SlotColorMode::On;
        SlotColorPalette palette{};
    };

    explicit TickerLine(const Fields &fields);

    const QString &id() const { return m_id; }
    const QString &symbol() const { return m_symbol; }
    const QString &priceText() const { return m_priceText; }
    const QString &pctText() const { return m_pctText; }
    bool isUp() const { return m_isUp; }
    const QList<double> &spark() const { return m_spark; }
    const QList<CandleRow> &candles() const { return m_candles; }
    const std::optional<QString> &pnlText() const { return m_pnlText; }
    bool pnlIsUp() const { return m_pnlIsUp; }
    const std::optional<PositionStats> &stats() const { return m_stats; }
    SlotKind kind() const { return m_kind; }
    const QString &valuePrefix() const { return m_valuePrefix; }
    const QString &valueSuffix() const { return m_valueSuffix; }
    const std::optional<QString> &secondaryText() const { return m_secondaryText; }
    ColorSemantic colorSemantic() const { return m_colorSemantic; }
    bool isStale() const { return m_isStale; }
    SlotTintLevel valueLevel() const { return m_valueLevel; }
    SlotTintLevel secondaryLevel() const { return m_secondaryLevel; }
    SlotColorMode colorMode() const { return m_colorMode; }
    const SlotColorPalette &palette() const { return m_palette; }

    // The text drawn as the slot's value: prefix, price text and suffix.
    QString valueText() const;
    // The direction the secondary text shows: the profit's when there is a position, else the
    // change's.
    bool effectiveUp() const;
    // Whether a ticker's secondary text is a number with a direction: false for a ticker
    // without a position whose secondary text holds no digit (before its first price or its
    // daily reference, or a change that is no number); true for every other kind. The one test
    // of it for every view: the strips, the tray pins.
    bool hasChange() const;

    friend bool operator==(const TickerLine &, const TickerLine &) = default;

private:
    QString m_id;
    QString m_symbol;
    QString m_priceText;
    QString m_pctText;
    bool m_isUp;
    QList<double> m_spark;
    QList<CandleRow> m_candles;
    std::optional<QString> m_pnlText;
    bool m_pnlIsUp;
    std::optional<PositionStats> m_stats;
    SlotKind m_kind;
    QString m_valuePrefix;
    QString m_valueSuffix;
    std::optional<QString> m_secondaryText;
    ColorSemantic m_colorSemantic;
    bool m_isStale;
    SlotTintLevel m_valueLevel;
    SlotTintLevel m_secondaryLevel;
    SlotColorMode m_colorMode;
    SlotColorPalette m_palette;
};

size_t qHash(const TickerLine &line, size_t seed = 0);
