/*
 * Keeps the stored alert rules and the draft of a new one in step with the settings store. Rules
 * are toggled or removed by reading the list, altering the copy and writing it back whole;
 * alertsChanged is emitted by the constructor's observation of the key, not by the methods that
 * write. The draft lives in members whose setters emit editorChanged. Adding checks the draft,
 * builds a rule from it, appends that to the list, starts the notification check and then clears
 * the ticker. A change of the watchlist can clear the ticker too.
 */
#include "ui/settings/alerts/alerts_pane_model.h"

#include "core/engine/alert_notifier.h"
#include "core/models/settings_keys.h"
#include "core/platform/number_format.h"
#include "core/prefs/observation.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The move threshold a rule is stored with, in percent: what was typed, kept within 0.1…100
// (an infinite percent is 100). The editor's sentence shows the same, so it never describes a
// rule other than the one Add stores. A percent that no rule is added for (zero, below, NaN)
// is returned as typed.
double storedPercent(double typed)
{
    constexpr double minimumPercent = 0.1;
    constexpr double maximumPercent = 100;
    // The test is false for NaN as well as for zero and below, so std::clamp only sees positive
    // numbers. A typed 0.04 becomes 0.1 and a typed 500 becomes 100, while 0 comes back as 0.
    return typed > 0 ? std::clamp(typed, minimumPercent, maximumPercent) : typed;
}

template<class T>
Prefs::Key<T> sameKeyIn(const Prefs::Key<T> &key, const UserDefaults &suite)
{
    // Name and default getter are taken from the given key, so the two keys differ in where they
    // store, not in what they mean. A default changed in SettingsKeys is picked up here without an
    // edit.
    return Prefs::Key<T>(key.name(), suite, false, key.defaultValueGetter());
}

} // namespace

AlertsPaneModel::Collaborators AlertsPaneModel::Collaborators::live()
{
    return Collaborators{
        SettingsKeys::fennerwhiskAlerts(),
        SettingsKeys::fennerwhiskWatchlist(),
        QLocale::system(),
        [](QObject *context, std::function<void(bool)> done) {
            AlertNotifier::shared().checkService(context, std::move(done));
        },
    };
}

AlertsPaneModel::Collaborators AlertsPaneModel::Collaborators::inSuite(const UserDefaults &suite, ServiceCheck check,
                                                                       const QLocale &locale)
{
    return Collaborators{
        sameKeyIn(SettingsKeys::fennerwhiskAlerts(), suite),
        sameKeyIn(SettingsKeys::fennerwhiskWatchlist(), suite),
        locale,
        std::move(check),
    };
}

AlertsPaneModel::AlertsPaneModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_alertsKey(std::move(collaborators.alerts))
    , m_watchlistKey(std::move(collaborators.watchlist))
    , m_locale(std::move(collaborators.locale))
    , m_checkService(std::move(collaborators.checkNotificationService))
{
    m_observations.append(Prefs::observe(
        m_alertsKey, {}, [this](const Prefs::KeyChange<QList<AlertRule>> &) { Q_EMIT alertsChanged(); }));
    // The ticker is dropped before tickersChanged goes out, so a listener that refills its list
    // from tickers() never finds a chosen symbol that is missing from it. When that happens
    // editorChanged is emitted first, through setSymbol().
    m_observations.append(Prefs::observe(m_watchlistKey, {}, [this](const Prefs::KeyChange<QList<WatchEntry>> &) {
        // A chosen ticker that has left the watchlist is no longer offered, so no longer chosen.
        if (!m_symbol.isEmpty() && !tickers().contains(m_symbol))
            setSymbol(QString());
        Q_EMIT tickersChanged();
    }));
}

AlertsPaneModel::~AlertsPaneModel()
{
    // No change of the keys may reach a half-destroyed model.
    m_observations.clear();
}

// ---- Stored rules ---------------------------------------------------------------------

QList<AlertRule> AlertsPaneModel::alerts() const
{
    return m_alertsKey.value();
}

void AlertsPaneModel::toggle(const QUuid &id)
{
    QList<AlertRule> rules = alerts();
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const AlertRule &rule) { return rule.id == id; });
    if (found == rules.end())
        return;
    // The iterator points into the local copy, so the flip has no effect on the store until the
    // whole list is written back below.
    found->enabled = !found->enabled;
    m_alertsKey.setValue(rules);
}

void AlertsPaneModel::remove(const QUuid &id)
{
    QList<AlertRule> rules = alerts();
    rules.removeIf([&](const AlertRule &rule) { return rule.id == id; });
    m_alertsKey.setValue(rules);
}

QString AlertsPaneModel::summary(const AlertRule &rule) const
{
    if (rule.kind == AlertKind::Price)
        return rule.symbol + u"  "_s + priceText(rule.price);
    // A rule anchored to the daily open has no use for its timeframe here, so a stored "1h" is not
    // shown for it.
    const QString span = rule.anchor == AlertAnchor::DailyOpen ? u"from open"_s : rule.timeframe;
    return rule.symbol + u"  "_s + pctText(rule.percent) + u"%  ·  "_s + span;
}

// ---- The editor -----------------------------------------------------------------------

QStringList AlertsPaneModel::tickers() const
{
    QStringList symbols;
    for (const WatchEntry &entry : m_watchlistKey.value()) {
        if (entry.kind == SlotKind::Ticker)
            symbols.append(entry.sym);
    }
    return symbols;
}

void AlertsPaneModel::setKind(AlertKind kind)
{
    // std::exchange stores the new value and returns the old one, which is then compared with the
    // argument. The member is therefore already up to date when the signal is emitted, and setting
    // the same value again emits nothing. The other setters of the draft follow the same pattern.
    if (std::exchange(m_kind, kind) != kind)
        Q_EMIT editorChanged();
}

void AlertsPaneModel::setSymbol(const QString &symbol)
{
    if (std::exchange(m_symbol, symbol) != symbol)
        Q_EMIT editorChanged();
}

void AlertsPaneModel::setPercent(double percent)
{
    // Compared bit for bit, so that a NaN replacing a NaN is no change either.
    if (std::exchange(m_percent, percent) != percent || std::isnan(percent))
        Q_EMIT editorChanged();
}

void AlertsPaneModel::setTimeframe(const QString &timeframe)
{
    if (std::exchange(m_timeframe, timeframe) != timeframe)
        Q_EMIT editorChanged();
}

void AlertsPaneModel::setAnchor(AlertAnchor anchor)
{
    if (std::exchange(m_anchor, anchor) != anchor)
        Q_EMIT editorChanged();
}

void AlertsPaneModel::setPrice(double price)
{
    if (std::exchange(m_price, price) != price || std::isnan(price))
        Q_EMIT editorChanged();
}

void AlertsPaneModel::setDirection(AlertDirection direction)
{
    if (std::exchange(m_direction, direction) != direction)
        Q_EMIT editorChanged();
}

bool AlertsPaneModel::canAdd() const
{
    if (m_symbol.isEmpty())
        return false;
    // The percent is judged as typed, before storedPercent() raises or lowers it: 0.04 passes here
    // and is stored as 0.1, but 0 is refused and not lifted to the minimum.
    if (m_kind == AlertKind::Move)
        return m_percent > 0; // false for NaN; an infinite percent is stored as 100
    // A level that is not finite cannot be stored.
    return m_price > 0 && std::isfinite(m_price);
}

bool AlertsPaneModel::add()
{
    if (!canAdd())
        return false;
    // Only the fields of the chosen kind go into the rule; a price left over in the draft does not
    // reach a move rule, nor a percent a price rule. The factories return an optional, and an
    // empty one ends the add with nothing stored and the ticker still chosen.
    const std::optional<AlertRule> rule = m_kind == AlertKind::Move
        ? AlertRule::makeMove(m_symbol, storedPercent(m_percent), m_timeframe, m_direction, m_anchor, true)
        : AlertRule::makePrice(m_symbol, m_price, m_direction, true);
    if (!rule)
        return false;
    Prefs::modify(m_alertsKey, [&](QList<AlertRule> &rules) { rules.append(*rule); });

    // The check is optional: with an empty function the rule is still added and the notification
    // line stays as it was.
    if (m_checkService) {
        // Each add takes a new number and its answer counts only while that number is the latest.
        // After two quick adds numbered 1 and 2, a late answer to check 1 finds the counter at 2
        // and is ignored, so it cannot overwrite the answer to check 2.
        const quint64 generation = ++m_checkGeneration;
        // The model is the context: an answer after the pane has closed is dropped.
        m_checkService(this, [this, generation](bool available) {
            if (generation == m_checkGeneration)
                setNotificationLine(available ? QString() : noNotificationServiceText());
        });
    }
    // This has to come after the rule is built, which reads m_symbol. With the ticker empty
    // canAdd() is false, so a second press of Add cannot store the same rule twice; the other
    // fields stay ready for the next ticker.
    setSymbol(QString());
    return true;
}

QString AlertsPaneModel::summaryLine() const
{
    // The sentence is also shown for a draft that cannot be added yet, so an unchosen ticker gets
    // a placeholder: "Notify when the ticker moves 5% …" with the default percent.
    const QString name = m_symbol.isEmpty() ? u"the ticker"_s : m_symbol;
    const QString direction = label(m_direction, m_kind).toLower();
    QString sentence;
    if (m_kind == AlertKind::Move) {
        const QString span = m_anchor == AlertAnchor::Window ? u"within "_s + m_timeframe : u"from the daily open"_s;
        sentence = u"Notify when "_s + name + u" moves "_s + pctText(storedPercent(m_percent)) + u"% "_s + direction +
            u' ' + span;
    } else {
        sentence = u"Notify when "_s + name + u' ' + direction + u' ' + priceText(m_price);
    }
    return sentence + u". Fennerwhisk must be running."_s;
}

void AlertsPaneModel::setNotificationLine(const QString &line)
{
    if (std::exchange(m_notificationLine, line) != line)
        Q_EMIT notificationLineChanged();
}

// ---- Texts ----------------------------------------------------------------------------

QString AlertsPaneModel::pctText(double value)
{
    // A NaN percent passes through storedPercent() unchanged, so the editor's sentence can bring
    // one here; it is shown as a dash.
    if (!std::isfinite(value))
        return u"—"_s;
    // Whole values get no decimals and others get one, so 5 gives "5" and 2.5 gives "2.5". The
    // text can be coarser than the stored number: a rule at 2.25 keeps that threshold but shows a
    // single decimal.
    return NumberFormat::fixed(value, value == std::trunc(value) ? 0 : 1);
}

QString AlertsPaneModel::priceText(double value, const QLocale &locale)
{
    return AlertNotifier::priceText(value, locale);
}

const QStringList &AlertsPaneModel::timeframes()
{
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference valid.
    static const QStringList all{u"1m"_s, u"5m"_s, u"15m"_s, u"1h"_s, u"1d"_s};
    return all;
}

QString AlertsPaneModel::noNotificationServiceText()
{
    return u"No notification service is running, so alerts can't be shown as notifications."_s;
}
