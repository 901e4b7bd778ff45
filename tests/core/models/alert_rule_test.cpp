// Alert rules: their options, the move and crossing tests, and how they are stored and read.
#include "core/models/alert_rule.h"

#include "core/platform/uuid_text.h"
#include "core/prefs/key.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Covers alert rules from three sides: the option enums with their labels, the arithmetic that
// decides whether a move or a price step fires, and the JSON in which rules are kept. Rules built
// by moveRule and priceRule share this one id, so whole rules can be compared. The store tests
// write through a typed key or plant raw stored values, then read them back, mostly through a
// reopened suite, so they check what was stored and not a list still in memory.
const QUuid someId = QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
// A NaN is unequal even to itself, and ordered comparisons with it are false, so a check such as
// percent <= 0 alone would let it through.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The values are positional: after the kind and direction come enabled, percent, timeframe, anchor
// and price. A move rule does not use the price, so it is 0.
AlertRule moveRule(AlertDirection direction, double percent = 5)
{
    return AlertRule{someId, u"BTC"_s, AlertKind::Move, direction, true, percent, u"15m"_s, AlertAnchor::Window, 0};
}

// The percent, timeframe and anchor are the same fillers that makePrice puts into a price rule.
AlertRule priceRule(AlertDirection direction, double price = 100)
{
    return AlertRule{someId, u"BTC"_s, AlertKind::Price, direction, true, 5, u"15m"_s, AlertAnchor::Window, price};
}

// Gives nothing when the text cannot be read as a rule, so tests that look inside the result
// expect a readable one.
std::optional<AlertRule> decode(const QString &text)
{
    return Prefs::Json::decodeText<AlertRule>(text);
}

TEST(AlertOptions, RawValuesLabelsAndOrder)
{
    // Arrays are compared element by element, so the order of the options is fixed here as well as
    // their number.
    EXPECT_EQ(Prefs::allCases<AlertKind>(), (std::array{AlertKind::Move, AlertKind::Price}));
    EXPECT_EQ(Prefs::allCases<AlertDirection>(),
              (std::array{AlertDirection::Up, AlertDirection::Down, AlertDirection::Both}));
    EXPECT_EQ(Prefs::allCases<AlertAnchor>(), (std::array{AlertAnchor::Window, AlertAnchor::DailyOpen}));

    EXPECT_EQ(Prefs::rawValue(AlertKind::Price), u"price"_s);
    EXPECT_EQ(Prefs::rawValue(AlertAnchor::DailyOpen), u"dailyOpen"_s);
    EXPECT_EQ(Prefs::fromRawValue<AlertDirection>(u"both"), AlertDirection::Both);
    // Raw values are matched with their exact case: dailyopen is not dailyOpen.
    EXPECT_EQ(Prefs::fromRawValue<AlertAnchor>(u"dailyopen"), std::nullopt);

    EXPECT_EQ(label(AlertKind::Move), u"% move"_s);
    EXPECT_EQ(label(AlertKind::Price), u"Price level"_s);
    EXPECT_EQ(label(AlertAnchor::Window), u"Within a window"_s);
    EXPECT_EQ(label(AlertAnchor::DailyOpen), u"From daily open"_s);
}

// The symbol depends on the direction alone, while the label also depends on the rule's kind: Up
// reads "Up" for a move and "Rises above" for a price.
struct DirectionWords
{
    AlertDirection direction;
    const char16_t *symbol;
    const char16_t *moveLabel;
    const char16_t *priceLabel;
};

class AlertDirectionWords : public testing::TestWithParam<DirectionWords>
{ };

TEST_P(AlertDirectionWords, DependOnTheKind)
{
    const auto &words = GetParam();
    EXPECT_EQ(symbolName(words.direction), QString::fromUtf16(words.symbol));
    EXPECT_EQ(label(words.direction, AlertKind::Move), QString::fromUtf16(words.moveLabel));
    EXPECT_EQ(label(words.direction, AlertKind::Price), QString::fromUtf16(words.priceLabel));
}

INSTANTIATE_TEST_SUITE_P(Table, AlertDirectionWords,
                         testing::Values(DirectionWords{AlertDirection::Up, u"arrow.up", u"Up", u"Rises above"},
                                         DirectionWords{AlertDirection::Down, u"arrow.down", u"Down", u"Falls below"},
                                         DirectionWords{AlertDirection::Both, u"arrow.up.arrow.down", u"Either way",
                                                        u"Crosses"}));

TEST(AlertOptions, StoredAloneAsJsonStringOfTheRawValue)
{
    TempSuite temp;
    const Prefs::Key<AlertAnchor> key(u"anchor"_s, AlertAnchor::Window, temp.suite());
    key.setValue(AlertAnchor::DailyOpen);
    // The stored text includes the JSON quotes, so dailyOpen takes eleven characters and not nine.
    // Writing the bare raw value would change the stored format.
    EXPECT_EQ(temp.reopen().object(u"anchor"_s), QVariant(uR"("dailyOpen")"_s));
    EXPECT_EQ(Prefs::value(temp.suite(), key), AlertAnchor::DailyOpen);
}

struct WindowCase
{
    const char16_t *timeframe;
    int seconds;
};

class AlertWindow : public testing::TestWithParam<WindowCase>
{ };

// An unknown timeframe gives a usable window instead of an error, so a rule with odd stored text
// still works.
TEST_P(AlertWindow, KnownFiveElseFifteenMinutes)
{
    AlertRule rule = moveRule(AlertDirection::Both);
    rule.timeframe = QString::fromUtf16(GetParam().timeframe);
    EXPECT_EQ(rule.windowSec(), GetParam().seconds);
}

// The match is exact: 1H is not 1h and gives 900 instead of 3600. Nor is the text parsed as a
// duration, since 30m gives 900 and not 1800.
INSTANTIATE_TEST_SUITE_P(Table, AlertWindow,
                         testing::Values(WindowCase{u"1m", 60}, WindowCase{u"5m", 300}, WindowCase{u"15m", 900},
                                         WindowCase{u"1h", 3600}, WindowCase{u"1d", 86400}, WindowCase{u"1H", 900},
                                         WindowCase{u"", 900}, WindowCase{u"30m", 900}));

struct MoveCase
{
    AlertDirection direction;
    double percent;
    double windowStart;
    double current;
    std::optional<double> pct; // nothing: no result at all
    // Not checked when pct is nothing, because the test returns before it gets there.
    bool fires;
};

class AlertEvaluate : public testing::TestWithParam<MoveCase>
{ };

// The move is the change as a percentage of the starting price: from 100 to 95 is -5.
TEST_P(AlertEvaluate, MeasuresTheMoveAgainstTheThreshold)
{
    const auto &c = GetParam();
    const auto result = moveRule(c.direction, c.percent).evaluate(c.windowStart, c.current);
    // Checks that a result is present or absent as expected, and stops on a mismatch so that
    // neither side is dereferenced while empty.
    ASSERT_EQ(result.has_value(), c.pct.has_value());
    if (!result)
        return;
    // The percentage comes from floating-point division, so it is compared within a small
    // tolerance; 4.99 need not come out exactly.
    EXPECT_NEAR(result->pct, *c.pct, 1e-9);
    EXPECT_EQ(result->fires, c.fires);
}

// A move in the wrong direction still gives a result that merely does not fire: a Down rule going
// from 100 to 110 reports 10. No result at all means the inputs cannot be measured. A start of 0
// would divide by zero, a start of -100 would turn the rise to 105 into -205 percent, and a
// threshold of 0 would be met by a price that had not moved.
INSTANTIATE_TEST_SUITE_P(Table, AlertEvaluate,
                         testing::Values(MoveCase{AlertDirection::Up, 5, 100, 105, 5.0,
                                                  true}, // the threshold itself counts
                                         MoveCase{AlertDirection::Up, 5, 100, 104.99, 4.99, false},
                                         MoveCase{AlertDirection::Up, 5, 100, 90, -10.0, false},
                                         MoveCase{AlertDirection::Down, 5, 100, 95, -5.0, true},
                                         MoveCase{AlertDirection::Down, 5, 100, 110, 10.0, false},
                                         MoveCase{AlertDirection::Both, 5, 100, 95, -5.0, true},
                                         MoveCase{AlertDirection::Both, 5, 100, 105, 5.0, true},
                                         MoveCase{AlertDirection::Both, 5, 100, 102, 2.0, false},
                                         MoveCase{AlertDirection::Both, 5, 0, 105, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, 5, -100, 105, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, 5, inf, 105, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, 5, nan, 105, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, 5, 100, nan, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, 5, 100, -inf, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, 0, 100, 200, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, -5, 100, 200, std::nullopt, false},
                                         MoveCase{AlertDirection::Both, nan, 100, 200, std::nullopt, false}));

struct CrossCase
{
    AlertDirection direction;
    double previous;
    double current;
    bool crosses;
};

class AlertCrosses : public testing::TestWithParam<CrossCase>
{ };

// The level is fixed at 100, so each row only needs the direction and the two prices.
TEST_P(AlertCrosses, FiresOnTheStepThatReachesTheLevel)
{
    const auto &c = GetParam();
    EXPECT_EQ(priceRule(c.direction, 100).crosses(c.previous, c.current), c.crosses);
}

// The previous price must lie strictly on the far side, and the current one on the level or past
// it. For an Up rule the prices 99, 100, 101 fire on the first step and not on the second, so one
// rise past the level counts once. Both accepts either direction, but staying at 100 is no
// crossing. A price that is not finite never crosses, even when infinity lies beyond the level.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertCrosses,
    testing::Values(CrossCase{AlertDirection::Up, 99, 100, true},
                    CrossCase{AlertDirection::Up, 100, 101, false}, // started on the level
                    CrossCase{AlertDirection::Up, 101, 99, false}, CrossCase{AlertDirection::Down, 101, 100, true},
                    CrossCase{AlertDirection::Down, 99, 100, false}, CrossCase{AlertDirection::Both, 101, 100, true},
                    CrossCase{AlertDirection::Both, 99, 100.5, true}, CrossCase{AlertDirection::Both, 100, 100, false},
                    CrossCase{AlertDirection::Both, nan, 101, false}, CrossCase{AlertDirection::Both, 99, inf, false}));

TEST(AlertCrossesRule, MoveRulesAndLevelsAtOrBelowZeroNeverCross)
{
    AlertRule move = priceRule(AlertDirection::Both);
    // The rule keeps its price of 100, which the step from 99 to 101 passes, so only the kind
    // prevents the crossing.
    move.kind = AlertKind::Move;
    EXPECT_FALSE(move.crosses(99, 101));
    // The step from -1 to 1 does pass 0, so the refusal comes from the level itself.
    EXPECT_FALSE(priceRule(AlertDirection::Both, 0).crosses(-1, 1));
    EXPECT_FALSE(priceRule(AlertDirection::Both, nan).crosses(-1, 1));
    AlertRule paused = priceRule(AlertDirection::Up);
    paused.enabled = false;
    EXPECT_TRUE(paused.crosses(99, 101)); // pausing is the evaluator's business
}

TEST(AlertRuleFactories, FillTheFieldsTheirKindDoesNotUse)
{
    const auto price = AlertRule::makePrice(u"ETH"_s, 2500, AlertDirection::Down, false);
    ASSERT_TRUE(price);
    // The id is made anew for each rule, so the expected value borrows it and the comparison
    // covers the other eight fields.
    EXPECT_EQ(*price,
              (AlertRule{price->id, u"ETH"_s, AlertKind::Price, AlertDirection::Down, false, 5.0, u"15m"_s,
                         AlertAnchor::Window, 2500}));

    const auto move = AlertRule::makeMove(u"SPY"_s, 2.5, u"1h"_s, AlertDirection::Up, AlertAnchor::DailyOpen, true);
    ASSERT_TRUE(move);
    EXPECT_EQ(*move,
              (AlertRule{move->id, u"SPY"_s, AlertKind::Move, AlertDirection::Up, true, 2.5, u"1h"_s,
                         AlertAnchor::DailyOpen, 0}));

    // Ids must be real and distinct because rules are told apart, and deleted, by id.
    EXPECT_FALSE(move->id.isNull());
    EXPECT_NE(move->id, price->id);
}

TEST(AlertRuleFactories, RefuseNumbersThatCannotBeStored)
{
    // JSON has no way to write these three values, so the factories return nothing instead of a
    // rule that would change when stored.
    for (const double bad : {nan, inf, -inf}) {
        EXPECT_FALSE(AlertRule::makeMove(u"BTC"_s, bad, u"5m"_s, AlertDirection::Up, AlertAnchor::Window, true));
        EXPECT_FALSE(AlertRule::makePrice(u"BTC"_s, bad, AlertDirection::Up, true));
    }
}

TEST(AlertRuleEquality, TakesEveryFieldAndHashesAlike)
{
    const AlertRule a = moveRule(AlertDirection::Up);
    AlertRule b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The price plays no part in a move rule, yet it still counts for equality, so an edit to an
    // unused field is seen as a change.
    b.price = 1;
    EXPECT_NE(a, b);
    AlertRule c = a;
    c.id = QUuid::createUuid();
    EXPECT_NE(a, c);
    // Four values go in and three remain, because the second a is found as a duplicate. That works
    // only while equal rules have equal hashes.
    EXPECT_EQ(QSet<AlertRule>({a, b, c, a}).size(), 3);
}

TEST(AlertRuleJson, WritesAllNineKeysSorted)
{
    // The id is given in lower case on purpose: the text expected below has it in upper case, so
    // the writer must convert it, as QUuid's own text form is lower case.
    const AlertRule rule{QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s),
                         u"BTC"_s,
                         AlertKind::Price,
                         AlertDirection::Up,
                         false,
                         2.5,
                         u"1h"_s,
                         AlertAnchor::DailyOpen,
                         64250.75};
    // The whole text is compared, which fixes the order of the keys, the spelling of the raw
    // values and the form of the numbers.
    EXPECT_EQ(Prefs::Json::encodeText(rule),
              uR"({"anchor":"dailyOpen","direction":"up","enabled":false,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
              uR"("kind":"price","percent":2.5,"price":64250.75,"symbol":"BTC","timeframe":"1h"})"_s);
    EXPECT_EQ(decode(*Prefs::Json::encodeText(rule)), rule);
}

TEST(AlertRuleJson, OnlySymbolReadsAsTheDefaultMoveRule)
{
    const auto rule = decode(uR"({"symbol":"BTC"})"_s);
    ASSERT_TRUE(rule);
    // The text has no id, so the expected rule takes the one that was read; how that id comes
    // about is tested separately.
    EXPECT_EQ(*rule,
              (AlertRule{rule->id, u"BTC"_s, AlertKind::Move, AlertDirection::Both, true, 5.0, u"15m"_s,
                         AlertAnchor::Window, 0}));
    // An explicit null counts as a missing field and gives the default. A value of the wrong type
    // does not, and makes the rule unreadable.
    const auto nulls = decode(
        uR"({"symbol":"BTC","kind":null,"direction":null,"enabled":null,"percent":null,"timeframe":null,"anchor":null,"price":null})"_s);
    ASSERT_TRUE(nulls);
    EXPECT_EQ(*nulls,
              (AlertRule{nulls->id, u"BTC"_s, AlertKind::Move, AlertDirection::Both, true, 5.0, u"15m"_s,
                         AlertAnchor::Window, 0}));
}

// Without a stable id the evaluator's latch and cool-down, kept by id, would reset on every
// read, and the rule would notify on every tick.
TEST(AlertRuleJson, RuleWithoutIdReadsWithTheSameIdEveryTime)
{
    const QString text = uR"({"symbol":"BTC","kind":"price","price":100})"_s;
    const auto first = decode(text);
    const auto second = decode(text);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->id.isNull());
    EXPECT_EQ(first->id, second->id);
    // Version 5 ids are computed by hashing a name, so the same content gives the same id. A
    // random id would change at each read.
    EXPECT_EQ(first->id.version(), QUuid::Sha1);
    // The id depends on the element's content, not on how its keys were laid out.
    EXPECT_EQ(decode(uR"({ "price": 100, "kind": "price", "symbol": "BTC" })"_s)->id, first->id);

    EXPECT_NE(decode(uR"({"symbol":"ETH","kind":"price","price":100})"_s)->id, first->id);
    // Both texts read as the same default rule, but an explicit null id is part of the content, so
    // the ids differ.
    EXPECT_NE(decode(uR"({"symbol":"BTC"})"_s)->id, decode(uR"({"symbol":"BTC","id":null})"_s)->id);
}

TEST(AlertRuleJson, IdTextIsParsedStrictly)
{
    // Lower-case digits are accepted and give the same id as the upper-case form.
    EXPECT_EQ(decode(uR"({"symbol":"BTC","id":"0f8fad5b-d9cb-469f-a165-70867728950e"})"_s)->id, someId);
    // QUuid's own parser accepts braces, so the text has to be checked before it is handed over.
    // The third text has the right length of 36 but its first hyphen comes one place late, so
    // checking the length alone would not do. The others include one that is a digit short, one
    // that ends in G and one without hyphens.
    for (const QString &id : {u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s, u"0F8FAD5B-D9CB-469F-A165-70867728950"_s,
                              u"0F8FAD5BD-9CB-469F-A165-70867728950E"_s, u"0F8FAD5B-D9CB-469F-A165-70867728950G"_s,
                              u"0F8FAD5BD9CB469FA16570867728950E"_s, u""_s})
        EXPECT_FALSE(decode(uR"({"symbol":"BTC","id":")"_s + id + uR"("})"_s)) << id.toStdString();
}

class AlertRuleUnreadable : public testing::TestWithParam<const char16_t *>
{ };

TEST_P(AlertRuleUnreadable, GivesNothing)
{
    EXPECT_FALSE(decode(QString::fromUtf16(GetParam())));
}

// One bad field loses the whole rule instead of falling back to a default, since a rule with a
// guessed kind or direction could notify for the wrong thing. Types are not converted: 1 is not a
// boolean and "5" is not a number. 1e400 is beyond the range of a double, and the last text lacks
// its closing brace.
INSTANTIATE_TEST_SUITE_P(Table, AlertRuleUnreadable,
                         testing::Values(u"{}", uR"({"symbol":null})", uR"({"symbol":7})",
                                         uR"({"symbol":"BTC","id":7})", uR"({"symbol":"BTC","kind":"alarm"})",
                                         uR"({"symbol":"BTC","kind":"Move"})",
                                         uR"({"symbol":"BTC","direction":"sideways"})",
                                         uR"({"symbol":"BTC","anchor":"weekly"})", uR"({"symbol":"BTC","enabled":1})",
                                         uR"({"symbol":"BTC","percent":"5"})", uR"({"symbol":"BTC","price":true})",
                                         uR"({"symbol":"BTC","timeframe":15})", uR"({"symbol":"BTC","price":1e400})",
                                         uR"(["BTC"])", uR"("BTC")", u"null", uR"({"symbol":"BTC")"));

// A rule whose number is not finite is written with 0 in its place rather than being lost,
// and its neighbours are untouched.
TEST(AlertRuleStore, NonFiniteNumberIsStoredAsZeroNotDropped)
{
    TempSuite temp;
    const Prefs::Key<QList<AlertRule>> key(u"fennerwhiskAlerts"_s, {}, temp.suite());
    AlertRule broken = priceRule(AlertDirection::Up, 100);
    // priceRule gives the shared id, so this rule gets one of its own, like its neighbours from
    // the factories.
    broken.id = QUuid::createUuid();
    broken.percent = nan;
    broken.price = inf;
    const AlertRule first = *AlertRule::makeMove(u"BTC"_s, 3, u"5m"_s, AlertDirection::Up, AlertAnchor::Window, true);
    const AlertRule last = *AlertRule::makePrice(u"ETH"_s, 2000, AlertDirection::Down, true);
    key.setValue({first, broken, last});

    const QVariantList stored = temp.reopen().object(u"fennerwhiskAlerts"_s).toList();
    ASSERT_EQ(stored.size(), 3);
    // Each element of the stored list is the JSON text of one rule, so it is parsed on its own.
    // This is what keeps one bad element from spoiling the others.
    const QJsonObject middle = QJsonDocument::fromJson(stored[1].toString().toUtf8()).object();
    EXPECT_EQ(middle.value("percent"_L1), QJsonValue(0));
    EXPECT_EQ(middle.value("price"_L1), QJsonValue(0));

    // The rule read back is compared with this copy and not with the one written, whose NaN would
    // not equal anything.
    AlertRule mended = broken;
    mended.percent = 0;
    mended.price = 0;
    EXPECT_EQ(Prefs::value(temp.suite(), key), (QList<AlertRule>{first, mended, last}));
}

// JSON text cannot carry a non-finite number, but an object built in memory can: it reads as
// 0, like the stored form of such a rule, rather than making the rule unreadable.
TEST(AlertRuleJson, NonFiniteNumberInAnObjectReadsAsZero)
{
    // Calls the decoder directly with an object, since going through text could not deliver these
    // values.
    const auto rule = Prefs::JsonCoding<AlertRule>::decode(
        QJsonObject{{u"symbol"_s, u"BTC"_s}, {u"percent"_s, nan}, {u"price"_s, -inf}});
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->percent, 0);
    EXPECT_EQ(rule->price, 0);
}

TEST(AlertRuleStore, UnreadableElementIsDroppedAndTheRestKeepTheirOrder)
{
    TempSuite temp;
    const Prefs::Key<QList<AlertRule>> key(u"fennerwhiskAlerts"_s, {}, temp.suite());
    // Plants raw texts behind the key's back: a full rule, one with an unknown kind, one without
    // an id and one cut short. The first and third are expected to survive.
    temp.suite().set(QVariantList{uR"({"symbol":"BTC","id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})"_s,
                                  uR"({"symbol":"ETH","kind":"alarm"})"_s, uR"({"symbol":"SOL","kind":"price"})"_s,
                                  uR"({"symbol":"XRP")"_s},
                     u"fennerwhiskAlerts"_s);
    const QList<AlertRule> rules = Prefs::value(temp.reopen(), key);
    // ASSERT is needed because the lines below index into the list.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].id, someId);
    EXPECT_EQ(rules[1].symbol, u"SOL"_s);
    // Reading again, as the evaluator does every tick, gives the id-less rule the same id.
    EXPECT_EQ(Prefs::value(temp.suite(), key), rules);
    // Nothing stored was erased by the read.
    EXPECT_EQ(temp.suite().object(u"fennerwhiskAlerts"_s).toList().size(), 4);
}

// Two identical rules without an id are two rules: they get different ids (else they would
// share a cool-down, and deleting one would delete both), the same ones at every read, and
// the next write of the list stores them.
TEST(AlertRuleStore, IdenticalRulesWithoutIdGetDifferentStableIds)
{
    TempSuite temp;
    const Prefs::Key<QList<AlertRule>> key(u"fennerwhiskAlerts"_s, {}, temp.suite());
    const QString twin = uR"({"symbol":"BTC","kind":"price","price":100})"_s;
    // An unreadable element sits between the twins, so their ids must stay distinct even when the
    // twins are not neighbours and something between them is dropped.
    temp.suite().set(QVariantList{twin, uR"({"symbol":"ETH","kind":"alarm"})"_s, twin}, u"fennerwhiskAlerts"_s);
    const QList<AlertRule> rules = Prefs::value(temp.reopen(), key);
    ASSERT_EQ(rules.size(), 2);
    EXPECT_NE(rules[0].id, rules[1].id);
    EXPECT_FALSE(rules[0].id.isNull() || rules[1].id.isNull());
    // The two ids must come out the same, and in the same order, after the store is opened again,
    // although nothing has been written since.
    EXPECT_EQ(Prefs::value(temp.reopen(), key), rules);

    // Deleting the first, as the alerts pane does (by id), keeps the second with its id, now stored.
    QList<AlertRule> edited = rules;
    // Removal is by id alone, so exactly one rule goes only because the twins' ids differ.
    edited.removeIf([&](const AlertRule &rule) { return rule.id == rules[0].id; });
    ASSERT_EQ(edited, QList<AlertRule>{rules[1]});
    key.setValue(edited);
    // The twins have the same text, so once one is gone only an id written into the list can tell
    // which of them is left. If the write left the id out, it would have to be worked out again
    // from content the two share.
    EXPECT_EQ(Prefs::value(temp.reopen(), key), QList<AlertRule>{rules[1]});
    const QVariantList stored = temp.suite().object(u"fennerwhiskAlerts"_s).toList();
    ASSERT_EQ(stored.size(), 1);
    // Looks at the stored text itself, because a read would also fill in a missing id and could
    // hide that none was written.
    EXPECT_EQ(QJsonDocument::fromJson(stored[0].toString().toUtf8()).object().value("id"_L1).toString(),
              UuidText::toString(rules[1].id));
}

} // namespace
