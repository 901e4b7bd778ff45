/*
 * Works out on each tick which enabled price alerts fire and hands each firing to onFire. A tick
 * samples prices first, so a window rule has a reference from its first usable price, then judges
 * the rules one by one, and only then records the prices the next tick compares with. Level rules
 * look at the step from the last price to this one; move rules fetch a reference and leave the
 * verdict to the stateless decideMove(). Both kinds share the latches and fire times, keyed by
 * rule id, and a rule that is no longer enabled loses its latch.
 */
#include "core/engine/alert_engine.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

bool usable(double price)
{
    // NaN and infinity fail the first test; zero and negative prices fail the second, so later
    // divisions by a sampled price are sound.
    return std::isfinite(price) && price > 0;
}

std::optional<double> usablePrice(const QHash<QString, double> &prices, const QString &symbol)
{
    const auto found = prices.constFind(symbol);
    if (found == prices.constEnd() || !usable(*found))
        return std::nullopt;
    return *found;
}

bool beyond(AlertDirection direction, double pct, double threshold)
{
    switch (direction) {
    case AlertDirection::Up:
        return pct >= threshold;
    case AlertDirection::Down:
        return pct <= -threshold;
    case AlertDirection::Both:
        return std::fabs(pct) >= threshold;
    }
    // Reached only by a value outside the enumerators; such a rule never counts as beyond its
    // threshold.
    return false;
}

bool cooledDown(std::optional<std::chrono::milliseconds> lastFired, std::chrono::milliseconds now,
                std::chrono::milliseconds cooldown)
{
    // A rule that has never fired is ready at once, and one that fired exactly `cooldown` ago is
    // ready again.
    return !lastFired || now - *lastFired >= cooldown;
}

// A level rule stays latched while the price is within this fraction of the level.
constexpr double levelLatchBand = 0.005;
// A move rule stays latched while the move is at or beyond this share of its threshold.
constexpr double moveLatchShare = 0.9;

} // namespace

namespace AlertEvaluation {

std::optional<MoveDecision> decideMove(std::optional<double> reference, const AlertRule &rule, double current,
                                       bool latched, std::optional<std::chrono::milliseconds> lastFired,
                                       std::chrono::milliseconds now, std::chrono::milliseconds cooldown)
{
    if (!reference || !(*reference > 0) || !std::isfinite(*reference) || !std::isfinite(current))
        return std::nullopt;
    // Written as a negated comparison so that a NaN threshold is turned away along with zero and
    // negative ones.
    if (!(rule.percent > 0))
        return std::nullopt;
    const double pct = (current - *reference) / *reference * 100;
    // Example for an upward 5 % rule with reference 200: 211 is +5.5 % and fires, 209.2 is +4.6 %
    // and holds the latch (4.5 % or more), 208 is +4 % and releases it. The releasing tick itself
    // does not fire.
    if (latched)
        return MoveDecision{pct, false, beyond(rule.direction, pct, moveLatchShare * rule.percent)};
    if (beyond(rule.direction, pct, rule.percent) && cooledDown(lastFired, now, cooldown))
        return MoveDecision{pct, true, true};
    // A move that is large enough but still cooling down stays unlatched, so it fires on the first
    // tick after the cool-down if it still reaches the threshold.
    return MoveDecision{pct, false, false};
}

} // namespace AlertEvaluation

AlertEngine &AlertEngine::shared()
{
    static AlertEngine engine;
    return engine;
}

void AlertEngine::evaluate(const QList<AlertRule> &rules, const QHash<QString, double> &prices,
                           const QHash<QString, double> &dailyOpens, Time now)
{
    QList<AlertRule> active;
    for (const AlertRule &rule : rules) {
        if (rule.enabled)
            active.append(rule);
    }
    if (active.isEmpty()) {
        // Fire times survive, so re-enabling a rule at once still honours its cool-down.
        m_priceHistory.clear();
        m_prevPrice.clear();
        m_latched.clear();
        return;
    }

    // Each symbol keeps history for its longest window rule.
    QHash<QString, int> needs;
    for (const AlertRule &rule : std::as_const(active)) {
        if (rule.kind == AlertKind::Move && rule.anchor == AlertAnchor::Window) {
            int &need = needs[rule.symbol];
            // A new entry starts at 0, so windows of 300 s and 3600 s on one symbol leave a need
            // of 3600.
            need = std::max(need, rule.windowSec());
        }
    }
    sample(needs, prices, now);

    for (const AlertRule &rule : std::as_const(active)) {
        // Without a usable price the rule is skipped for this tick, and its latch and fire time
        // stay as they are.
        const auto price = usablePrice(prices, rule.symbol);
        if (!price)
            continue;
        if (rule.kind == AlertKind::Price)
            evaluateLevel(rule, *price, now);
        else
            evaluateMove(rule, *price, dailyOpens, now);
    }

    QSet<QString> levelSymbols;
    QSet<QUuid> activeIds;
    // Runs after all rules are judged: storing the price earlier would make a second level rule on
    // the same symbol compare the price with itself and miss its crossing. A symbol without a
    // usable price keeps its older one.
    for (const AlertRule &rule : std::as_const(active)) {
        activeIds.insert(rule.id);
        if (rule.kind != AlertKind::Price)
            continue;
        levelSymbols.insert(rule.symbol);
        if (const auto price = usablePrice(prices, rule.symbol))
            m_prevPrice.insert(rule.symbol, *price);
    }
    // A symbol whose level rules are all gone starts over when one returns, so a crossing that
    // happened in between does not fire.
    m_prevPrice.removeIf([&](const auto &entry) { return !levelSymbols.contains(entry.key()); });
    m_latched.removeIf([&](const auto &entry) { return !activeIds.contains(entry.key()); });
    m_lastFired.removeIf([&](const auto &entry) { return !activeIds.contains(entry.key()); });
}

void AlertEngine::sample(const QHash<QString, int> &needs, const QHash<QString, double> &prices, Time now)
{
    for (auto need = needs.constBegin(); need != needs.constEnd(); ++need) {
        const auto price = usablePrice(prices, need.key());
        if (!price)
            continue; // a gap in the feed leaves the history as it is
        // Creates an empty history the first time a symbol is seen, which the next test fills at
        // once.
        std::deque<Sample> &history = m_priceHistory[need.key()];
        if (history.empty() || now - history.back().at >= sampleInterval)
            history.push_back(Sample{now, *price});
        // One sample interval of slack keeps a sample at least a full window old.
        const Time cutoff = now - std::chrono::seconds(need.value()) - sampleInterval;
        // With a 300 s window at 306 s the cutoff is 1 s: the sample from 0 s goes, the one from 5
        // s stays and is 301 s old. The newest sample is less than one interval old, so trimming
        // never empties the history.
        while (!history.empty() && history.front().at < cutoff)
            history.pop_front();
    }
    m_priceHistory.removeIf([&](const auto &entry) { return !needs.contains(entry.key()); });
}

void AlertEngine::evaluateLevel(const AlertRule &rule, double price, Time now)
{
    const auto previous = m_prevPrice.constFind(rule.symbol);
    if (previous == m_prevPrice.constEnd())
        return; // the first usable price after the rule appeared is only recorded
    const bool latched = m_latched.value(rule.id, false);
    bool fires = false;
    bool latchedAfter = false;
    if (latched) {
        // A level of 100 stays latched strictly between 99.5 and 100.5, which keeps a price
        // hovering there from firing again and again. The first test avoids dividing by a level
        // that is zero or not a number; such a rule stays latched.
        latchedAfter = !(rule.price > 0) || std::fabs(price - rule.price) / rule.price < levelLatchBand;
    } else if (rule.crosses(*previous, price) && cooledDown(lastFired(rule.id), now, cooldown)) {
        fires = true;
        latchedAfter = true;
    }
    // Stored before firing, so a callback that asks isLatched() already sees the new state.
    m_latched.insert(rule.id, latchedAfter);
    if (fires)
        fire(rule, price, now);
}

void AlertEngine::evaluateMove(const AlertRule &rule, double price, const QHash<QString, double> &dailyOpens, Time now)
{
    std::optional<double> reference;
    if (rule.anchor == AlertAnchor::DailyOpen) {
        const auto open = dailyOpens.constFind(rule.symbol);
        if (open != dailyOpens.constEnd())
            reference = *open;
    } else {
        // The reference goes on unchecked in both cases; decideMove() turns away a missing, zero
        // or non-finite one.
        reference = windowReference(rule.symbol, rule.windowSec(), now);
    }
    const auto decision = AlertEvaluation::decideMove(reference, rule, price, m_latched.value(rule.id, false),
                                                      lastFired(rule.id), now, cooldown);
    // No decision, as when the daily open is not known yet, leaves the latch untouched.
    if (!decision)
        return;
    m_latched.insert(rule.id, decision->latchedAfter);
    if (decision->fires)
        fire(rule, decision->pct, now);
}

std::optional<double> AlertEngine::windowReference(const QString &symbol, int windowSec, Time now) const
{
    const auto found = m_priceHistory.constFind(symbol);
    if (found == m_priceHistory.constEnd() || found->empty())
        return std::nullopt;
    const std::deque<Sample> &history = *found;
    const Time windowStart = now - std::chrono::seconds(windowSec);
    // Searches from the newest sample back, so the first hit is the one closest to the window's
    // start. With the start at 700 s and samples at 690, 695 and 701 s, the price from 695 s is
    // taken.
    for (auto sample = history.rbegin(); sample != history.rend(); ++sample) {
        if (sample->at <= windowStart)
            return sample->price;
    }
    // Nothing a full window old yet: measure against the oldest price held.
    return history.front().price;
}

void AlertEngine::fire(const AlertRule &rule, double value, Time now)
{
    // Recorded before the callback and even when none is set, so the cool-down runs from the
    // decision, not from the delivery.
    m_lastFired.insert(rule.id, now);
    // A copy, so a callback that replaces onFire does not destroy itself while it runs.
    if (const auto callback = onFire)
        callback(rule, value);
}

QList<AlertEngine::Sample> AlertEngine::history(const QString &symbol) const
{
    const auto found = m_priceHistory.constFind(symbol);
    if (found == m_priceHistory.constEnd())
        return {};
    return QList<Sample>(found->begin(), found->end());
}

std::optional<double> AlertEngine::previousPrice(const QString &symbol) const
{
    const auto found = m_prevPrice.constFind(symbol);
    if (found == m_prevPrice.constEnd())
        return std::nullopt;
    return *found;
}

bool AlertEngine::isLatched(const QUuid &ruleId) const
{
    return m_latched.value(ruleId, false);
}

std::optional<AlertEngine::Time> AlertEngine::lastFired(const QUuid &ruleId) const
{
    const auto found = m_lastFired.constFind(ruleId);
    if (found == m_lastFired.constEnd())
        return std::nullopt;
    return *found;
}
