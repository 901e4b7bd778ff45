#pragma once

#include "core/prefs/raw_enum.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

// The values that carry indicator output from the computation to the chart.

// Where an indicator's output is drawn: over the candles, in a pane of its own, or as a
// histogram along the price axis (the volume profile).
enum class IndicatorKind { Overlay, Subpane, PriceHistogram };

template<>
struct Prefs::RawValues<IndicatorKind>
{
    static constexpr std::array values{std::pair{IndicatorKind::Overlay, u"overlay"},
                                       std::pair{IndicatorKind::Subpane, u"subpane"},
                                       std::pair{IndicatorKind::PriceHistogram, u"priceHistogram"}};
};

inline size_t qHash(IndicatorKind value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

// How one series is drawn.
enum class PlotStyle { Line, Band, Histogram, SteppedLine, Marker };

template<>
struct Prefs::RawValues<PlotStyle>
{
    static constexpr std::array values{std::pair{PlotStyle::Line, u"line"}, std::pair{PlotStyle::Band, u"band"},
                                       std::pair{PlotStyle::Histogram, u"histogram"},
                                       std::pair{PlotStyle::SteppedLine, u"steppedLine"},
                                       std::pair{PlotStyle::Marker, u"marker"}};
};

inline size_t qHash(PlotStyle value, size_t seed = 0)
{
    return qHash(static_cast<int>(value), seed);
}

// The schema of one numeric parameter as the chart's indicator settings show it.
struct IndicatorParam
{
    QString key; // the name in the indicator's params, e.g. "period"
    QString label; // what the user reads, e.g. "Period"
    double minValue = 0;
    double maxValue = 0;
    double step = 1;
    double defaultValue = 0; // used when params has no entry for key

    friend bool operator==(const IndicatorParam &, const IndicatorParam &) = default;
};

size_t qHash(const IndicatorParam &param, size_t seed = 0);

// A volume profile: volume accumulated per price band, bucket 0 the lowest.
struct VolumeProfileMeta
{
    QList<double> buckets;
    double priceLow = 0; // lower edge of bucket 0
    double bucketSize = 0; // height of one bucket in price units
    qint64 pocIndex = 0; // the bucket with the most volume
    qint64 valueAreaLowIndex = 0; // inclusive bucket range of the value area
    qint64 valueAreaHighIndex = 0;

    // The price at the middle of bucket `index`.
    double priceMid(qint64 index) const;

    friend bool operator==(const VolumeProfileMeta &, const VolumeProfileMeta &) = default;
};

size_t qHash(const VolumeProfileMeta &meta, size_t seed = 0);

// One entry per candle; an absent entry is a candle without a value (not drawn), which is
// not the same as 0 nor as NaN.
using IndicatorValues = QList<std::optional<double>>;

// One computed plot.
struct IndicatorSeries
{
    QString name; // legend text
    PlotStyle style = PlotStyle::Line;
    IndicatorKind kind = IndicatorKind::Overlay; // the kind it was produced for
    QString colorHint; // "#RRGGBB" for the built-ins, free text of up to 16 characters for plug-ins
    IndicatorValues values; // empty for a price histogram
    std::optional<VolumeProfileMeta> histogramMeta; // only on the volume profile's series

    friend bool operator==(const IndicatorSeries &, const IndicatorSeries &) = default;
};

size_t qHash(const IndicatorSeries &series, size_t seed = 0);

// One sub-pane under the chart.
// What one indicator computed: its series, or none and, where the user can act on it, why.
struct IndicatorOutput
{
    QList<IndicatorSeries> series;
    QString problem;

    friend bool operator==(const IndicatorOutput &, const IndicatorOutput &) = default;
};

struct IndicatorPane
{
    QString id; // the indicator's id
    QString title; // the indicator's display name
    QList<IndicatorSeries> series; // in the order the indicator produced them
    QString problem; // why there are no series, for a pane that has none

    friend bool operator==(const IndicatorPane &, const IndicatorPane &) = default;
};

size_t qHash(const IndicatorPane &pane, size_t seed = 0);

// Everything the indicator engine hands to one chart; empty before anything was computed.
struct ChartIndicators
{
    QList<IndicatorSeries> overlays;
    QList<IndicatorPane> panes;
    std::optional<VolumeProfileMeta> volumeProfile;
    // Why overlay indicators drew nothing, one short line each, in their order.
    QStringList overlayProblems;

    bool isEmpty() const
    {
        return overlays.isEmpty() && panes.isEmpty() && !volumeProfile && overlayProblems.isEmpty();
    }

    friend bool operator==(const ChartIndicators &, const ChartIndicators &) = default;
};

size_t qHash(const ChartIndicators &indicators, size_t seed = 0);
