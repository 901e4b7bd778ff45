// The Alerts pane without widgets: the editor's sentence and checks, adding, pausing and
// removing rules, the texts of prices and percents, and the notification service check.
#include "ui/settings/alerts/alerts_pane_model.h"

#include "core/models/settings_keys.h"
#include "core/prefs/observation.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// NaN compares false with everything. A check that only refuses values at or below zero would let
// it through, so the threshold has to be tested as above zero.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Fixed locales keep the expected texts independent of the machine's own settings.
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// Uses one symbol for both name fields and leaves the rest at their defaults, which make the entry
// a ticker slot.
WatchEntry ticker(const QString &symbol)
{
    return WatchEntry{.sym = symbol, .source = u"hl"_s, .hl = symbol};
}

// Stands in for the notifier: records each question and answers when the test says so.
class FakeServiceCheck
{
public:
    // The returned function captures this object, so the fake must outlive each model that was
    // given it. The answer callback is only stored here; nothing is answered until answer() is
    // called.
    AlertsPaneModel::ServiceCheck check(std::function<void()> onCall = {})
    {
        return [this, onCall](QObject *context, std::function<void(bool)> done) {
            // Runs at the moment of asking, so a test can look at what is stored by then.
            if (onCall)
                onCall();
            m_pending.append({context, std::move(done)});
        };
    }
    // Counts every question asked so far, answered or not, because entries are never removed.
    qsizetype calls() const { return m_pending.size(); }
    // Takes the question's number in the order asked, from 0. Answers may be given in any order,
    // which is how a late reply is imitated.
    void answer(qsizetype call, bool available)
    {
        const Pending &pending = m_pending.at(call);
        // The context decides whether the callback may still run. If the object behind it has been
        // destroyed the answer is dropped, as calling done could touch a model that no longer
        // exists.
        if (pending.context)
            pending.done(available);
    }

private:
    struct Pending
    {
        // Becomes null by itself when the object is destroyed, so a closed pane is noticed without
        // any unregistering.
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };
    // Kept complete, so a question's number stays valid for the whole test.
    QList<Pending> m_pending;
};

// Gives each test a settings suite of its own and a controllable service check. Tests write to the
// suite through the keys and read the result through the model, or the other way round.
class AlertsModel : public testing::Test
{
protected:
    AlertsPaneModel::Collaborators collaborators(const QLocale &locale = usEnglish)
    {
        // Each call makes a new bundle over the same suite and the same fake, so keys and models
        // from separate calls all work on one set of stored values.
        return AlertsPaneModel::Collaborators::inSuite(temp.suite(), services.check(), locale);
    }
    // Returned by value, so the key stays usable after the temporary bundle is gone.
    Prefs::Key<QList<AlertRule>> alertsKey() { return collaborators().alerts; }
    Prefs::Key<QList<WatchEntry>> watchlistKey() { return collaborators().watchlist; }
    void setWatchlist(const QList<WatchEntry> &entries) { watchlistKey().setValue(entries); }
    // How often the stored rule list is written from now on, equal values included.
    std::shared_ptr<int> countWrites()
    {
        // Shared between the test and the observer. The observer lives on in the fixture after the
        // test's local pointer is gone, so it needs its own hold on the counter.
        auto count = std::make_shared<int>(0);
        // The observation is kept in the fixture so that it lasts for the whole test.
        m_watches.append(
            Prefs::observe(alertsKey(), {}, [count](const Prefs::KeyChange<QList<AlertRule>> &) { ++*count; }));
        return count;
    }

    TempSuite temp;
    FakeServiceCheck services;
    // Declared after the suite and therefore destroyed before it, so the observations go while the
    // settings they watch still exist.
    QList<std::shared_ptr<Prefs::Observation>> m_watches;
};

// ---- The editor -------------------------------------------------------------------------

TEST_F(AlertsModel, StartsFromTheInitialValues)
{
    // A ticker is on offer, yet the model must not pick it by itself. The symbol starts empty, and
    // that is why canAdd() is false below.
    setWatchlist({ticker(u"BTC"_s)});
    const AlertsPaneModel model(collaborators());
    EXPECT_EQ(model.kind(), AlertKind::Move);
    EXPECT_EQ(model.symbol(), QString());
    EXPECT_EQ(model.percent(), 5.0);
    EXPECT_EQ(model.timeframe(), u"15m"_s);
    EXPECT_EQ(model.anchor(), AlertAnchor::Window);
    EXPECT_EQ(model.price(), 0.0);
    EXPECT_EQ(model.direction(), AlertDirection::Both);
    EXPECT_FALSE(model.canAdd());
    // With no ticker chosen, the sentence says "the ticker" in place of a symbol.
    EXPECT_EQ(model.summaryLine(),
              u"Notify when the ticker moves 5% either way within 15m. Fennerwhisk must be running."_s);
    EXPECT_TRUE(model.alerts().isEmpty());
    EXPECT_TRUE(model.notificationLine().isEmpty());
}

TEST_F(AlertsModel, TickersAreTheTickerSlotsInOrderWithDuplicates)
{
    const auto weather = WeatherSlot::make(51.5, -0.1, u"London"_s, WeatherMetric::TempNow);
    ASSERT_TRUE(weather);
    // Tickers alternate with the other slot kinds and BTC appears twice, so both the filter and
    // the order are tested. Duplicates are not merged.
    setWatchlist({ticker(u"BTC"_s), WatchEntry::weatherSlot(*weather), ticker(u"ETH"_s),
                  WatchEntry::socialSlot(SocialSlot{SocialPlatform::Github, u"octo"_s, u"GH"_s}),
                  WatchEntry::systemSlot(SystemMetric::CpuRam), ticker(u"BTC"_s)});
    const AlertsPaneModel model(collaborators());
    EXPECT_EQ(model.tickers(), (QStringList{u"BTC"_s, u"ETH"_s, u"BTC"_s}));

    // The model is not rebuilt: tickers() must follow the stored list. Here the list has entries
    // but no ticker among them, and the case after it is a list with nothing at all.
    setWatchlist({WatchEntry::weatherSlot(*weather), WatchEntry::systemSlot(SystemMetric::CpuRam)});
    EXPECT_TRUE(model.tickers().isEmpty());
    setWatchlist({});
    EXPECT_TRUE(model.tickers().isEmpty());
}

TEST_F(AlertsModel, TheDefaultWatchlistOffersItsTickers)
{
    // The watchlist was never written in this suite, so the model has to work from the key's
    // default value.
    const AlertsPaneModel model(collaborators());
    QStringList expected;
    for (const WatchEntry &entry : SettingsKeys::fennerwhiskWatchlist().defaultValue()) {
        if (entry.kind == SlotKind::Ticker)
            expected << entry.sym;
    }
    EXPECT_EQ(model.tickers(), expected);
}

// The full editor input and the sentence it must give. Fields that don't matter for a kind are
// still set, to show that they leave no trace in the text.
struct SentenceCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // that are valid there.
    const char *name;
    AlertKind kind;
    QString symbol;
    double percent;
    AlertDirection direction;
    AlertAnchor anchor;
    QString timeframe;
    double price;
    QString sentence;
};

class AlertsSentence : public AlertsModel, public testing::WithParamInterface<SentenceCase>
{ };

TEST_P(AlertsSentence, DescribesTheRuleAsTyped)
{
    const SentenceCase &c = GetParam();
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    AlertsPaneModel model(collaborators());
    model.setKind(c.kind);
    model.setSymbol(c.symbol);
    model.setPercent(c.percent);
    model.setDirection(c.direction);
    model.setAnchor(c.anchor);
    model.setTimeframe(c.timeframe);
    model.setPrice(c.price);
    EXPECT_EQ(model.summaryLine(), c.sentence);
}

// The direction picks the verb of a price rule: both ways "crosses", up "rises above", down "falls
// below". Percent, timeframe and anchor don't appear there. For a move rule the daily open
// replaces the "within 1h" part even though 1h is set. A typed 150 reads as 100%, the value that
// would be stored.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertsSentence,
    testing::Values(
        SentenceCase{"PriceUntouched",
                     AlertKind::Price,
                     {},
                     5,
                     AlertDirection::Both,
                     AlertAnchor::Window,
                     u"15m"_s,
                     0,
                     u"Notify when the ticker crosses $0.00. Fennerwhisk must be running."_s},
        SentenceCase{"MoveUpWithinAnHour", AlertKind::Move, u"BTC"_s, 2.5, AlertDirection::Up, AlertAnchor::Window,
                     u"1h"_s, 0, u"Notify when BTC moves 2.5% up within 1h. Fennerwhisk must be running."_s},
        SentenceCase{"MoveFromTheDailyOpen", AlertKind::Move, u"BTC"_s, 2.5, AlertDirection::Down,
                     AlertAnchor::DailyOpen, u"1h"_s, 0,
                     u"Notify when BTC moves 2.5% down from the daily open. Fennerwhisk must be running."_s},
        SentenceCase{"PercentAsAddStoresIt", AlertKind::Move, u"BTC"_s, 150, AlertDirection::Both, AlertAnchor::Window,
                     u"5m"_s, 0, u"Notify when BTC moves 100% either way within 5m. Fennerwhisk must be running."_s},
        SentenceCase{"PriceRisesAbove", AlertKind::Price, u"ETH"_s, 5, AlertDirection::Up, AlertAnchor::Window,
                     u"15m"_s, 65000, u"Notify when ETH rises above $65,000. Fennerwhisk must be running."_s},
        SentenceCase{"PriceFallsBelowATinyLevel", AlertKind::Price, u"ETH"_s, 5, AlertDirection::Down,
                     AlertAnchor::Window, u"15m"_s, 0.000012,
                     u"Notify when ETH falls below $0.000012. Fennerwhisk must be running."_s}),
    [](const auto &param) { return std::string(param.param.name); });

struct CanAddCase
{
    const char *name;
    AlertKind kind;
    QString symbol;
    double percent;
    double price;
    bool canAdd;
};

class AlertsCanAdd : public AlertsModel, public testing::WithParamInterface<CanAddCase>
{ };

TEST_P(AlertsCanAdd, NeedsATickerAndAThresholdAboveZero)
{
    const CanAddCase &c = GetParam();
    setWatchlist({ticker(u"BTC"_s)});
    // Watches the rule list only, so the watchlist written above is not counted.
    const auto writes = countWrites();
    AlertsPaneModel model(collaborators());
    model.setKind(c.kind);
    model.setSymbol(c.symbol);
    model.setPercent(c.percent);
    model.setPrice(c.price);
    // Read before add(), because a successful add clears the ticker and turns canAdd() false.
    EXPECT_EQ(model.canAdd(), c.canAdd);
    // add() checks the same and does nothing at all when it fails.
    EXPECT_EQ(model.add(), c.canAdd);
    // A refused add must leave the stored list alone, not write it back unchanged.
    EXPECT_EQ(*writes, c.canAdd ? 1 : 0);
    EXPECT_EQ(services.calls(), c.canAdd ? 1 : 0);
    // Success clears the chosen ticker; failure leaves the user's choice in place.
    EXPECT_EQ(model.symbol(), c.canAdd ? QString() : c.symbol);
}

// Only the threshold of the chosen kind counts: a zero percent is refused although the price is
// 100, and a price rule is accepted with a percent of 0. There is no lower limit beyond zero here,
// so 0.001 percent passes and is raised when stored. An infinite price is refused, unlike an
// infinite percent, which is cut to 100 in the limits table further down.
INSTANTIATE_TEST_SUITE_P(Table, AlertsCanAdd,
                         testing::Values(CanAddCase{"NoTicker", AlertKind::Move, {}, 5, 0, false},
                                         CanAddCase{"Move", AlertKind::Move, u"BTC"_s, 5, 0, true},
                                         CanAddCase{"MoveZero", AlertKind::Move, u"BTC"_s, 0, 100, false},
                                         CanAddCase{"MoveNegative", AlertKind::Move, u"BTC"_s, -1, 100, false},
                                         CanAddCase{"MoveNaN", AlertKind::Move, u"BTC"_s, nan, 100, false},
                                         CanAddCase{"MoveTiny", AlertKind::Move, u"BTC"_s, 0.001, 0, true},
                                         CanAddCase{"PriceNoTicker", AlertKind::Price, {}, 5, 100, false},
                                         CanAddCase{"Price", AlertKind::Price, u"BTC"_s, 0, 100, true},
                                         CanAddCase{"PriceZero", AlertKind::Price, u"BTC"_s, 5, 0, false},
                                         CanAddCase{"PriceNaN", AlertKind::Price, u"BTC"_s, 5, nan, false},
                                         CanAddCase{"PriceInfinite", AlertKind::Price, u"BTC"_s, 5, inf, false},
                                         CanAddCase{"PriceBelowACent", AlertKind::Price, u"BTC"_s, 5, 0.000012, true}),
                         [](const auto &param) { return std::string(param.param.name); });

// ---- Adding -----------------------------------------------------------------------------

TEST_F(AlertsModel, AddsAMoveRuleAndKeepsTheEditorButTheTicker)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    AlertsPaneModel model(collaborators());
    // Created before the add so that its signal is caught.
    QSignalSpy listChanges(&model, &AlertsPaneModel::alertsChanged);
    model.setSymbol(u"BTC"_s);
    model.setPercent(2.5);
    model.setDirection(AlertDirection::Up);
    model.setTimeframe(u"1h"_s);
    ASSERT_TRUE(model.add());

    // A copy of the list. The reference taken from it below therefore stays valid after the second
    // add and can be compared with the stored rule.
    const QList<AlertRule> rules = model.alerts();
    ASSERT_EQ(rules.size(), 1);
    const AlertRule &rule = rules[0];
    EXPECT_FALSE(rule.id.isNull());
    EXPECT_EQ(rule.symbol, u"BTC"_s);
    EXPECT_EQ(rule.kind, AlertKind::Move);
    EXPECT_EQ(rule.direction, AlertDirection::Up);
    EXPECT_TRUE(rule.enabled);
    EXPECT_EQ(rule.percent, 2.5);
    EXPECT_EQ(rule.timeframe, u"1h"_s);
    EXPECT_EQ(rule.anchor, AlertAnchor::Window);
    EXPECT_EQ(rule.price, 0.0);
    // A move row shows ticker, percent and timeframe but no direction, although this rule only
    // looks upwards.
    EXPECT_EQ(model.summary(rule), u"BTC  2.5%  ·  1h"_s);
    EXPECT_EQ(listChanges.size(), 1);

    // Only the ticker choice is cleared.
    EXPECT_EQ(model.symbol(), QString());
    EXPECT_FALSE(model.canAdd());
    EXPECT_EQ(model.kind(), AlertKind::Move);
    EXPECT_EQ(model.percent(), 2.5);
    EXPECT_EQ(model.direction(), AlertDirection::Up);
    EXPECT_EQ(model.timeframe(), u"1h"_s);

    // From the daily open the rule still stores the editor's timeframe; new rules go last.
    model.setSymbol(u"ETH"_s);
    model.setAnchor(AlertAnchor::DailyOpen);
    ASSERT_TRUE(model.add());
    const QList<AlertRule> both = model.alerts();
    ASSERT_EQ(both.size(), 2);
    // Adding a second rule must not change the first in any field.
    EXPECT_EQ(both[0], rule);
    EXPECT_EQ(both[1].symbol, u"ETH"_s);
    EXPECT_EQ(both[1].anchor, AlertAnchor::DailyOpen);
    EXPECT_EQ(both[1].timeframe, u"1h"_s);
    // Each add creates a new id; toggle() and remove() use it to find a rule.
    EXPECT_NE(both[1].id, rule.id);
    // The row says "from open" where the timeframe would stand, so the stored 1h is not visible.
    EXPECT_EQ(model.summary(both[1]), u"ETH  2.5%  ·  from open"_s);
}

TEST_F(AlertsModel, AddsAPriceRuleWithTheFactoryDefaults)
{
    setWatchlist({ticker(u"ETH"_s)});
    AlertsPaneModel model(collaborators());
    model.setKind(AlertKind::Price);
    model.setSymbol(u"ETH"_s);
    // This and the next two lines set move fields to values that differ from the defaults, so the
    // checks below can show that a price rule does not take them over.
    model.setPercent(42);
    model.setTimeframe(u"1d"_s);
    model.setAnchor(AlertAnchor::DailyOpen);
    model.setPrice(150.5);
    model.setDirection(AlertDirection::Down);
    ASSERT_TRUE(model.add());
    const QList<AlertRule> rules = model.alerts();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].kind, AlertKind::Price);
    EXPECT_EQ(rules[0].price, 150.5);
    EXPECT_EQ(rules[0].direction, AlertDirection::Down);
    // 5 percent, 15m and the window anchor are the defaults, not the 42, 1d and daily open from
    // the editor.
    EXPECT_EQ(rules[0].percent, 5.0);
    EXPECT_EQ(rules[0].timeframe, u"15m"_s);
    EXPECT_EQ(rules[0].anchor, AlertAnchor::Window);
    EXPECT_EQ(model.summary(rules[0]), u"ETH  $150.50"_s);
}

// The percent as typed, the percent as stored and the list row that shows it.
struct ClampCase
{
    double typed;
    double stored;
    QString row;
};

class AlertsPercentLimits : public AlertsModel, public testing::WithParamInterface<ClampCase>
{ };

// The sentence above Add names the percent that Add then stores and lists.
TEST_P(AlertsPercentLimits, StoredWithinATenthAndAHundredAsTheSentenceSays)
{
    setWatchlist({ticker(u"BTC"_s)});
    AlertsPaneModel model(collaborators());
    model.setSymbol(u"BTC"_s);
    model.setTimeframe(u"1h"_s);
    model.setPercent(GetParam().typed);
    // The expected sentence is built from the stored value, not the typed one: for a typed 0.05 it
    // must already say 0.1% before the rule is added.
    EXPECT_EQ(model.summaryLine(),
              u"Notify when BTC moves "_s + AlertsPaneModel::pctText(GetParam().stored) +
                  u"% either way within 1h. Fennerwhisk must be running."_s);
    ASSERT_TRUE(model.add());
    ASSERT_EQ(model.alerts().size(), 1);
    // An exact comparison works because a value is either kept as it is or replaced by one of the
    // limits.
    EXPECT_EQ(model.alerts()[0].percent, GetParam().stored);
    EXPECT_EQ(model.summary(model.alerts()[0]), GetParam().row);
}

// Values outside 0.1 to 100 move to the nearer limit and both limits are kept as they are.
// Infinity becomes 100. Zero, negative numbers and NaN are not listed because add() refuses them
// before anything is stored.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertsPercentLimits,
    testing::Values(ClampCase{500, 100, u"BTC  100%  ·  1h"_s}, ClampCase{150, 100, u"BTC  100%  ·  1h"_s},
                    ClampCase{100, 100, u"BTC  100%  ·  1h"_s}, ClampCase{inf, 100, u"BTC  100%  ·  1h"_s},
                    ClampCase{0.05, 0.1, u"BTC  0.1%  ·  1h"_s}, ClampCase{0.1, 0.1, u"BTC  0.1%  ·  1h"_s},
                    ClampCase{7, 7, u"BTC  7%  ·  1h"_s}));

// ---- The notification service check -------------------------------------------------------

TEST_F(AlertsModel, EachAddAsksOnceAfterTheListIsWritten)
{
    setWatchlist({ticker(u"BTC"_s)});
    QList<qsizetype> storedWhenAsked;
    // A separate key reads what is really in the settings, independent of any list the model
    // holds.
    const auto alerts = alertsKey();
    // The callback notes the size of the stored list at the moment of each question.
    auto c = AlertsPaneModel::Collaborators::inSuite(
        temp.suite(), services.check([&] { storedWhenAsked << alerts.value().size(); }), usEnglish);
    AlertsPaneModel model(std::move(c));
    for (int i = 0; i < 2; ++i) {
        // Needed in each round, as a successful add clears the ticker and the next one would be
        // refused.
        model.setSymbol(u"BTC"_s);
        ASSERT_TRUE(model.add());
    }
    // Asking before writing would give 0 and 1 here.
    EXPECT_EQ(storedWhenAsked, (QList<qsizetype>{1, 2}));
}

TEST_F(AlertsModel, NoServiceShowsOneLineUntilAServiceIsFound)
{
    setWatchlist({ticker(u"BTC"_s)});
    AlertsPaneModel model(collaborators());
    QSignalSpy lineChanges(&model, &AlertsPaneModel::notificationLineChanged);
    model.setSymbol(u"BTC"_s);
    ASSERT_TRUE(model.add());
    EXPECT_TRUE(model.notificationLine().isEmpty()) << "nothing is said before the answer";

    // Answers the question asked by the first add; the second add below asks question 1.
    services.answer(0, false);
    EXPECT_EQ(model.notificationLine(),
              u"No notification service is running, so alerts can't be shown as notifications."_s);
    EXPECT_EQ(lineChanges.size(), 1);

    model.setSymbol(u"BTC"_s);
    ASSERT_TRUE(model.add());
    // A positive answer takes the line away again without any action by the user.
    services.answer(1, true);
    EXPECT_TRUE(model.notificationLine().isEmpty());
    // One change for the line appearing and one for it being cleared.
    EXPECT_EQ(lineChanges.size(), 2);
}

TEST_F(AlertsModel, OnlyTheLatestChecksAnswerLands)
{
    setWatchlist({ticker(u"BTC"_s)});
    AlertsPaneModel model(collaborators());
    // Leaves two questions open at the same time so that they can be answered in the wrong order.
    for (int i = 0; i < 2; ++i) {
        model.setSymbol(u"BTC"_s);
        ASSERT_TRUE(model.add());
    }
    services.answer(1, true);
    services.answer(0, false); // late, and overtaken
    // If the older answer had been accepted, the line about the missing service would show here.
    EXPECT_TRUE(model.notificationLine().isEmpty());
}

TEST_F(AlertsModel, AnAnswerAfterThePaneClosedIsDropped)
{
    setWatchlist({ticker(u"BTC"_s)});
    // Held by pointer so that the model can be destroyed while its question is still open.
    auto model = std::make_unique<AlertsPaneModel>(collaborators());
    model->setSymbol(u"BTC"_s);
    ASSERT_TRUE(model->add());
    model.reset();
    // The fake calls back only while the context object lives, so this relies on the model passing
    // a context that is destroyed together with it.
    services.answer(0, false); // must not touch the gone model
    SUCCEED();
}

// ---- Pausing and removing -------------------------------------------------------------------

TEST_F(AlertsModel, ToggleFlipsOnlyEnabledInPlace)
{
    // The factories return an empty optional for values they don't accept, so both results are
    // checked before they are used.
    const auto first = AlertRule::makeMove(u"BTC"_s, 2.5, u"1h"_s, AlertDirection::Up, AlertAnchor::Window, true);
    const auto second = AlertRule::makePrice(u"ETH"_s, 150.5, AlertDirection::Both, true);
    ASSERT_TRUE(first && second);
    alertsKey().setValue({*first, *second});
    AlertsPaneModel model(collaborators());

    model.toggle(first->id);
    QList<AlertRule> rules = model.alerts();
    ASSERT_EQ(rules.size(), 2);
    // The expected rule is a full copy with one field changed. Comparing whole rules also proves
    // that the id, the threshold and the position in the list are kept.
    AlertRule paused = *first;
    paused.enabled = false;
    EXPECT_EQ(rules[0], paused);
    EXPECT_EQ(rules[1], *second);

    model.toggle(first->id);
    // Two toggles must bring back exactly the starting list.
    EXPECT_EQ(model.alerts(), (QList<AlertRule>{*first, *second}));
}

TEST_F(AlertsModel, ToggleOfAnUnknownIdWritesNothing)
{
    const auto rule = AlertRule::makePrice(u"ETH"_s, 150.5, AlertDirection::Both, true);
    ASSERT_TRUE(rule);
    alertsKey().setValue({*rule});
    AlertsPaneModel model(collaborators());
    // Starts counting after the rule was stored, so only a write made by toggle() could show up.
    const auto writes = countWrites();
    model.toggle(QUuid::createUuid());
    EXPECT_EQ(*writes, 0);
    EXPECT_EQ(model.alerts(), QList<AlertRule>{*rule});
}

// Unlike toggle(), remove() writes the list even when no rule matches, so observers are notified
// in that case too.
TEST_F(AlertsModel, RemoveDeletesEveryRuleWithTheIdAndAlwaysWrites)
{
    const auto a = AlertRule::makePrice(u"ETH"_s, 150.5, AlertDirection::Both, true);
    // A paused rule with another id, placed between the two duplicates, so removal has to skip
    // over it and leave its paused state alone.
    const auto b = AlertRule::makeMove(u"BTC"_s, 3, u"5m"_s, AlertDirection::Down, AlertAnchor::Window, false);
    ASSERT_TRUE(a && b);
    // Two stored rules with one id, as a hand-edited settings file may hold.
    alertsKey().setValue({*a, *b, *a});
    AlertsPaneModel model(collaborators());
    const auto writes = countWrites();

    model.remove(QUuid::createUuid());
    EXPECT_EQ(*writes, 1) << "the unchanged list is written back";
    EXPECT_EQ(model.alerts().size(), 3);

    model.remove(a->id);
    // Both duplicates go in a single write: one for the unknown id above and one here.
    EXPECT_EQ(*writes, 2);
    EXPECT_EQ(model.alerts(), QList<AlertRule>{*b});
}

TEST_F(AlertsModel, FollowsChangesMadeElsewhere)
{
    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s)});
    AlertsPaneModel model(collaborators());
    QSignalSpy listChanges(&model, &AlertsPaneModel::alertsChanged);
    QSignalSpy tickerChanges(&model, &AlertsPaneModel::tickersChanged);
    // A choice that the later watchlist changes must first keep and then clear.
    model.setSymbol(u"ETH"_s);

    const auto rule = AlertRule::makePrice(u"ETH"_s, 1, AlertDirection::Both, true);
    ASSERT_TRUE(rule);
    // Written straight to the settings, past the model. The signal counted next must come from the
    // model observing the key.
    alertsKey().setValue({*rule});
    EXPECT_EQ(listChanges.size(), 1);

    setWatchlist({ticker(u"BTC"_s), ticker(u"ETH"_s), ticker(u"SOL"_s)});
    EXPECT_EQ(tickerChanges.size(), 1);
    // ETH is still on the list, so a change around it must not reset the choice.
    EXPECT_EQ(model.symbol(), u"ETH"_s);
    // A chosen ticker that leaves the watchlist is no longer chosen; the rules keep theirs.
    setWatchlist({ticker(u"BTC"_s)});
    EXPECT_EQ(model.symbol(), QString());
    // The rule for ETH stays although ETH is no longer watched: the watchlist limits what can be
    // chosen, not which rules exist.
    EXPECT_EQ(model.alerts(), QList<AlertRule>{*rule});
}

// ---- Texts ----------------------------------------------------------------------------------

struct PriceCase
{
    double value;
    QString usEnglish;
    QString german;
};

class AlertsPriceText : public testing::TestWithParam<PriceCase>
{ };

TEST_P(AlertsPriceText, InTheLocale)
{
    // Both locales are checked for each value. Only the separators may differ; the dollar sign
    // stays in front in German too.
    EXPECT_EQ(AlertsPaneModel::priceText(GetParam().value, usEnglish), GetParam().usEnglish);
    EXPECT_EQ(AlertsPaneModel::priceText(GetParam().value, german), GetParam().german);
}

// Here 1000 and 65000 are shown without decimals, while 1 and 150.5 get two. Below 1 the text is
// cut to four significant digits, so 0.123456 becomes 0.1235 and 0.0012346 becomes 0.001235, but
// two decimals are the minimum: 0.5 gives 0.50. There is a limit to how small it goes, as
// 0.00000000123 ends up as 0.00.
INSTANTIATE_TEST_SUITE_P(Table, AlertsPriceText,
                         testing::Values(PriceCase{65000, u"$65,000"_s, u"$65.000"_s},
                                         PriceCase{1000, u"$1,000"_s, u"$1.000"_s},
                                         PriceCase{150.5, u"$150.50"_s, u"$150,50"_s},
                                         PriceCase{1, u"$1.00"_s, u"$1,00"_s},
                                         PriceCase{0.123456, u"$0.1235"_s, u"$0,1235"_s},
                                         PriceCase{0.5, u"$0.50"_s, u"$0,50"_s}, PriceCase{0, u"$0.00"_s, u"$0,00"_s},
                                         // Below 1: four significant digits, not "$0.00".
                                         PriceCase{0.000012, u"$0.000012"_s, u"$0,000012"_s},
                                         PriceCase{0.0012346, u"$0.001235"_s, u"$0,001235"_s},
                                         PriceCase{0.00000000123, u"$0.00"_s, u"$0,00"_s}));

// A percent and its text without the sign, which the callers add.
struct PercentCase
{
    double value;
    QString text;
};

class AlertsPercentText : public testing::TestWithParam<PercentCase>
{ };

TEST_P(AlertsPercentText, WholeOrOneDecimalWithAPoint)
{
    // No locale is passed, so the decimal sign can't depend on one.
    EXPECT_EQ(AlertsPaneModel::pctText(GetParam().value), GetParam().text);
}

// Whole numbers lose their decimal and others are rounded to one, so 2.46 gives 2.5. NaN gives a
// dash instead of a number.
INSTANTIATE_TEST_SUITE_P(Table, AlertsPercentText,
                         testing::Values(PercentCase{5, u"5"_s}, PercentCase{2.5, u"2.5"_s}, PercentCase{100, u"100"_s},
                                         PercentCase{0.1, u"0.1"_s}, PercentCase{2.46, u"2.5"_s},
                                         PercentCase{nan, u"—"_s}));

TEST_F(AlertsModel, RowsInADecimalCommaLocale)
{
    const auto move = AlertRule::makeMove(u"BTC"_s, 2.5, u"1h"_s, AlertDirection::Up, AlertAnchor::Window, true);
    const auto level = AlertRule::makePrice(u"ETH"_s, 150.5, AlertDirection::Up, true);
    ASSERT_TRUE(move && level);
    // The locale comes in with the collaborators, so the rows of this model format prices the
    // German way: 150.5 reads 150,50 while 2.5 percent stays 2.5.
    const AlertsPaneModel model(collaborators(german));
    // The percent keeps its point; the price follows the locale.
    EXPECT_EQ(model.summary(*move), u"BTC  2.5%  ·  1h"_s);
    EXPECT_EQ(model.summary(*level), u"ETH  $150,50"_s);
}

} // namespace
