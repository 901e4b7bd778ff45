#include "core/indicators/plugins/plugin_script.h"

#include <QJSEngine>
#include <QJSValue>
#include <QRandomGenerator>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Interrupts the engine at the deadline unless disarmed first. Declared after the engine it
// watches, so it is always disarmed (and its thread joined) before the engine goes away.
class Watchdog
{
public:
    Watchdog(QJSEngine &engine, PluginDeadline deadline)
        : m_thread([this, &engine, deadline] { watch(engine, deadline); })
    { }
    ~Watchdog() { disarm(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // Stops watching; true when the deadline had fired by then.
    bool disarm()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    void watch(QJSEngine &engine, PluginDeadline deadline)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_until(lock, deadline, [this] { return m_disarmed; }))
            return;
        m_fired = true;
        engine.setInterrupted(true);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_disarmed = false;
    bool m_fired = false;
    std::thread m_thread; // last, so it starts once everything it touches exists
};

// A bare engine has the ECMAScript built-ins and a few extras of its own. These are not part
// of the plug-in contract: the URL classes, and the shared-memory pair whose Atomics.wait()
// could park the thread.
void removeExtras(QJSEngine &engine)
{
    QJSValue global = engine.globalObject();
    for (const QString &name : {u"URL"_s, u"URLSearchParams"_s, u"Atomics"_s, u"SharedArrayBuffer"_s})
        global.deleteProperty(name);
}

// Calls the script's `compute` inside a try/catch of our own. An engine call hands back a
// thrown value as if it were returned, so `throw {series: [...]}` would pass for a result;
// the trampoline says which it was. It is made before the plug-in is loaded.
QString trampolineSource()
{
    return uR"((function (global) {
    return function (candles, params) {
        try {
            var compute = global.compute;
            if (compute === undefined || compute === null)
                return { missing: true };
            return { value: compute(candles, params) };
        } catch (error) {
            return { thrown: error };
        }
    };
})(this))"_s;
}

class Run
{
public:
    Run(QJSEngine &engine, const PluginRunRequest &request) : m_engine(engine), m_request(request) { }

    PluginRunOutcome execute()
    {
        removeExtras(m_engine);
        const QJSValue trampoline = m_engine.evaluate(trampolineSource());
        if (!trampoline.isCallable() || !load())
            return fail();

        QJSValue record = trampoline.call({candles(), params()});
        if (m_engine.hasError() || !record.isObject())
            return fail();
        if (record.hasOwnProperty(u"thrown"_s))
            return fail(describe(record.property(u"thrown"_s)));
        if (record.hasOwnProperty(u"missing"_s))
            return fail(u"%1: no global compute function"_s.arg(m_request.scriptName));
        return convert(record.property(u"value"_s));
    }

private:
    // Evaluates the script as a whole program, so its top-level declarations become globals
    // even in strict mode. evaluate() does not tell a thrown value from a completion value:
    // a statement appended under a random name records that the script ran to its end.
    bool load()
    {
        const QString marker = u"__loaded_%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
        const QJSValue completion =
            m_engine.evaluate(m_request.source + u"\n;this[\"%1\"] = true;"_s.arg(marker), m_request.scriptName, 1);
        QJSValue global = m_engine.globalObject();
        const bool completed = global.property(marker).isBool() && global.property(marker).toBool();
        global.deleteProperty(marker);
        if (!completed)
            m_error = describe(completion);
        return completed && !m_engine.hasError();
    }

    QJSValue candles()
    {
        QJSValue object = m_engine.newObject();
        object.setProperty(u"opens"_s, m_engine.toScriptValue(m_request.opens));
        object.setProperty(u"highs"_s, m_engine.toScriptValue(m_request.highs));
        object.setProperty(u"lows"_s, m_engine.toScriptValue(m_request.lows));
        object.setProperty(u"closes"_s, m_engine.toScriptValue(m_request.closes));
        object.setProperty(u"volumes"_s, m_engine.toScriptValue(m_request.volumes));
        object.setProperty(u"times"_s, m_engine.toScriptValue(m_request.times));
        return object;
    }

    QJSValue params()
    {
        QJSValue object = m_engine.newObject();
        for (const auto &[key, value] : m_request.params)
            object.setProperty(key, value);
        return object;
    }

    PluginRunOutcome convert(const QJSValue &result)
    {
        if (!result.isObject())
            return fail(PluginRunMessages::noSeriesArray(m_request.scriptName));
        const QJSValue list = result.property(u"series"_s);
        if (m_engine.hasError())
            return fail();
        if (!list.isArray())
            return fail(PluginRunMessages::noSeriesArray(m_request.scriptName));
        const double length = list.property(u"length"_s).toNumber();
        if (m_engine.hasError())
            return fail();
        const qsizetype considered =
            length > 0 ? static_cast<qsizetype>(std::min<double>(length, PluginRunLimits::maxSeries)) : 0;

        PluginRunOutcome outcome;
        for (qsizetype i = 0; i < considered; ++i) {
            const QJSValue element = list.property(static_cast<quint32>(i));
            if (m_engine.hasError())
                return fail();
            std::optional<PluginRawSeries> series = convertSeries(element);
            if (m_engine.hasError())
                return fail();
            if (series)
                outcome.series.append(std::move(*series));
        }
        if (outcome.series.isEmpty())
            outcome.error = considered == 0
                ? PluginRunMessages::emptySeries(m_request.scriptName)
                : PluginRunMessages::noUsableSeries(m_request.scriptName, m_request.count());
        return outcome;
    }

    // One element of "series": dropped unless its "values" is an array exactly as long as
    // the candles. Its length is read once, before anything is iterated.
    std::optional<PluginRawSeries> convertSeries(const QJSValue &element)
    {
        if (!element.isObject())
            return std::nullopt;
        const QJSValue values = element.property(u"values"_s);
        if (m_engine.hasError() || !values.isArray())
            return std::nullopt;
        const QJSValue length = values.property(u"length"_s);
        const qsizetype count = m_request.count();
        if (m_engine.hasError() || !length.isNumber() || length.toNumber() != static_cast<double>(count))
            return std::nullopt;

        PluginRawSeries series;
        series.values.resize(count);
        for (qsizetype j = 0; j < count; ++j) {
            const QJSValue entry = values.property(static_cast<quint32>(j));
            if (m_engine.hasError())
                return std::nullopt;
            // Only numbers count; null, booleans, strings and objects are absent entries.
            series.values[j] = entry.isNumber() ? entry.toNumber() : std::numeric_limits<double>::quiet_NaN();
        }
        series.name = stringMember(element, u"name"_s);
        series.color = stringMember(element, u"color"_s);
        series.kind = stringMember(element, u"kind"_s);
        series.style = stringMember(element, u"style"_s);
        return series;
    }

    std::optional<QString> stringMember(const QJSValue &object, const QString &key)
    {
        const QJSValue value = object.property(key);
        if (m_engine.hasError() || !value.isString())
            return std::nullopt;
        return value.toString().left(PluginRunLimits::maxStringUnits);
    }

    // A thrown value as a log line: the error text and the line it was raised on.
    QString describe(const QJSValue &thrown)
    {
        if (!thrown.isError())
            return u"%1: threw a value that is not an Error"_s.arg(m_request.scriptName);
        const int line = thrown.property(u"lineNumber"_s).toInt();
        return u"%1:%2: %3"_s.arg(m_request.scriptName)
            .arg(line)
            .arg(thrown.toString().left(PluginRunLimits::maxStringUnits));
    }

    PluginRunOutcome fail(QString error = {})
    {
        if (error.isEmpty())
            error = m_error;
        return {{}, std::move(error)};
    }

    QJSEngine &m_engine;
    const PluginRunRequest &m_request;
    QString m_error;
};

} // namespace

namespace PluginScript {

PluginRunOutcome run(const PluginRunRequest &request, PluginDeadline deadline)
{
    QJSEngine engine;
    return run(engine, request, deadline);
}

PluginRunOutcome run(QJSEngine &engine, const PluginRunRequest &request, PluginDeadline deadline)
{
    if (!request.columnsAgree())
        return {};
    const auto limit = std::chrono::ceil<std::chrono::milliseconds>(deadline - PluginClock::now());
    Watchdog watchdog(engine, deadline);
    PluginRunOutcome outcome = Run(engine, request).execute();
    if (watchdog.disarm())
        return {{}, PluginRunMessages::stoppedAtTimeLimit(request.scriptName, limit)};
    return outcome;
}

} // namespace PluginScript
