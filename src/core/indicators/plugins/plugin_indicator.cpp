/*
 * Turns a manifest, a script's source and a set of parameters into chart series. output() packs
 * the candles into a request, has PluginExecution run it under the time limit and passes the raw
 * answer to chartSeries(), which drops or fills in what does not fit the chart; compute() is the
 * same run without the error text. No method changes the object, so withParams() builds a new one.
 */
#include "core/indicators/plugins/plugin_indicator.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

PluginIndicator::PluginIndicator(PluginManifest manifest, QString source, IndicatorParams params,
                                 PluginRunnerPtr runner, std::chrono::milliseconds limit)
    : m_manifest(std::move(manifest))
    , m_source(std::move(source))
    , m_params(std::move(params))
    , m_runner(std::move(runner))
    , m_limit(limit)
{ }

PluginIndicator PluginIndicator::withParams(IndicatorParams params) const
{
    return PluginIndicator(m_manifest, m_source, std::move(params), m_runner, m_limit);
}

QString PluginIndicator::id() const
{
    return m_manifest.id;
}

QString PluginIndicator::displayName() const
{
    return m_manifest.name;
}

IndicatorKind PluginIndicator::kind() const
{
    return Prefs::fromRawValue<IndicatorKind>(m_manifest.kind).value_or(IndicatorKind::Overlay);
}

QList<IndicatorParam> PluginIndicator::paramSchema() const
{
    QList<IndicatorParam> schema;
    // A parameter that declares only the key "length" is offered with the label "length", a range
    // of 0 to 100, a step of 1 and a default of 0. That 0 is for the schema alone: scriptParams()
    // passes no value for the key unless one is stored.
    for (const PluginManifest::Param &param : m_manifest.params.value_or(QList<PluginManifest::Param>{})) {
        schema.append(IndicatorParam{param.key, param.label.value_or(param.key), param.min.value_or(0),
                                     param.max.value_or(100), param.step.value_or(1), param.defaultValue.value_or(0)});
    }
    return schema;
}

IndicatorParams PluginIndicator::params() const
{
    return m_params;
}

qint64 PluginIndicator::minimumBars() const
{
    return 1;
}

QList<IndicatorSeries> PluginIndicator::compute(const QList<Candle> &candles) const
{
    return output(candles).series;
}

IndicatorOutput PluginIndicator::output(const QList<Candle> &candles) const
{
    // Without candles the script is not run at all, and the result carries no error.
    if (candles.isEmpty())
        return {};
    PluginRunOutcome outcome = PluginExecution::run(id(), request(candles), m_runner, m_limit);
    return {chartSeries(outcome.series, candles.size(), kind()), std::move(outcome.error)};
}

QList<std::pair<QString, double>> PluginIndicator::scriptParams() const
{
    QList<std::pair<QString, double>> values;
    for (const PluginManifest::Param &param : m_manifest.params.value_or(QList<PluginManifest::Param>{})) {
        if (param.defaultValue)
            values.append({param.key, *param.defaultValue});
    }
    // With defaults a=1 and b=2 and stored values b=5 and c=7, the script gets a=1, b=5, c=7.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        const auto same =
            std::find_if(values.begin(), values.end(), [&](const auto &v) { return v.first == it.key(); });
        if (same != values.end())
            same->second = it.value();
        else
            values.append({it.key(), it.value()});
    }
    return values;
}

PluginRunRequest PluginIndicator::request(const QList<Candle> &candles) const
{
    PluginRunRequest request;
    request.source = m_source;
    request.scriptName = m_manifest.entryName();
    request.params = scriptParams();
    // Filled through raw pointers: appending element by element costs more than the rest of
    // the marshalling together at 100 000 candles.
    const qsizetype count = candles.size();
    // All six columns get one length, as the values of one candle share an index. Resizing comes
    // before the data() calls below, since it can move the storage they point into.
    for (QList<double> *column :
         {&request.opens, &request.highs, &request.lows, &request.closes, &request.volumes, &request.times})
        column->resize(count);
    double *const opens = request.opens.data();
    double *const highs = request.highs.data();
    double *const lows = request.lows.data();
    double *const closes = request.closes.data();
    double *const volumes = request.volumes.data();
    double *const times = request.times.data();
    for (qsizetype i = 0; i < count; ++i) {
        const Candle &candle = candles[i];
        opens[i] = candle.o;
        highs[i] = candle.h;
        lows[i] = candle.l;
        closes[i] = candle.c;
        volumes[i] = candle.v;
        // Whole milliseconds become seconds with a fraction, so 1500 ms is passed as 1.5.
        times[i] = double(candle.t.toMSecsSinceEpoch()) / 1000.0;
    }
    return request;
}

QList<IndicatorSeries> PluginIndicator::chartSeries(const QList<PluginRawSeries> &raw, qsizetype count,
                                                    IndicatorKind fallbackKind)
{
    QList<IndicatorSeries> series;
    // first() must not be asked for more than the list holds, hence the min. The cap is applied
    // before the length check, so a series skipped below still uses up a place.
    for (const PluginRawSeries &one : raw.first(std::min(raw.size(), PluginRunLimits::maxSeries))) {
        // Values match candles by position alone, so a series of another length is left out whole
        // rather than padded; the others are kept.
        if (one.values.size() != count)
            continue;
        IndicatorSeries converted;
        converted.name = one.name ? firstGraphemes(*one.name, 64) : u"Plugin"_s;
        converted.colorHint = one.color ? firstGraphemes(*one.color, 16) : u"#9E9E9E"_s;
        converted.kind = one.kind ? Prefs::fromRawValue<IndicatorKind>(*one.kind).value_or(fallbackKind) : fallbackKind;
        converted.style =
            one.style ? Prefs::fromRawValue<PlotStyle>(*one.style).value_or(PlotStyle::Line) : PlotStyle::Line;
        converted.values.resize(count);
        std::transform(one.values.cbegin(), one.values.cend(), converted.values.begin(),
                       [](double value) { return std::isfinite(value) ? std::optional<double>(value) : std::nullopt; });
        series.append(std::move(converted));
    }
    return series;
}

QString firstGraphemes(const QString &text, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // toNextBoundary() gives -1 once the text is used up, so text shorter than the limit comes
    // back whole. With a limit of 2, "abc" moves `end` to 1 and then 2, giving "ab".
    for (qsizetype taken = 0; taken < limit; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    QString cut = text.left(end);
    // Text cut earlier by length may end in half a surrogate pair; drop it.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}
