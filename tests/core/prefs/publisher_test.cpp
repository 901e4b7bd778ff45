/*
 * Publishers turn key changes into subscriptions: sink attaches a callback, which then runs
 * synchronously for writes until the subscription is cancelled. The options decide whether a value
 * arrives at once and whether a write is announced beforehand.
 */
#include "core/prefs/publisher.h"

#include "qt_printers.h"
#include "temp_suite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Prefs;

namespace {

class PublisherTest : public testing::Test
{
protected:
    TempSuite temp;
    Key<qint64> key{u"n"_s, 1, temp.suite()};
};

TEST_F(PublisherTest, InitialValueArrivesDuringSinkWithDefaultAsOld)
{
    key.setValue(4);
    std::vector<std::pair<qint64, qint64>> values;
    // No options are passed, and the current value is still delivered inside sink. It pairs the
    // default 1 as old with the stored 4 as new.
    const auto subscription = publisher(key).sink(
        [&](const KeyChange<qint64> &change) { values.emplace_back(change.oldValue, change.newValue); });
    EXPECT_EQ(values, (std::vector<std::pair<qint64, qint64>>{{1, 4}}));
    key.setValue(4);
    EXPECT_EQ(values.size(), 2u); // equal values are not dropped
}

TEST_F(PublisherTest, PriorGivesTwoValuesPerWrite)
{
    std::vector<bool> priors;
    // Naming Prior alone replaces the default options, so nothing arrives at the start.
    const auto subscription = publisher(key, ObservationOption::Prior).sink([&](const KeyChange<qint64> &change) {
        priors.push_back(change.isPrior);
    });
    EXPECT_TRUE(priors.empty());
    key.setValue(2);
    EXPECT_EQ(priors, (std::vector<bool>{true, false}));
}

TEST_F(PublisherTest, CancelledSubscriptionReceivesNothing)
{
    int values = 0;
    auto subscription = publisher(key, {}).sink([&](const KeyChange<qint64> &) { ++values; });
    subscription->cancel();
    key.setValue(2);
    EXPECT_EQ(values, 0);
}

TEST_F(PublisherTest, KeysPublisherSignalsOncePerKeyAtStartThenPerWrite)
{
    const Key<qint64> b(u"b"_s, 0, temp.suite());
    const Key<qint64> c(u"c"_s, 0, temp.suite());
    // The trailing underscore avoids Qt's signals macro.
    int signals_ = 0;
    const auto subscription = publisher({&key, &b, &c}, ObservationOption::Initial).sink([&signals_] { ++signals_; });
    EXPECT_EQ(signals_, 3);
    c.setValue(1);
    EXPECT_EQ(signals_, 4);
    int none = 0;
    // Initial signals come per key, so an empty list produces none.
    const auto empty = publisher(QList<const AnyKey *>{}, ObservationOption::Initial).sink([&none] { ++none; });
    EXPECT_EQ(none, 0);
}

} // namespace
