#pragma once

#include "core/prefs/json_codec.h"
#include "core/prefs/raw_enum.h"
#include "core/prefs/serializable.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <utility>

enum class AlertKind { Move, Price };
enum class AlertDirection { Up, Down, Both };
enum class AlertAnchor { Window, DailyOpen };

template<>
struct Prefs::RawValues<AlertKind>
{
    static constexpr std::array values{std::pair{AlertKind::Move, u"move"}, std::pair{AlertKind::Price, u"price"}};
};
template<>
struct Prefs::RawValues<AlertDirection>
{
    static constexpr std::array values{std::pair{AlertDirection::Up, u"up"}, std::pair{AlertDirection::Down, u"down"},
                                       std::pair{AlertDirection::Both, u"both"}};
};
template<>
struct Prefs::RawValues<AlertAnchor>
{
    static constexpr std::array values{std::pair{AlertAnchor::Window, u"window"},
                                       std::pair{AlertAnchor::DailyOpen, u"dailyOpen"}};
};

// Words shown for the options in the alerts pane.
QString label(AlertKind kind);
QString label(AlertAnchor anchor);
// The direction's wording depends on the rule: a move goes "Up", a price "Rises above".
QString label(AlertDirection direction, AlertKind kind);
// Name of the arrow symbol drawn beside a direction.
QString symbolName(AlertDirection direction);

inline size_t qHash(AlertKind kind, size_t seed = 0)
{
    return qHash(static_cast<int>(kind), seed);
}
inline size_t qHash(AlertDirection direction, size_t seed = 0)
{
    return qHash(static_cast<int>(direction), seed);
}
inline size_t qHash(AlertAnchor anchor, size_t seed = 0)
{
    return qHash(static_cast<int>(anchor), seed);
}

// Notify when one watched ticker moves by a percentage or crosses a price level. Every rule
// carries all fields whatever its kind; the fields its kind does not use keep their values.
// The defaults are those a stored rule takes for a missing key.
struct AlertRule
{
    struct Evaluation
    {
        double pct = 0; // the move in percent, also when the rule does not fire
        bool fires = false;
        friend bool operator==(const Evaluation &, const Evaluation &) = default;
    };

    QUuid id; // identity of the rule, never changed once made; also names its notifications
    QString symbol; // the watchlist ticker the rule watches
    AlertKind kind = AlertKind::Move;
    AlertDirection direction = AlertDirection::Both;
    bool enabled = true; // false pauses the rule
    double percent = 5.0; // threshold of a move rule, 5 means 5 %
    QString timeframe = QStringLiteral("15m"); // window of a move rule: "1m", "5m", "15m", "1h" or "1d"
    AlertAnchor anchor = AlertAnchor::Window;
    double price = 0; // level of a price rule

    // New rules with a fresh random id, as the alerts pane creates them. A threshold or level
    // that is not a finite number is refused: JSON cannot store it.
    static std::optional<AlertRule> makeMove(const QString &symbol, double percent, const QString &timeframe,
                                             AlertDirection direction, AlertAnchor anchor, bool enabled);
    static std::optional<AlertRule> makePrice(const QString &symbol, double price, AlertDirection direction,
                                              bool enabled);

    // The window of a move rule in seconds; 900 for a timeframe outside the known five.
    int windowSec() const;
    // The move from `windowStart` to `current`; nothing when the prices or the threshold make
    // no sense. Kind, enabled and anchor are the caller's business.
    std::optional<Evaluation> evaluate(double windowStart, double current) const;
    // Whether a price rule's level is reached on the step from `previous` to `current`.
    bool crosses(double previous, double current) const;

    friend bool operator==(const AlertRule &, const AlertRule &) = default;
};

size_t qHash(const AlertRule &rule, size_t seed = 0);

// Stored as a JSON object of all nine fields. Reading is lenient: every key but "symbol" may
// be missing or null and takes its default; a present key of the wrong type makes the rule
// unreadable.
template<>
struct Prefs::JsonCoding<AlertRule>
{
    static QJsonValue encode(const AlertRule &rule, JsonEncoder &encoder);
    // A lone rule; one without an id is read as the first element of a list.
    static std::optional<AlertRule> decode(const QJsonValue &json);
    // The element at `position` of the stored list. A rule stored without an id gets one
    // derived from its JSON text and that position: every read of the same list gives it the
    // same id (the alert evaluator keeps latches and cool-downs by id), identical id-less rules
    // get different ones, and the next write of the list stores it.
    static std::optional<AlertRule> decode(const QJsonValue &json, qsizetype position);
};

// The list of rules is an array of rule texts, as for any record, read element by element so
// that each rule knows its position in the stored array (unreadable elements count).
struct AlertRuleListBridge
{
    using Value = QList<AlertRule>;
    using Stored = QVariant;
    static std::optional<QVariant> serialize(const std::optional<Value> &rules)
    {
        return Prefs::ArrayBridge<AlertRule>::serialize(rules);
    }
    static std::optional<Value> deserialize(const std::optional<QVariant> &object);
};

template<>
struct Prefs::Serializable<QList<AlertRule>>
{
    static constexpr bool isNativelySupportedType = false;
    using Bridge = AlertRuleListBridge;
};
