// The headline list's rules: which headlines it shows, each row's values when the engine's
// lists are of unequal length, when the loading dot stands in, the flash's fading, and how
// focus requests are served once.
#include "core/panel/news_panel_rules.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

#include <limits>

using namespace Qt::StringLiterals;
using namespace NewsPanelRules;

namespace {

NewsSnapshot headlines(int count, const QStringList &sources)
{
    NewsSnapshot news;
    news.loading = false;
    for (int i = 0; i < count; ++i)
        news.headlines.append(u"Headline %1"_s.arg(i));
    news.sources = sources;
    return news;
}

struct ShownCase
{
    const char *name;
    int headlines;
    QStringList sources;
    QStringList hidden;
    qint64 count;
    QList<int> expected;
};

class ShownIndices : public testing::TestWithParam<ShownCase>
{ };

TEST_P(ShownIndices, KeepsUnhiddenHeadlinesUpToTheCount)
{
    const ShownCase &c = GetParam();
    EXPECT_EQ(shownIndices(headlines(c.headlines, c.sources), c.count, c.hidden), c.expected);
}

const QStringList threeSources{u"Wire"_s, u"Markets"_s, u"Wire"_s};

INSTANTIATE_TEST_SUITE_P(
    Table, ShownIndices,
    testing::Values(ShownCase{"nothing_published", 0, {}, {}, 8, {}},
                    ShownCase{"all_fit", 3, threeSources, {}, 8, {0, 1, 2}},
                    ShownCase{"stops_at_the_count", 3, threeSources, {}, 2, {0, 1}},
                    ShownCase{"count_zero_shows_one", 3, threeSources, {}, 0, {0}},
                    ShownCase{"negative_count_shows_one", 3, threeSources, {}, -5, {0}},
                    ShownCase{"huge_count", 3, threeSources, {}, std::numeric_limits<qint64>::max(), {0, 1, 2}},
                    ShownCase{"hidden_source_skipped", 3, threeSources, {u"Wire"_s}, 8, {1}},
                    ShownCase{
                        "count_applies_after_hiding", 4, {u"Wire"_s, u"A"_s, u"B"_s, u"C"_s}, {u"Wire"_s}, 2, {1, 2}},
                    ShownCase{"all_hidden", 3, threeSources, {u"Wire"_s, u"Markets"_s}, 8, {}},
                    ShownCase{"missing_sources_are_news", 4, {u"Wire"_s}, {}, 8, {0, 1, 2, 3}},
                    ShownCase{"hiding_news_hides_sourceless", 4, {u"Wire"_s}, {u"News"_s}, 8, {0}},
                    ShownCase{"case_differs_not_hidden", 3, threeSources, {u"wire"_s, u"MARKETS"_s}, 8, {0, 1, 2}},
                    ShownCase{"hidden_name_not_published", 2, {u"Wire"_s, u"Wire"_s}, {u"Other"_s}, 8, {0, 1}}),
    [](const auto &entry) { return std::string(entry.param.name); });

TEST(NewsLoader, StandsInOnlyWhileNothingArrivedOrLoading)
{
    NewsSnapshot news;
    EXPECT_TRUE(showsLoader(news)); // a fresh snapshot is loading and empty

    news.loading = false;
    EXPECT_TRUE(showsLoader(news)); // still nothing to list

    news.headlines = {u"One"_s};
    EXPECT_FALSE(showsLoader(news));

    news.loading = true;
    EXPECT_TRUE(showsLoader(news));

    // Every source hidden leaves an empty list, not the loader.
    news.loading = false;
    news.sources = {u"Wire"_s};
    EXPECT_TRUE(shownIndices(news, 8, {u"Wire"_s}).isEmpty());
    EXPECT_FALSE(showsLoader(news));
}

const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());

struct TimeCase
{
    const char *name;
    QDateTime instant;
    QString expected;
};

class TimeText : public testing::TestWithParam<TimeCase>
{ };

// The test main runs in UTC with the C locale, so the engine's formatter is fixed here.
TEST_P(TimeText, ShowsTimesAfter1970Only)
{
    EXPECT_EQ(timeText(GetParam().instant), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeText,
    testing::Values(TimeCase{"invalid", QDateTime(), u""_s}, TimeCase{"epoch", epoch, u""_s},
                    TimeCase{"before_1970", epoch.addSecs(-3600), u""_s},
                    TimeCase{"one_ms_after", epoch.addMSecs(1), u"1 Jan 00:00"_s},
                    TimeCase{"ordinary", QDateTime(QDate(2026, 1, 5), QTime(9, 5), QTimeZone::utc()), u"5 Jan 09:05"_s},
                    TimeCase{"other_zone_same_instant",
                             QDateTime(QDate(2026, 3, 9), QTime(23, 30), QTimeZone(-5 * 3600)), u"10 Mar 04:30"_s}),
    [](const auto &entry) { return std::string(entry.param.name); });

TEST(TimeText, UsesTheGivenFormatterInItsZone)
{
    const auto berlin = [](const QDateTime &t) {
        return QLocale(QLocale::German).toString(t.toTimeZone(QTimeZone("Europe/Berlin")), u"d MMM HH:mm"_s);
    };
    const QDateTime instant(QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc());
    EXPECT_EQ(timeText(instant, berlin), u"5 Jan. 10:30"_s);
    EXPECT_EQ(timeText(epoch, berlin), u""_s);
    EXPECT_EQ(timeText(instant, TimeFormatter{}), u""_s);
}

TEST(NewsRow, ReadsEveryListWithFallbacksForShortOnes)
{
    NewsSnapshot news = headlines(3, {u"Wire"_s});
    news.urls = {u"https://example.com/a"_s, u"ftp://x"_s};
    news.breakingMask = {false, true};
    news.times = {QDateTime(QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc()), epoch};

    EXPECT_EQ(row(news, 0), (Row{u"Headline 0"_s, u"https://example.com/a"_s, false, u"5 Jan 09:30"_s}));
    // Links are taken as published; whether one may open is the view's decision.
    EXPECT_EQ(row(news, 1), (Row{u"Headline 1"_s, u"ftp://x"_s, true, u""_s}));
    EXPECT_EQ(row(news, 2), (Row{u"Headline 2"_s, u""_s, false, u""_s}));
    // Out of range gives an empty row rather than reading past the lists.
    EXPECT_EQ(row(news, 3), Row{});
    EXPECT_EQ(row(news, -1), Row{});
}

TEST(FlashLevel, StartsFullAndEasesOutToNothingInTwoSeconds)
{
    EXPECT_DOUBLE_EQ(flashLevel(0), 1);
    EXPECT_DOUBLE_EQ(flashLevel(-1), 1);
    EXPECT_DOUBLE_EQ(flashLevel(flashSeconds), 0);
    EXPECT_DOUBLE_EQ(flashLevel(60), 0);
    EXPECT_DOUBLE_EQ(flashLevel(std::numeric_limits<double>::quiet_NaN()), 0);
    // Easing out: more than half the light is gone by half time, and it only ever falls.
    EXPECT_LT(flashLevel(1.0), 0.4);
    double previous = 1;
    for (double t = 0.05; t < flashSeconds; t += 0.05) {
        const double level = flashLevel(t);
        EXPECT_LT(level, previous) << t;
        EXPECT_GT(level, 0) << t;
        previous = level;
    }
}

TEST(FocusTracker, ServesEachTokenOnce)
{
    const QList<int> shown{0, 2, 3, 7, 9, 11};
    FocusTracker tracker;
    EXPECT_EQ(tracker.lastToken(), 0);

    EXPECT_EQ(tracker.take(11, 1, shown), 5);
    EXPECT_EQ(tracker.lastToken(), 1);
    // The same request seen again (a redraw, a new publication) does nothing.
    EXPECT_EQ(tracker.take(11, 1, shown), std::nullopt);
    // A new click on the same headline acts again.
    EXPECT_EQ(tracker.take(11, 2, shown), 5);
    // The first listed position wins should a headline appear twice.
    EXPECT_EQ(tracker.take(3, 3, QList<int>{3, 3}), 0);

    // A new list starts afresh and honours the still-published request.
    FocusTracker fresh;
    EXPECT_EQ(fresh.take(11, 2, shown), 5);
}

TEST(FocusTracker, UnlistedHeadlineUsesUpItsToken)
{
    FocusTracker tracker;
    EXPECT_EQ(tracker.take(4, 1, {0, 2, 3}), std::nullopt); // hidden or beyond the row limit
    EXPECT_EQ(tracker.lastToken(), 1);
    // Even when the headline is listed later, that request is done.
    EXPECT_EQ(tracker.take(4, 1, {0, 2, 3, 4}), std::nullopt);
    EXPECT_EQ(tracker.take(4, 2, {0, 2, 3, 4}), 3);
    EXPECT_EQ(tracker.take(0, 3, {}), std::nullopt); // nothing shown at all
}

} // namespace
