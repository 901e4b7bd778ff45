// The drop-down headline list: the loading dot or the rows, the rows' layout, which links a
// click opens, focus requests from the strips (centre, flash, fade, once per list), the
// remembered place, the settings it follows, and reviewed pictures at 1× and 2×.
//
// FENNERWHISK_UPDATE_GOLDENS=1 writes the pictures instead of comparing (review them before
// committing).
#include "ui/panel/news_list.h"
#include "ui/panel/news_panel.h"

#include "core/models/settings_keys.h"
#include "core/prefs/key.h"
#include "ui/strips/news_focus.h"

#include "../strips/strip_test_env.h"
#include "golden_image.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// `count` headlines, newest first, one minute apart; every third from "Desk", the others from
// "Wire"; every fifth breaking; each with a web link.
NewsSnapshot manyHeadlines(const QDateTime &now, int count)
{
    NewsSnapshot news;
    news.loading = false;
    for (int i = 0; i < count; ++i) {
        news.headlines.append(u"Headline number %1 about markets"_s.arg(i));
        news.sources.append(i % 3 == 0 ? u"Desk"_s : u"Wire"_s);
        news.urls.append(u"https://news.example.com/story/%1"_s.arg(i));
        news.breakingMask.append(i % 5 == 0);
        news.times.append(now.addSecs(-60 * i));
        news.laneMask.append(NewsSnapshot::laneA);
    }
    return news;
}

class NewsPanelTest : public testing::Test
{
protected:
    void SetUp() override { Prefs::setValue(SettingsKeys::fennerwhiskNewsListCount(), qint64(100)); }

    std::unique_ptr<NewsPanel> makePanel(QSize size = QSize(320, 240))
    {
        auto panel = std::make_unique<NewsPanel>(env.context(), focus, &memory);
        panel->setLinkOpener([this](const QUrl &url) { opened.append(url); });
        panel->resize(size);
        return panel;
    }

    static NewsList &list(NewsPanel &panel) { return *panel.findChild<NewsList *>(); }

    // The row's centre, relative to the view.
    static double shownCentre(NewsList &list, int position)
    {
        return list.rowRect(position).center().y() - list.scrollOffset();
    }

    static void click(NewsList &list, int position)
    {
        const QPointF centre(list.rowRect(position).center().x(), shownCentre(list, position));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre.toPoint());
    }

    QDateTime now() const { return env.wall.wallNow(); }

    StripTestEnv env;
    NewsFocus focus;
    std::optional<int> memory;
    QList<QUrl> opened;
};

TEST_F(NewsPanelTest, LoaderStandsInUntilHeadlinesArriveAndLoadingEnds)
{
    auto panel = makePanel();
    panel->show();
    NewsList &rows = list(*panel);

    // Nothing yet: the dot shows, and moves on the frames.
    EXPECT_FALSE(rows.isVisible());
    EXPECT_TRUE(env.frames.isRunning());

    NewsSnapshot news = manyHeadlines(now(), 3);
    news.loading = true;
    panel->setNews(news);
    EXPECT_FALSE(rows.isVisible());

    news.loading = false;
    panel->setNews(news);
    EXPECT_TRUE(rows.isVisible());
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_FALSE(env.frames.isRunning()); // a still list asks for no frames

    // Hiding every source empties the list but brings no loader back.
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenNewsSources(), QStringList{u"Desk"_s, u"Wire"_s});
    QCoreApplication::processEvents();
    EXPECT_TRUE(rows.isVisible());
    EXPECT_EQ(rows.rowCount(), 0);

    // A hidden panel's dot asks for no frames either.
    panel->setNews(NewsSnapshot{});
    EXPECT_TRUE(env.frames.isRunning());
    panel->hide();
    EXPECT_FALSE(env.frames.isRunning());
}

// The centre of the dot on the panel's middle line.
double dotColumn(NewsPanel &panel)
{
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    panel.render(&image, {}, {}, QWidget::DrawChildren);
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, image.height() / 2)) > 40) { // also a dimmed, pulsing dot
            sum += x + 0.5;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

TEST_F(NewsPanelTest, LoaderSweepsACentredTrackOrPulsesInPlace)
{
    // A 300-point pane: a 180-point track from 60 to 240; the dot glides from its leading end.
    auto panel = makePanel(QSize(300, 200));
    panel->show();
    EXPECT_NEAR(dotColumn(*panel), 60 + 4, 2);
    env.wall.advance(700ms); // one sweep: at the far end
    EXPECT_NEAR(dotColumn(*panel), 240 - 4, 2);

    // With less motion the dot stays in the middle of the track.
    env.reduceMotion = true;
    EXPECT_NEAR(dotColumn(*panel), 150, 2);
    env.wall.advance(300ms);
    EXPECT_NEAR(dotColumn(*panel), 150, 2);

    // A narrow pane gets 60 % of its width.
    env.reduceMotion = false;
    panel->resize(100, 200);
    panel->hide();
    panel->show(); // the sweep starts again
    EXPECT_NEAR(dotColumn(*panel), 20 + 4, 2);
}

TEST_F(NewsPanelTest, FollowsTheRowCountAndHiddenSources)
{
    auto panel = makePanel();
    panel->setNews(manyHeadlines(now(), 10));
    panel->show();
    EXPECT_EQ(list(*panel).rowCount(), 10);

    Prefs::setValue(SettingsKeys::fennerwhiskNewsListCount(), qint64(0));
    QCoreApplication::processEvents();
    ASSERT_EQ(list(*panel).rowCount(), 1);

    Prefs::setValue(SettingsKeys::fennerwhiskNewsListCount(), qint64(3));
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenNewsSources(), QStringList{u"Desk"_s});
    QCoreApplication::processEvents();
    // Headlines 1, 2 and 4 are the first three from "Wire".
    const QList<NewsList::Item> &items = list(*panel).items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].values.title, u"Headline number 1 about markets"_s);
    EXPECT_EQ(items[2].values.title, u"Headline number 4 about markets"_s);
}

TEST_F(NewsPanelTest, RowsStackWithDividersAndPadding)
{
    NewsSnapshot news = manyHeadlines(now(), 4);
    news.headlines[0] = u"Rates hold"_s;
    news.headlines[2] = u"Oil slips"_s;
    news.breakingMask[0] = false;
    news.headlines[1] = u"A much longer headline that cannot fit on one line of this narrow pane and goes on "
                        "and on well past the second line, so it ends in an ellipsis"_s;
    news.times[2] = QDateTime::fromSecsSinceEpoch(0); // no time shown
    news.urls[3] = u""_s; // no arrow
    auto panel = makePanel();
    panel->setNews(news);
    panel->show();
    NewsList &rows = list(*panel);
    ASSERT_EQ(rows.rowCount(), 4);

    // 8 points above the first row and below the last; a one-point divider between rows, none
    // under the last.
    EXPECT_DOUBLE_EQ(rows.rowRect(0).top(), 8);
    for (int i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(rows.rowRect(i).top(), rows.rowRect(i - 1).bottom() + 1) << i;
    EXPECT_DOUBLE_EQ(rows.contentHeight(), rows.rowRect(3).bottom() + 8);
    // The long title takes two lines; the short ones one.
    EXPECT_GT(rows.rowRect(1).height(), rows.rowRect(0).height());
    EXPECT_DOUBLE_EQ(rows.rowRect(0).height(), rows.rowRect(2).height());
    EXPECT_TRUE(rows.rowRect(5).isEmpty());

    // A click on a divider or in the padding hits no row.
    EXPECT_EQ(rows.rowAt(rows.rowRect(0).bottom() + 0.5), std::nullopt);
    EXPECT_EQ(rows.rowAt(4), std::nullopt);
    EXPECT_EQ(rows.rowAt(rows.rowRect(2).center().y()), 2);
    EXPECT_EQ(rows.rowAt(rows.contentHeight() - 2), std::nullopt);
}

TEST(NewsRowLayout, ColumnsFromTheLeftAndTheArrowAtTheRight)
{
    StripTestEnv env; // settings at their defaults
    NewsRowLayouter layouter(NewsRowFonts::current());
    const NewsPanelRules::Row timed{u"Short"_s, u"https://a.example"_s, true, u"5 Jan 09:30"_s};
    const NewsRowLayout withTime = layouter.layout(timed, true, 300);
    // The mark column starts at the side padding and is 14 wide; the time follows after 6.
    EXPECT_DOUBLE_EQ(withTime.markRect.left(), 14);
    EXPECT_DOUBLE_EQ(withTime.markRect.width(), 14);
    EXPECT_DOUBLE_EQ(withTime.timeRect.left(), 34);
    EXPECT_DOUBLE_EQ(withTime.titleOrigin.x(), withTime.timeRect.right() + 6);
    EXPECT_DOUBLE_EQ(withTime.arrowRect.right(), 300 - 14);
    EXPECT_EQ(withTime.titleLines, QStringList{u"Short"_s});

    // Without a time the title moves left into its place; without an arrow there is none.
    NewsPanelRules::Row untimed = timed;
    untimed.time.clear();
    const NewsRowLayout withoutTime = layouter.layout(untimed, false, 300);
    EXPECT_TRUE(withoutTime.timeRect.isEmpty());
    EXPECT_DOUBLE_EQ(withoutTime.titleOrigin.x(), 34);
    EXPECT_TRUE(withoutTime.arrowRect.isEmpty());
}

struct WrapCase
{
    const char *name;
    QString title;
    QStringList expected;
};

class NewsTitleWrap : public testing::TestWithParam<WrapCase>
{ };

TEST_P(NewsTitleWrap, AtMostTwoLinesTheLastElided)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    // Room for "alpha beta" and a little more, not for "alpha beta gamma".
    const double width = metrics.horizontalAdvance(u"alpha beta ga"_s);
    const QStringList lines = NewsRowLayouter::wrap(GetParam().title, font, width, 2);
    if (GetParam().expected.value(1).endsWith(u'\u2026')) {
        // Elided: the second line is cut where the room ends.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], GetParam().expected[0]);
        EXPECT_TRUE(lines[1].startsWith(u"gamma d"_s) && lines[1].endsWith(u'\u2026')) << lines[1].toStdString();
    } else {
        EXPECT_EQ(lines, GetParam().expected);
    }
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewsTitleWrap,
    testing::Values(WrapCase{"empty", u""_s, {}}, WrapCase{"blank", u" \n "_s, {}},
                    WrapCase{"one_line", u"alpha beta"_s, {u"alpha beta"_s}},
                    WrapCase{"two_lines", u"alpha beta gamma delta"_s, {u"alpha beta"_s, u"gamma delta"_s}},
                    WrapCase{"line_break_is_a_space", u"alpha\nbeta"_s, {u"alpha beta"_s}},
                    WrapCase{
                        "elided", u"alpha beta gamma delta epsilon zeta"_s, {u"alpha beta"_s, u"gamma delta\u2026"_s}}),
    [](const auto &entry) { return std::string(entry.param.name); });

struct LinkCase
{
    const char *name;
    QString link;
    bool opens;
};

class NewsLinkTest : public NewsPanelTest, public testing::WithParamInterface<LinkCase>
{ };

// Feeds come from the open web: only web links reach the desktop's opener. Anything else (a
// local file, a launcher, script) neither opens nor shows the arrow.
TEST_P(NewsLinkTest, OnlyWebLinksOpenAndShowTheArrow)
{
    NewsSnapshot news = manyHeadlines(now(), 2);
    news.urls[1] = GetParam().link;
    auto panel = makePanel();
    panel->setNews(news);
    panel->show();
    NewsList &rows = list(*panel);

    EXPECT_EQ(rows.items()[1].arrow, GetParam().opens);
    click(rows, 1);
    if (GetParam().opens)
        EXPECT_EQ(opened, QList<QUrl>{QUrl(GetParam().link)});
    else
        EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewsLinkTest,
    testing::Values(LinkCase{"https", u"https://news.example.com/a?b=1"_s, true},
                    LinkCase{"http", u"http://news.example.com/a"_s, true}, LinkCase{"empty", u""_s, false},
                    LinkCase{"file", u"file:///etc/passwd"_s, false},
                    LinkCase{"desktop_file", u"file:///home/user/.local/share/applications/evil.desktop"_s, false},
                    LinkCase{"javascript", u"javascript:alert(1)"_s, false}, LinkCase{"relative", u"/story/1"_s, false},
                    LinkCase{"not_a_url", u"http://"_s, false}),
    [](const auto &entry) { return std::string(entry.param.name); });

TEST_F(NewsPanelTest, ClickOpensTheClickedRowOnly)
{
    auto panel = makePanel();
    panel->setNews(manyHeadlines(now(), 3));
    panel->show();
    click(list(*panel), 2);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://news.example.com/story/2"_s)});

    // A press on one row released on another is no click.
    opened.clear();
    NewsList &rows = list(*panel);
    QTest::mousePress(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(0).center().toPoint());
    QTest::mouseRelease(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(1).center().toPoint());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NewsPanelTest, FocusCentresAndFlashesTheRowThenFades)
{
    // With "Desk" hidden, headline 8 is the sixth row: position 5.
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenNewsSources(), QStringList{u"Desk"_s});
    auto panel = makePanel();
    panel->setNews(manyHeadlines(now(), 40));
    focus.focus(8); // the click in the strip that opens the panel
    panel->show();
    NewsList &rows = list(*panel);

    ASSERT_EQ(rows.flashPosition(), 5);
    EXPECT_NEAR(shownCentre(rows, 5), rows.viewport()->height() / 2.0, 1);
    EXPECT_EQ(rows.centredRow(), 5);
    EXPECT_EQ(memory, 5);
    EXPECT_DOUBLE_EQ(rows.flashLevel(), 1);
    EXPECT_TRUE(env.frames.isRunning());

    // The row's background is lit in the highlight colour at half strength.
    const QColor accent = rows.palette().color(QPalette::Highlight);
    const auto background = [&] {
        QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        panel->render(&image, {}, {}, QWidget::DrawChildren);
        return QColor(image.pixel(4, int(shownCentre(rows, 5))));
    };
    const QColor lit = background();
    EXPECT_NEAR(lit.red(), accent.red() / 2, 3);
    EXPECT_NEAR(lit.blue(), accent.blue() / 2, 3);

    env.wall.advance(1s);
    EXPECT_GT(rows.flashLevel(), 0);
    EXPECT_LT(rows.flashLevel(), 0.5);
    env.wall.advance(1s);
    EXPECT_DOUBLE_EQ(rows.flashLevel(), 0);
    EXPECT_EQ(rows.flashPosition(), 5); // the place stays; only the light is gone
    EXPECT_FALSE(env.frames.isRunning());
    EXPECT_EQ(background(), QColor(Qt::black));

    // Shown again, the same list does not serve the same request twice.
    panel->hide();
    panel->show();
    EXPECT_DOUBLE_EQ(rows.flashLevel(), 0);

    // A new list, at the next opening, honours the request that is still published.
    panel.reset();
    auto next = makePanel();
    next->setNews(manyHeadlines(now(), 40));
    next->show();
    EXPECT_EQ(list(*next).flashPosition(), 5);
    EXPECT_DOUBLE_EQ(list(*next).flashLevel(), 1);
}

TEST_F(NewsPanelTest, FocusWhileShownAndForUnlistedHeadlines)
{
    Prefs::setValue(SettingsKeys::fennerwhiskHiddenNewsSources(), QStringList{u"Desk"_s});
    auto panel = makePanel();
    panel->setNews(manyHeadlines(now(), 40));
    panel->show();
    NewsList &rows = list(*panel);
    EXPECT_EQ(rows.flashPosition(), std::nullopt);
    EXPECT_EQ(rows.scrollOffset(), 0);

    // Headline 3 comes from the hidden "Desk": dropped without a scroll.
    focus.focus(3);
    EXPECT_EQ(rows.flashPosition(), std::nullopt);
    EXPECT_EQ(rows.scrollOffset(), 0);
    EXPECT_EQ(memory, std::nullopt);

    // A later click in the strip, while the list shows, is served at once.
    focus.focus(25); // the seventeenth "Wire" headline: position 16
    EXPECT_EQ(rows.flashPosition(), 16);
    EXPECT_EQ(rows.centredRow(), 16);
    EXPECT_EQ(memory, 16);

    // Near the end, the list scrolls only as far as it goes.
    focus.focus(40 - 1 - 1); // headline 38, the last row
    EXPECT_EQ(rows.flashPosition(), rows.rowCount() - 1);
    EXPECT_EQ(rows.scrollOffset(), rows.verticalScrollBar()->maximum());
}

TEST_F(NewsPanelTest, RequestMadeWhileLoadingWaitsForTheList)
{
    auto panel = makePanel();
    panel->show();
    focus.focus(7);
    EXPECT_EQ(list(*panel).flashPosition(), std::nullopt);

    panel->setNews(manyHeadlines(now(), 30));
    EXPECT_EQ(list(*panel).flashPosition(), 7);
    EXPECT_EQ(list(*panel).centredRow(), 7);
}

TEST_F(NewsPanelTest, RemembersItsPlaceAcrossOpenings)
{
    memory = 12;
    auto panel = makePanel();
    panel->setNews(manyHeadlines(now(), 40));
    panel->show();
    NewsList &rows = list(*panel);
    EXPECT_EQ(rows.centredRow(), 12);
    EXPECT_NEAR(shownCentre(rows, 12), rows.viewport()->height() / 2.0, 1);

    // The user scrolls: each new place is written back.
    rows.verticalScrollBar()->setValue(rows.scrollOffset() + 300);
    ASSERT_TRUE(rows.centredRow());
    EXPECT_GT(*rows.centredRow(), 12);
    EXPECT_EQ(memory, rows.centredRow());
    const std::optional<int> place = memory;

    // The next opening returns there.
    panel.reset();
    auto next = makePanel();
    next->setNews(manyHeadlines(now(), 40));
    next->show();
    EXPECT_EQ(list(*next).centredRow(), place);

    // A remembered row the list no longer has leaves the list at the top.
    memory = 80;
    auto shorter = makePanel();
    shorter->setNews(manyHeadlines(now(), 5));
    shorter->show();
    EXPECT_EQ(list(*shorter).scrollOffset(), 0);
    EXPECT_EQ(memory, 80);
}

TEST_F(NewsPanelTest, EqualHeadlinesLeaveTheListInPlace)
{
    auto panel = makePanel();
    const NewsSnapshot news = manyHeadlines(now(), 100);
    panel->setNews(news);
    panel->show();
    NewsList &rows = list(*panel);
    const QRectF last = rows.rowRect(99);

    // An engine tick republishes equal headlines: nothing moves or is laid out again.
    rows.verticalScrollBar()->setValue(400);
    panel->setNews(manyHeadlines(now(), 100));
    EXPECT_EQ(rows.scrollOffset(), 400);
    EXPECT_EQ(rows.rowRect(99), last);

    // A change of typeface lays the rows out again.
    Prefs::setValue(SettingsKeys::fennerwhiskFontFamily(), qint64(5));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.rowCount(), 100);
    EXPECT_GT(rows.rowRect(99).bottom(), 0);
}

// Pictures: rows with a breaking mark, times, arrows, a two-line title, a row without a time;
// and the loading dot part-way through its sweep.
class NewsGoldenTest : public NewsPanelTest, public testing::WithParamInterface<std::tuple<const char *, int>>
{ };

TEST_P(NewsGoldenTest, MatchesTheReviewedPicture)
{
    const auto [scene, ratio] = GetParam();
    auto panel = makePanel(QSize(300, 200));
    if (scene == std::string_view("rows")) {
        NewsSnapshot news = manyHeadlines(now(), 5);
        news.headlines[1] = u"Central bank holds rates steady as inflation cools for a third month in a row"_s;
        news.times[3] = QDateTime::fromSecsSinceEpoch(0);
        news.urls[4] = u"file:///etc/passwd"_s;
        panel->setNews(news);
    } else {
        env.wall.advance(250ms);
    }
    panel->show();
    if (scene != std::string_view("rows"))
        env.wall.advance(200ms);

    QImage image(panel->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black); // the panel's own background
    panel->render(&image, {}, {}, QWidget::DrawChildren);
    const QString name = u"news_%1-%2x.png"_s.arg(QString::fromLatin1(scene)).arg(ratio);
    EXPECT_NO_FATAL_FAILURE(GoldenImage::expectMatches(image, u"panel"_s, name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, NewsGoldenTest,
                         testing::Combine(testing::Values("rows", "loader"), testing::Values(1, 2)),
                         [](const auto &entry) {
                             return std::string(std::get<0>(entry.param)) + "_" +
                                 std::to_string(std::get<1>(entry.param)) + "x";
                         });

} // namespace
