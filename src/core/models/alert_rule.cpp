/*
 * Creates, judges and stores price alerts. The two make functions give a rule a fresh id and
 * refuse numbers that are not finite. evaluate() measures a percentage move and crosses() a
 * passage through a level, both purely from the prices handed in, so the caller has to keep the
 * earlier price. For storage, encode() writes a rule as a JSON object and decode() reads it back
 * with defaults for absent members; AlertRuleListBridge runs decode() over a stored list of JSON
 * texts.
 */
#include "core/models/alert_rule.h"

#include "core/platform/log.h"
#include "core/platform/uuid_text.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

QString label(AlertKind kind)
{
    // Without a default label, a compiler with switch warnings on can point out a kind added later
    // and not handled here.
    switch (kind) {
    case AlertKind::Move:
        return u"% move"_s;
    case AlertKind::Price:
        return u"Price level"_s;
    }
    return {};
}

QString label(AlertAnchor anchor)
{
    switch (anchor) {
    case AlertAnchor::Window:
        return u"Within a window"_s;
    case AlertAnchor::DailyOpen:
        return u"From daily open"_s;
    }
    return {};
}

QString label(AlertDirection direction, AlertKind kind)
{
    const bool move = kind == AlertKind::Move;
    switch (direction) {
    case AlertDirection::Up:
        return move ? u"Up"_s : u"Rises above"_s;
    case AlertDirection::Down:
        return move ? u"Down"_s : u"Falls below"_s;
    case AlertDirection::Both:
        return move ? u"Either way"_s : u"Crosses"_s;
    }
    return {};
}

QString symbolName(AlertDirection direction)
{
    switch (direction) {
    case AlertDirection::Up:
        return u"arrow.up"_s;
    case AlertDirection::Down:
        return u"arrow.down"_s;
    case AlertDirection::Both:
        return u"arrow.up.arrow.down"_s;
    }
    return {};
}

std::optional<AlertRule> AlertRule::makeMove(const QString &symbol, double percent, const QString &timeframe,
                                             AlertDirection direction, AlertAnchor anchor, bool enabled)
{
    // Zero and negative percentages do pass, but evaluate() gives nothing for them, so such a rule
    // stays silent.
    if (!std::isfinite(percent))
        return std::nullopt;
    return AlertRule{QUuid::createUuid(), symbol, AlertKind::Move, direction, enabled, percent, timeframe, anchor, 0};
}

std::optional<AlertRule> AlertRule::makePrice(const QString &symbol, double price, AlertDirection direction,
                                              bool enabled)
{
    if (!std::isfinite(price))
        return std::nullopt;
    // The fields of a move rule get the values decode() uses for missing members; crosses() does
    // not read them.
    return AlertRule{QUuid::createUuid(), symbol, AlertKind::Price, direction, enabled, 5.0, u"15m"_s,
                     AlertAnchor::Window, price};
}

int AlertRule::windowSec() const
{
    if (timeframe == u"1m")
        return 60;
    if (timeframe == u"5m")
        return 300;
    if (timeframe == u"1h")
        return 3600;
    if (timeframe == u"1d")
        return 86400;
    return 900; // "15m", and whatever else a stored rule may hold
}

// Nothing means the move could not be judged; a rule that was judged but stayed quiet still
// returns its percentage, with `fires` false.
std::optional<AlertRule::Evaluation> AlertRule::evaluate(double windowStart, double current) const
{
    // A start of zero or below would break the division or turn its sign, and the negated
    // comparison catches NaN as well.
    if (!(windowStart > 0) || !std::isfinite(windowStart) || !std::isfinite(current))
        return std::nullopt;
    if (!(percent > 0))
        return std::nullopt;
    // A fall from 200 to 190 gives -5, which fires a 5 percent rule for Down and Both, since
    // reaching the threshold exactly counts.
    const double pct = (current - windowStart) / windowStart * 100;
    bool fires = false;
    switch (direction) {
    case AlertDirection::Up:
        fires = pct >= percent;
        break;
    case AlertDirection::Down:
        fires = pct <= -percent;
        break;
    case AlertDirection::Both:
        fires = std::fabs(pct) >= percent;
        break;
    }
    return Evaluation{pct, fires};
}

bool AlertRule::crosses(double previous, double current) const
{
    if (kind != AlertKind::Price)
        return false;
    if (!(price > 0) || !std::isfinite(previous) || !std::isfinite(current))
        return false;
    // Strict on the old price and inclusive on the new one, so one passage fires once: with a
    // level of 100, the prices 99, 100, 101 rise through it at the step from 99 to 100 and not
    // again at the next.
    const bool rises = previous < price && current >= price;
    const bool falls = previous > price && current <= price;
    switch (direction) {
    case AlertDirection::Up:
        return rises;
    case AlertDirection::Down:
        return falls;
    case AlertDirection::Both:
        return rises || falls;
    }
    return false;
}

size_t qHash(const AlertRule &rule, size_t seed)
{
    // Equal rules must give equal hashes, so a field that the comparison ignores must not be added
    // here.
    return qHashMulti(seed, rule.id, rule.symbol, rule.kind, rule.direction, rule.enabled, rule.percent, rule.timeframe,
                      rule.anchor, rule.price);
}

namespace {

// Namespace of the ids derived for stored rules that carry none.
const QUuid storedRuleNamespace = QUuid::fromString(u"652B81B8-241D-4FA9-A02F-5A83909B1637"_s);

// A rule whose number is not finite is still written, with 0 in that field: such a rule never
// fires, but it stays in the list where the user can see and mend it.
QJsonValue storableNumber(double value, const char *field, const AlertRule &rule)
{
    if (std::isfinite(value))
        return QJsonValue(value);
    qCWarning(Log::prefs).noquote() << "alert rule" << UuidText::toString(rule.id) << field
                                    << "is not a finite number; stored as 0";
    return QJsonValue(0);
}

// A member that is missing or null takes its default; one of the wrong type fails the rule.
template<class T>
std::optional<T> lenient(const QJsonObject &object, QLatin1StringView key, T fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return Prefs::JsonCoding<T>::decode(value);
}

std::optional<double> lenientNumber(const QJsonObject &object, QLatin1StringView key, double fallback)
{
    const auto number = lenient<double>(object, key, fallback);
    if (number && !std::isfinite(*number))
        return 0.0; // only a programmatically built object can carry one; read it as inert
    return number;
}

} // namespace

QJsonValue Prefs::JsonCoding<AlertRule>::encode(const AlertRule &rule, JsonEncoder &)
{
    // Members equal to the defaults in decode() are written too, so a rule stored here keeps its
    // settings if those defaults change.
    return QJsonObject{
        {u"id"_s, UuidText::toString(rule.id)},
        {u"symbol"_s, rule.symbol},
        {u"kind"_s, rawValue(rule.kind)},
        {u"direction"_s, rawValue(rule.direction)},
        {u"enabled"_s, rule.enabled},
        {u"percent"_s, storableNumber(rule.percent, "percent", rule)},
        {u"timeframe"_s, rule.timeframe},
        {u"anchor"_s, rawValue(rule.anchor)},
        {u"price"_s, storableNumber(rule.price, "price", rule)},
    };
}

std::optional<AlertRule> Prefs::JsonCoding<AlertRule>::decode(const QJsonValue &json)
{
    // The position matters just for the id derived when the object carries none.
    return decode(json, 0);
}

std::optional<AlertRule> Prefs::JsonCoding<AlertRule>::decode(const QJsonValue &json, qsizetype position)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();

    const QJsonValue symbol = object.value("symbol"_L1);
    // The symbol has no default: a missing, null or non-text one fails the whole rule, while an
    // empty text passes.
    if (!symbol.isString())
        return std::nullopt;

    std::optional<QUuid> id;
    const QJsonValue idValue = object.value("id"_L1);
    // A version 5 UUID is computed from its input, so the same text at the same position gets the
    // same id on each read. The position keeps two identical rules apart, and it also means that
    // moving or editing a stored rule without an id changes the id it is given.
    if (idValue.isUndefined() || idValue.isNull())
        id = QUuid::createUuidV5(storedRuleNamespace, QString::number(position) + u' ' + Json::toText(object));
    else if (idValue.isString())
        id = UuidText::parse(idValue.toString());
    // Catches an id of the wrong type as well as a text that does not parse.
    if (!id)
        return std::nullopt;

    const auto kind = lenient(object, "kind"_L1, AlertKind::Move);
    const auto direction = lenient(object, "direction"_L1, AlertDirection::Both);
    const auto enabled = lenient(object, "enabled"_L1, true);
    const auto percent = lenientNumber(object, "percent"_L1, 5.0);
    const auto timeframe = lenient(object, "timeframe"_L1, u"15m"_s);
    const auto anchor = lenient(object, "anchor"_L1, AlertAnchor::Window);
    const auto price = lenientNumber(object, "price"_L1, 0.0);
    // Missing members have already taken their defaults, so an empty optional here means a value
    // that was present but could not be read.
    if (!kind || !direction || !enabled || !percent || !timeframe || !anchor || !price)
        return std::nullopt;
    return AlertRule{*id, symbol.toString(), *kind, *direction, *enabled, *percent, *timeframe, *anchor, *price};
}

std::optional<QList<AlertRule>> AlertRuleListBridge::deserialize(const std::optional<QVariant> &object)
{
    // Nothing says that the stored value is not a list at all, whereas a list with no readable
    // entries gives an empty list of rules.
    if (!object || object->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList stored = object->toList();
    QList<AlertRule> rules;
    for (qsizetype position = 0; position < stored.size(); ++position) {
        const auto text = Prefs::toValue<QString>(stored.at(position));
        const auto json = text ? Prefs::Json::fromText(*text) : std::nullopt;
        if (!json)
            continue;
        // An unreadable entry is dropped alone. The position counts stored entries, not accepted
        // rules, so with entry 1 skipped, entry 2 still decodes as position 2 and keeps its
        // derived id.
        if (auto rule = Prefs::JsonCoding<AlertRule>::decode(*json, position))
            rules.append(std::move(*rule));
    }
    return rules;
}
