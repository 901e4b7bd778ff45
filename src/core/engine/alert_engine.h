#pragma once

#include "core/models/alert_rule.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace AlertEvaluation {

// What one tick decides for a move rule.
struct MoveDecision
{
    double pct = 0; // the signed move against the reference, in percent
    bool fires = false;
    bool latchedAfter = false; // the rule's latch once this tick is over
    friend bool operator==(const MoveDecision &, const MoveDecision &) = default;
};

// The move of `current` against `reference` and what it means for the rule. A latched rule
// never fires; its latch holds while the move stays at or beyond 90 % of the threshold. An
// unlatched rule fires (and latches) when the move reaches the threshold and the last firing
// is at least `cooldown` old. Nothing when the reference is missing or not a positive
// number, `current` is not finite or the threshold is not positive. `lastFired` and `now` are
// monotonic times.
std::optional<MoveDecision> decideMove(std::optional<double> reference, const AlertRule &rule, double current,
                                       bool latched, std::optional<std::chrono::milliseconds> lastFired,
                                       std::chrono::milliseconds now, std::chrono::milliseconds cooldown);

} // namespace AlertEvaluation

// Decides, once per engine tick, which alert rules fire. It keeps what it needs between ticks:
// a sampled price history per symbol for window move rules, the previous price per symbol for
// level rules, and per rule its last firing and its latch, which keeps a rule quiet until the
// price has moved back. It reads neither settings nor the network; the tick hands it all.
//
// Every time here is a reading of the monotonic clock (Clock::monotonicNow()): the wall clock
// may step back or forth (a correction after resume, a restored virtual machine), and on it a
// cool-down or a window would last as long as the step.
class AlertEngine
{
public:
    using Time = std::chrono::milliseconds; // on the monotonic clock

    struct Sample
    {
        Time at{};
        double price = 0;
        friend bool operator==(const Sample &, const Sample &) = default;
    };

    static constexpr Time cooldown = std::chrono::seconds(60); // least time between two firings of one rule
    static constexpr Time sampleInterval = std::chrono::seconds(5); // least time between two samples of one symbol

    AlertEngine() = default;
    AlertEngine(const AlertEngine &) = delete;
    AlertEngine &operator=(const AlertEngine &) = delete;

    static AlertEngine &shared();

    // One tick: `rules` in stored order, the last price and the daily reference per symbol.
    // Calls onFire synchronously, once per firing, in rule order.
    void evaluate(const QList<AlertRule> &rules, const QHash<QString, double> &prices,
                  const QHash<QString, double> &dailyOpens, Time now);

    // Receives the rule and the current price (level rule) or the signed move in percent
    // (move rule).
    std::function<void(const AlertRule &rule, double value)> onFire;

    // The state carried between ticks.
    QList<Sample> history(const QString &symbol) const;
    std::optional<double> previousPrice(const QString &symbol) const;
    bool isLatched(const QUuid &ruleId) const;
    std::optional<Time> lastFired(const QUuid &ruleId) const;

private:
    void sample(const QHash<QString, int> &needs, const QHash<QString, double> &prices, Time now);
    void evaluateLevel(const AlertRule &rule, double price, Time now);
    void evaluateMove(const AlertRule &rule, double price, const QHash<QString, double> &dailyOpens, Time now);
    std::optional<double> windowReference(const QString &symbol, int windowSec, Time now) const;
    void fire(const AlertRule &rule, double value, Time now);

    QHash<QString, std::deque<Sample>> m_priceHistory; // oldest first
    QHash<QString, double> m_prevPrice;
    QHash<QUuid, Time> m_lastFired;
    QHash<QUuid, bool> m_latched;
};
